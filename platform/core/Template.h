// Templates: trees of scene objects loaded from JSON by resource path, checked at load time,
// with their keyed lists of bound widget properties. Also the resource folder and the
// registry through which templates name component types.
//
// File format: {"name": ..., "pos": [x,y,z], "scale": [...], "rot": [...], "active": bool,
//   "depth": int, "alpha": float, "components": [{"type": "Sprite", ...fields}],
//   "children": [nodes], "keys": {"key": {"node": "path/in/template", "property": "text"}}}
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Curve.h"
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

// One property of one widget that a keyed list can set: text, sprite, color, active, alpha,
// position, or a grid's re-layout flag.
class BoundProperty {
public:
    enum class Kind { Text, Sprite, Color, Active, Alpha, Position, Reposition };
    BoundProperty() = default;
    BoundProperty(Ref<SceneObject> node, Kind kind) : node_(std::move(node)), kind_(kind) {}
    void Set(const std::string& value);   // colours as "#rrggbb[aa]", active as "true"/"false"
    std::string Get() const;
    // Typed writes; each applies to the kinds it makes sense for and leaves the others alone.
    void Set(const char* value) { Set(std::string(value)); }  // not the bool overload
    void Set(bool on);           // Active, Reposition
    void Set(const Color& c);    // Color
    void Set(const Vec3& p);     // Position: the node's local position
    Vec3 position() const;
    SceneObject* node() const { return node_.get(); }
    Kind kind() const { return kind_; }
    static bool ParseKind(const std::string& name, Kind& out);

private:
    Ref<SceneObject> node_;
    Kind kind_ = Kind::Text;
};

// The keyed list of an instantiated template, on its root object.
// Entries keep their authored order; a key given twice finds the first.
class KeyedList : public Component {
public:
    std::vector<std::pair<std::string, BoundProperty>> entries;
    BoundProperty* Find(const std::string& key) {
        for (auto& [k, v] : entries)
            if (k == key) return &v;
        return nullptr;
    }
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
    std::string file_;
    nlohmann::json json_;
};

// The resource folder: templates by path ("UIPrefabs/Popup/GiftPopup" -> .../GiftPopup.json).
class Resources {
public:
    void SetRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& path) const;
    bool ReadText(const std::string& path, std::string& out) const;
    // Cached after the first load; throws TemplateError when missing or invalid.
    std::shared_ptr<const Template> LoadTemplate(const std::string& path, const SpriteCatalog& sprites);
    void UnloadUnused();

private:
    std::string root_;
    std::map<std::string, std::shared_ptr<const Template>> templates_;
};

}  // namespace fw
