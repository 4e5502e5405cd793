// Templates: trees of scene objects loaded from JSON by resource path, checked at load time,
// with their keyed lists of bound widget properties. Also the resource folder and the
// registry through which templates name component types.
//
// File format: {"name": ..., "pos": [x,y,z], "scale": [...], "rot": [...], "active": bool,
//   "depth": int, "alpha": float, "components": [{"type": "Sprite", ...fields}],
//   "children": [nodes], "keys": {"key": {"node": "path/in/template", "property": "text"}}}
// Parameters: a template may list "params" with their defaults; a string "$p" anywhere stands
// for the value of p (any JSON value), and "${p}" inside a longer string for its text.
// Nesting: a node {"use": "path/of/template", "with": {params}, ...} is that template's tree
// (its own fields override the used root's), and the used template's keys join the outer ones
// with their node paths below that node.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Curve.h"
#include "platform/core/KeyedList.h"
#include "platform/core/Object.h"

namespace fw {

class SpriteCatalog;
class Tweener;

// Raised for a template that cannot be used; says the file and the name at fault.
struct TemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    static void Register(const std::string& type, Factory f);
    template <class T>
    static void Register(const std::string& type) {
        Register(type, [] { return std::shared_ptr<Component>(new T()); });
    }
    static std::shared_ptr<Component> Create(const std::string& type);
    static bool Has(const std::string& type);
};

// Handed to Component::Configure while a template is instantiated.
class TemplateContext {
public:
    TemplateContext(const std::string& file, SceneObject* root, SceneObject* self, const SpriteCatalog& sprites)
        : file_(file), root_(root), self_(self), sprites_(sprites) {}
    const std::string& file() const { return file_; }
    SceneObject* self() const { return self_; }
    // A node by its path below the template root ("" is the root); throws when there is none.
    SceneObject* Node(const std::string& path) const;
    // The tween of that name on the node at `path`; throws when there is none.
    Tweener* Tween(const std::string& path, const std::string& name) const;
    void CheckSprite(const std::string& sprite) const;
    const SpriteCatalog& sprites() const { return sprites_; }
    [[noreturn]] void Fail(const std::string& what) const;

private:
    const std::string& file_;
    SceneObject* root_;
    SceneObject* self_;
    const SpriteCatalog& sprites_;
};

// Reads template fields and rejects any it was not asked for, so typos are load errors.
class Fields {
public:
    Fields(const nlohmann::json& j, TemplateContext& ctx, const char* what);
    bool Has(const char* key) const { return j_.contains(key); }
    const nlohmann::json& Raw(const char* key);
    std::string String(const char* key, const std::string& fallback = "");
    float Float(const char* key, float fallback = 0);
    int Int(const char* key, int fallback = 0);
    bool Bool(const char* key, bool fallback = false);
    Vec3 Vector(const char* key, Vec3 fallback = {});
    Color ColorValue(const char* key, Color fallback = {});
    Curve CurveValue(const char* key, const Curve& fallback = Curve::Linear());
    SceneObject* NodeRef(const char* key);
    TemplateContext& ctx() { return ctx_; }
    // Throws for every key that was given but not read.
    void Done();

private:
    const nlohmann::json& j_;
    TemplateContext& ctx_;
    const char* what_;
    std::vector<std::string> used_;
    bool done_ = false;
};

Color ParseColor(const nlohmann::json& j);
Curve ParseCurve(const nlohmann::json& j);

class Template {
public:
    // Parses and checks the whole template; throws TemplateError naming the file and the fault.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& file,
                                           const SpriteCatalog& sprites);
    static std::shared_ptr<Template> FromJson(nlohmann::json j, const std::string& file, const SpriteCatalog& sprites);
    const std::string& file() const { return file_; }
    const std::string& name() const { return json_["name"].get_ref<const std::string&>(); }
    const nlohmann::json& json() const { return json_; }
    // Builds the tree under `parent` (inactive parents keep it inactive): components are made,
    // configured, then woken (Awake), then enabled where active.
    SceneObject* Instantiate(Scene& scene, SceneObject* parent) const;

    // A tree built ahead of need outside any scene (a pool's spare): nothing in it is
    // registered or woken, so it costs the frame loop nothing until it is adopted.
    struct Prepared {
        std::shared_ptr<SceneObject> root;
        std::vector<std::shared_ptr<Component>> wake;  // in the order they are to wake
    };
    Prepared Prepare(const SpriteCatalog& sprites) const;
    // Puts a prepared tree under `parent` exactly as Instantiate would have built it there.
    static SceneObject* Adopt(Prepared&& p, Scene& scene, SceneObject* parent);

private:
    // The load's trial build, kept for the first Instantiate or Prepare with the same catalogue
    // (the same tree either would make): a screen built once costs one build, not two.
    Prepared TakeSpare(const SpriteCatalog& sprites) const;

    std::string file_;
    nlohmann::json json_;
    mutable Prepared spare_;
    mutable const SpriteCatalog* spareSprites_ = nullptr;
};

// The resource folder: templates by path ("UIPrefabs/Popup/GiftPopup" -> .../GiftPopup.json).
// The whole file in one read; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

class Resources {
public:
    void SetRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& path) const;
    bool ReadText(const std::string& path, std::string& out) const;
    // Cached after the first load; throws TemplateError when missing or invalid.
    std::shared_ptr<const Template> LoadTemplate(const std::string& path, const SpriteCatalog& sprites,
                                                 const nlohmann::json& params = nlohmann::json::object());
    // The template's JSON with its parameters and nested templates resolved.
    nlohmann::json Expand(const std::string& path, const nlohmann::json& params, int depth = 0) const;
    void UnloadUnused();

    // Templates as the build expanded them (Expand with no parameters, ExpandedTemplates): a load
    // of one of them without parameters takes that tree instead of reading and expanding the
    // source. Throws TemplateError, keeping what it had, when `bytes` is not such a bundle.
    void UseExpanded(const std::string& bytes, const std::string& file);

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<const Template>> templates_;
    std::map<std::string, std::string> expanded_;  // path -> its tree in the compact form
    std::string expandedFile_;
};

// The bundle UseExpanded reads: each of `paths` expanded without parameters by `resources`.
std::string ExpandedTemplates(const Resources& resources, const std::vector<std::string>& paths);
// A JSON value in the bundle's compact form (read without parsing text; numbers, strings, and
// the order of keys come back exactly) and back. FromCompactJson throws std::runtime_error
// naming the damage.
std::string CompactJson(const nlohmann::json& j);
nlohmann::json FromCompactJson(const std::string& bytes);

}  // namespace fw
