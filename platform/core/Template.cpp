/*
 * Builds trees of scene objects from JSON templates, and finds, expands and caches those
 * templates. Resources::LoadTemplate answers from its cache, from a loaded bundle, or by letting
 * Expand read and flatten files, and gives a new tree to Template::FromJson. That makes a trial
 * build outside any scene, which checks the template and is kept as a spare for the first matching
 * use. A build creates the nodes, configures the components through Fields and TemplateContext,
 * then binds the keys. Only after that does a tree enter a scene, where its components are
 * registered, woken and finally activated.
 */
#include "platform/core/Template.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/core/Bytes.h"
#include "platform/core/Log.h"
#include "platform/core/ParticleSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Tween.h"
#include "platform/core/Widgets.h"

namespace fw {

using nlohmann::json;

namespace {

// Numbers from a template, refused rather than converted when they do not fit: a float cast
// of a number out of range is undefined.
float AsFloat(const json& v) {
    if (!v.is_number()) throw std::runtime_error("a number is expected");
    const double d = v.get<double>();
    // Written as a negated test so that NaN is refused too, since it fails every comparison. The
    // compact form copies the raw bits of a double and could carry one.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw std::runtime_error("a number is out of range");
    return static_cast<float>(d);
}

int AsInt(const json& v) {
    if (!v.is_number_integer()) throw std::runtime_error("a whole number is expected");
    // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed number would
    // be -1 and pass for a valid int.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                     v.get<std::int64_t>() > std::numeric_limits<int>::max())
        throw std::runtime_error("a whole number is out of range");
    return static_cast<int>(v.get<std::int64_t>());
}

}  // namespace

// --- registry

namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    // Created at the first call, so types may be registered during static initialisation, whatever
    // order the source files are initialised in.
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
// Called by each look-up, so the built-in types are there before the first component is created;
// later calls return at once.
void RegisterPlatform() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<Sprite>("Sprite");
    ComponentRegistry::Register<Label>("Label");
    ComponentRegistry::Register<SymbolLabel>("SymbolLabel");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Grid>("Grid");
    ComponentRegistry::Register<TweenPosition>("TweenPosition");
    ComponentRegistry::Register<TweenScale>("TweenScale");
    ComponentRegistry::Register<TweenAlpha>("TweenAlpha");
    ComponentRegistry::Register<TweenRotation>("TweenRotation");
    ComponentRegistry::Register<TweenColor>("TweenColor");
    ComponentRegistry::Register<PlayOnEnable>("PlayOnEnable");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}
}  // namespace

// A later registration under the same name replaces the earlier one.
void ComponentRegistry::Register(const std::string& type, Factory f) { Factories()[type] = std::move(f); }

// Gives null for an unknown type, which BuildNode reports together with the node's path.
std::shared_ptr<Component> ComponentRegistry::Create(const std::string& type) {
    RegisterPlatform();
    auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& type) {
    RegisterPlatform();
    return Factories().count(type) != 0;
}

// --- values

Color ParseColor(const json& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length and the number of fields read are both needed: "#ff80zz" has seven characters
        // but yields only two fields. "#ff8000" gives red 1, green 128/255 and blue 0, with alpha
        // 1.
        if (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3)
            return {r / 255.f, g / 255.f, b / 255.f, 1.f};
        if (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4)
            return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
        throw std::runtime_error("bad colour \"" + s + "\"");
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Array numbers are taken as they stand, neither divided by 255 nor clamped.
        Color c{AsFloat(j[0]), AsFloat(j[1]), AsFloat(j[2]), 1.f};
        if (j.size() == 4) c.a = AsFloat(j[3]);
        return c;
    }
    throw std::runtime_error("bad colour " + j.dump());
}

Curve ParseCurve(const json& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "linear") return Curve::Linear();
        if (s == "easeInOut") return Curve::EaseInOut();
        // The tangents are the slopes of t*t, 0 at the start and 2 at the end; easeOut mirrors
        // them.
        if (s == "easeIn") return Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});
        if (s == "easeOut") return Curve({{0, 0, 2, 2}, {1, 1, 0, 0}});
        throw std::runtime_error("unknown curve \"" + s + "\"");
    }
    if (!j.is_array() || j.size() < 2) throw std::runtime_error("a curve needs at least two keys");
    std::vector<Keyframe> keys;
    for (auto& k : j) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) throw std::runtime_error("a key is [time, value, in, out]");
        // A key of two numbers gets flat tangents, so the in and out slopes are either both given
        // or both 0.
        Keyframe key{AsFloat(k[0]), AsFloat(k[1]), 0, 0};
        if (k.size() == 4) { key.inTangent = AsFloat(k[2]); key.outTangent = AsFloat(k[3]); }
        keys.push_back(key);
    }
    return Curve(std::move(keys));
}

// Accepts two or three numbers; a missing third is 0.
static Vec3 ParseVec(const json& j) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) throw std::runtime_error("bad vector " + j.dump());
    return {AsFloat(j[0]), AsFloat(j[1]), j.size() == 3 ? AsFloat(j[2]) : 0.f};
}

// --- Fields

Fields::Fields(const json& j, TemplateContext& ctx, const char* what) : j_(j), ctx_(ctx), what_(what) {
    // Null is let through and counts as having no fields.
    if (!j_.is_object() && !j_.is_null()) ctx_.Fail(std::string(what) + " fields must be an object");
}

const json& Fields::Raw(const char* key) {
    // Remembers the key as known for Done. The at() below throws on a missing key, so the readers
    // ask Has first.
    used_.emplace_back(key);
    return j_.at(key);
}

std::string Fields::String(const char* key, const std::string& fallback) {
    if (!Has(key)) return fallback;
    const json& v = Raw(key);
    if (!v.is_string()) ctx_.Fail(std::string(what_) + "." + key + " must be text");
    return v.get<std::string>();
}

float Fields::Float(const char* key, float fallback) {
    if (!Has(key)) return fallback;
    const json& v = Raw(key);
    // Tests the range here, although AsFloat does so too, because only this message can name the
    // property. The type test comes first, since get<double> throws on text.
    if (!v.is_number() || !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
        ctx_.Fail(std::string(what_) + "." + key + " must be a number");
    return AsFloat(v);
}

int Fields::Int(const char* key, int fallback) {
    if (!Has(key)) return fallback;
    const json& v = Raw(key);
    // AsInt cannot say which property it was reading, so its error is replaced by one that does.
    try {
        return AsInt(v);
    } catch (const std::runtime_error&) {
        ctx_.Fail(std::string(what_) + "." + key + " must be a whole number that fits");
    }
    return fallback;
}

bool Fields::Bool(const char* key, bool fallback) {
    if (!Has(key)) return fallback;
    const json& v = Raw(key);
    if (!v.is_boolean()) ctx_.Fail(std::string(what_) + "." + key + " must be true or false");
    return v.get<bool>();
}

Vec3 Fields::Vector(const char* key, Vec3 fallback) {
    if (!Has(key)) return fallback;
    // ParseVec's reason is kept and the component and property are put in front of it, as the two
    // readers below do for colours and curves.
    try { return ParseVec(Raw(key)); } catch (const std::exception& e) { ctx_.Fail(std::string(what_) + "." + key + ": " + e.what()); }
}

Color Fields::ColorValue(const char* key, Color fallback) {
    if (!Has(key)) return fallback;
    try { return ParseColor(Raw(key)); } catch (const std::exception& e) { ctx_.Fail(std::string(what_) + "." + key + ": " + e.what()); }
}

Curve Fields::CurveValue(const char* key, const Curve& fallback) {
    if (!Has(key)) return fallback;
    try { return ParseCurve(Raw(key)); } catch (const std::exception& e) { ctx_.Fail(std::string(what_) + "." + key + ": " + e.what()); }
}

SceneObject* Fields::NodeRef(const char* key) { return ctx_.Node(String(key)); }

void Fields::Done() {
    // Belongs after the last read: a property the component has not asked for by then is reported
    // as unknown, which catches misspelt names.
    if (done_ || !j_.is_object()) return;
    done_ = true;
    for (auto& [k, v] : j_.items()) {
        // The builder has used "type" to choose the component, so the component itself never asks
        // for it.
        if (k == "type") continue;
        if (std::find(used_.begin(), used_.end(), k) == used_.end())
            ctx_.Fail(std::string("unknown property \"") + k + "\" of " + what_);
    }
}

// --- context

// Errors name a node by its path below the template root, and the root by its name.
static std::string PathOf(const SceneObject* root, const SceneObject* o) {
    // For a root "Panel" holding "Row" holding "Ok", the last gives "Row/Ok" and the root gives
    // "Panel". A null node gives empty text.
    if (o && o == root) return o->name;
    std::string p;
    for (; o && o != root; o = o->parent()) p = p.empty() ? o->name : o->name + "/" + p;
    return p;
}

// Ends by throwing, so callers go on without testing again what they have just checked.
void TemplateContext::Fail(const std::string& what) const {
    throw TemplateError(file_ + ": node \"" + PathOf(root_, self_) + "\": " + what);
}

SceneObject* TemplateContext::Node(const std::string& path) const {
    // Paths start at the template's root, not at the node being configured, so a component can
    // refer to any part of its template.
    SceneObject* n = root_->Find(path);
    if (!n) Fail("unknown node \"" + path + "\"");
    return n;
}

Tweener* TemplateContext::Tween(const std::string& path, const std::string& name) const {
    SceneObject* n = Node(path);
    // When several tweens on the node share the name, the first is taken.
    for (Tweener* t : n->GetComponents<Tweener>())
        if (t->tweenName == name) return t;
    Fail("no tween \"" + name + "\" on node \"" + path + "\"");
}

void TemplateContext::CheckSprite(const std::string& sprite) const {
    if (!sprites_.Has(sprite)) Fail("unknown sprite \"" + sprite + "\"");
}

// --- bound properties

bool BoundProperty::ParseKind(const std::string& name, Kind& out) {
    static const std::map<std::string, Kind> kinds = {{"text", Kind::Text},         {"sprite", Kind::Sprite},
                                                      {"color", Kind::Color},       {"active", Kind::Active},
                                                      {"alpha", Kind::Alpha},       {"position", Kind::Position},
                                                      {"reposition", Kind::Reposition}};
    auto it = kinds.find(name);
    // On an unknown name `out` is left as it was, so the caller must look at the result before
    // using it.
    if (it == kinds.end()) return false;
    out = it->second;
    return true;
}

void BoundProperty::Set(const std::string& value) {
    // Without a node to reach, the setters do nothing and Get returns empty text.
    SceneObject* n = node_.get();
    if (!n) return;
    switch (kind_) {
        case Kind::Text:
            // A Label wins over a SymbolLabel when the node has both; Get looks in the same order.
            if (auto* l = n->GetComponent<Label>()) l->text = value;
            else if (auto* s = n->GetComponent<SymbolLabel>()) s->text = value;
            break;
        case Kind::Sprite:
            if (auto* s = n->GetComponent<Sprite>()) s->spriteName = value;
            break;
        case Kind::Color:
            // Wrapping the text as a JSON string sends it to the "#rrggbb" branch of ParseColor.
            // Bad text throws before the colour is changed.
            if (auto* w = n->GetComponent<Widget>()) w->color = ParseColor(json(value));
            break;
        // Other spellings, such as "True" or "yes", switch the node off.
        case Kind::Active: n->SetActive(value == "true" || value == "1"); break;
        // Text that does not begin with a number makes stof throw.
        case Kind::Alpha: n->alpha = std::stof(value); break;
        case Kind::Reposition: Set(value == "true" || value == "1"); break;
        case Kind::Position: {
            Vec3 p;
            // "3,4" is enough and leaves z at its initial value; text with fewer than two numbers
            // changes nothing.
            if (std::sscanf(value.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z) >= 2) Set(p);
            break;
        }
    }
}

// The typed setters act only on their own kinds, so a call that does not fit the binding has no
// effect.
void BoundProperty::Set(bool on) {
    SceneObject* n = node_.get();
    if (!n) return;
    if (kind_ == Kind::Active) n->SetActive(on);
    else if (kind_ == Kind::Reposition)
        if (auto* g = n->GetComponent<Grid>()) g->repositionNow = on;
}

void BoundProperty::Set(const Color& c) {
    if (SceneObject* n = node_.get(); n && kind_ == Kind::Color)
        if (auto* w = n->GetComponent<Widget>()) w->color = c;
}

void BoundProperty::Set(const Vec3& p) {
    if (SceneObject* n = node_.get(); n && kind_ == Kind::Position) n->localPosition = p;
}

Vec3 BoundProperty::position() const {
    SceneObject* n = node_.get();
    return n ? n->localPosition : Vec3{};
}

// Colours and positions come back in the text forms that Set accepts.
std::string BoundProperty::Get() const {
    SceneObject* n = node_.get();
    if (!n) return {};
    switch (kind_) {
        case Kind::Text:
            // Reads what the label shows rather than its text member, so the result need not equal
            // the value last set.
            if (auto* l = n->GetComponent<Label>()) return l->Shown();
            if (auto* s = n->GetComponent<SymbolLabel>()) return s->text;
            return {};
        case Kind::Sprite:
            if (auto* s = n->GetComponent<Sprite>()) return s->spriteName;
            return {};
        case Kind::Color: {
            auto* w = n->GetComponent<Widget>();
            if (!w) return {};
            char buf[16];
            // Clamping keeps each channel within two hex digits, and adding 0.5 rounds to the
            // nearest: 0.5 becomes 128, written "80". The result is nine characters, which fits
            // the buffer.
            auto b = [](float f) { return static_cast<unsigned>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(w->color.r), b(w->color.g), b(w->color.b), b(w->color.a));
            return buf;
        }
        case Kind::Active: return n->ActiveSelf() ? "true" : "false";
        // Written with six decimals, so 0.5 reads "0.500000".
        case Kind::Alpha: return std::to_string(n->alpha);
        case Kind::Position: {
            char buf[64];
            // %g keeps six significant digits: 1234.5678 comes back as 1234.57.
            std::snprintf(buf, sizeof buf, "%g,%g,%g", n->localPosition.x, n->localPosition.y, n->localPosition.z);
            return buf;
        }
        case Kind::Reposition: {
            auto* g = n->GetComponent<Grid>();
            return g && g->repositionNow ? "true" : "false";
        }
    }
    return {};
}

// --- build

namespace {

// A component that waits for its fields. `entry` points into the template's own JSON, which must
// stay unchanged until the build ends; it is null for the key list that Run adds itself.
struct Pending {
    std::shared_ptr<Component> component;
    const json* entry;
};

// "file: node "Panel/Ok"" for error messages; the root goes by its name.
std::string At(const std::string& file, const std::string& path, const json& node) {
    // May be given a node that has not been checked yet, so it tests each step before reading the
    // name. An empty path means the root.
    std::string label = path;
    if (label.empty())
        label = node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                                      : "(root)";
    return file + ": node \"" + label + "\"";
}

void CheckKeys(const json& node, const std::string& at, bool isRoot) {
    // A property added to BuildNode has to be listed here as well, or templates that use it are
    // refused.
    static const char* allowed[] = {"name", "pos", "scale", "rot", "active", "depth", "alpha", "components", "children", "keys"};
    for (auto& [k, v] : node.items()) {
        if (std::find(std::begin(allowed), std::end(allowed), k) == std::end(allowed))
            throw TemplateError(at + ": unknown property \"" + k + "\"");
        // Resources::Expand lifts the keys of nested templates to the root before the build, so a
        // template from there passes this check.
        if (k == "keys" && !isRoot) throw TemplateError(at + ": only the root has keys");
    }
}

}  // namespace

// The build steps share direct access to fields such as activeSelf_ and scene_, so a tree can be
// put together without the effects of the public setters. Run does the whole build, or only the
// part outside a scene; Adopt completes the latter.
struct TemplateBuild {
    static SceneObject* Adopt(Template::Prepared& p, Scene& scene, SceneObject* parent);
    // Goes depth-first and lists a node's components before those of its children. It only creates
    // and attaches them, because a component may refer to a node that does not exist until the
    // whole tree is built.
    static std::shared_ptr<SceneObject> BuildNode(Scene* scene, SceneObject* parent, const json& node, const std::string& file,
                                       const std::string& path, bool isRoot, std::vector<Pending>& pending) {
    const std::string at = At(file, path, node);
    if (!node.is_object()) throw TemplateError(at + " must be an object");
    CheckKeys(node, at, isRoot);
    if (!node.contains("name") || !node["name"].is_string()) throw TemplateError(at + " needs a name");
    auto obj = std::make_shared<SceneObject>(scene, node["name"].get<std::string>());
    // The value readers and the JSON library do not know where they are in the template, so their
    // errors get the file and node here. A TemplateError passes as it is, so its message is not
    // wrapped twice.
    try {
        if (node.contains("pos")) obj->localPosition = ParseVec(node["pos"]);
        if (node.contains("scale")) obj->localScale = ParseVec(node["scale"]);
        if (node.contains("rot")) obj->localRotation = ParseVec(node["rot"]);
        if (node.contains("depth")) obj->depth = AsInt(node["depth"]);
        if (node.contains("alpha")) obj->alpha = AsFloat(node["alpha"]);
        if (node.contains("active")) obj->SetActive(node["active"].get<bool>());
    } catch (const TemplateError&) {
        throw;
    } catch (const std::exception& e) {
        throw TemplateError(at + ": " + e.what());
    }
    if (parent) obj->SetParent(parent);
    if (node.contains("components")) {
        for (auto& entry : node["components"]) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                throw TemplateError(at + ": a component needs a type");
            const std::string type = entry["type"].get<std::string>();
            auto c = ComponentRegistry::Create(type);
            if (!c) throw TemplateError(at + ": unknown component \"" + type + "\"");
            obj->Attach(c, false);
            // The address stays good because the loop walks the template's stored JSON and not a
            // copy.
            pending.push_back({c, &entry});
        }
    }
    if (node.contains("children")) {
        for (auto& ch : node["children"]) {
            // The child has not been checked yet, so "?" takes the place of a missing name in its
            // path.
            const std::string childPath =
                (path.empty() ? "" : path + "/") + (ch.is_object() && ch.contains("name") && ch["name"].is_string() ? ch["name"].get<std::string>() : "?");
            // The returned handle can be dropped, because the child is already held by its parent
            // through SetParent.
            BuildNode(scene, obj.get(), ch, file, childPath, false, pending);
        }
    }
    return obj;
}

    // Without a scene it stops once the tree is configured and leaves the components in `wake` for
    // Adopt. With one, it goes on to register, wake and activate them.
    static std::shared_ptr<SceneObject> Run(const Template& t, Scene* scene, SceneObject* parent,
                                            const SpriteCatalog& sprites,
                                            std::vector<std::shared_ptr<Component>>* wake = nullptr) {
        std::vector<Pending> pending;
        // Built off and outside the scene until every component has read its fields: an enabled
        // flag set while configuring announces nothing early, and a template that fails leaves
        // nothing behind under `parent`.
        auto root = BuildNode(scene, nullptr, t.json(), t.file(), "", true, pending);
        // The root's own flag is set aside and put back after it has joined its parent; writing
        // the field directly announces nothing.
        const bool rootActive = root->activeSelf_;
        root->activeSelf_ = false;
        // Widgets and tweens first, so components that refer to them see their names and values.
        std::stable_partition(pending.begin(), pending.end(), [](const Pending& p) {
            Component* c = p.component.get();
            return dynamic_cast<Widget*>(c) || dynamic_cast<Tweener*>(c) || dynamic_cast<Button*>(c);
        });
        for (auto& p : pending) {
            // Each component gets a context with its own node, so a failure names that node and
            // not the root.
            TemplateContext ctx(t.file(), root.get(), p.component->gameObject(), sprites);
            try {
                p.component->Configure(*p.entry, ctx);
            } catch (const TemplateError&) {
                throw;
            } catch (const std::exception& e) {
                // Other errors go through Fail to gain the file and the node.
                ctx.Fail(std::string(e.what()));
            }
        }
        // Button handlers are not checked here: components register them as they wake, often
        // on an ancestor outside the template; a tap looks them up and logs a missing one.
        if (t.json().contains("keys")) {
            const json& keys = t.json()["keys"];
            // An object for unique keys, or an array of {"key", "node", "property"} in authored order.
            if (!keys.is_object() && !keys.is_array()) throw TemplateError(t.file() + ": keys must be an object or a list");
            // Made after the loop above, since the list has no JSON entry to configure from. It
            // still joins `pending`, so it is registered and woken like the rest.
            auto kl = std::make_shared<KeyedList>();
            root->Attach(kl, false);
            pending.push_back({kl, nullptr});
            KeyedList* list = kl.get();
            auto add = [&](const std::string& key, const json& entry) {
                TemplateContext ctx(t.file(), root.get(), root.get(), sprites);
                if (!entry.is_object() || !entry.contains("node") || !entry.contains("property") ||
                    !entry["node"].is_string() || !entry["property"].is_string())
                    ctx.Fail("key \"" + key + "\" needs a node and a property");
                // An empty result is an error about the root, which owns the keys; the errors
                // after it are about the node found.
                SceneObject* n = root->Find(entry["node"].get<std::string>());
                if (!n) ctx.Fail("key \"" + key + "\": unknown node \"" + entry["node"].get<std::string>() + "\"");
                TemplateContext at(t.file(), root.get(), n, sprites);  // the rest is about that node
                BoundProperty::Kind kind;
                const std::string prop = entry["property"].get<std::string>();
                if (!BoundProperty::ParseKind(prop, kind)) at.Fail("key \"" + key + "\": unknown property \"" + prop + "\"");
                const bool text = n->GetComponent<Label>() || n->GetComponent<SymbolLabel>();
                // Active, alpha and position belong to the node itself and fit any node; the other
                // kinds need a matching component, which is checked here because
                // BoundProperty::Set would silently do nothing.
                if ((kind == BoundProperty::Kind::Text && !text) ||
                    (kind == BoundProperty::Kind::Sprite && !n->GetComponent<Sprite>()) ||
                    (kind == BoundProperty::Kind::Color && !n->GetComponent<Widget>()) ||
                    (kind == BoundProperty::Kind::Reposition && !n->GetComponent<Grid>()))
                    at.Fail("key \"" + key + "\": the node has no \"" + prop + "\"");
                list->entries.push_back({key, BoundProperty(n->ref(), kind)});
            };
            // An object is walked in sorted key order, while a list keeps its written order and
            // may name a key more than once.
            if (keys.is_object()) {
                for (auto& [key, entry] : keys.items()) add(key, entry);
            } else {
                for (auto& entry : keys) {
                    if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
                        throw TemplateError(t.file() + ": every entry of keys needs a key");
                    add(entry["key"].get<std::string>(), entry);
                }
            }
        }
        // Joined while still marked inactive, so nothing below the root turns active before
        // RefreshActivation.
        if (parent) root->SetParent(parent);
        root->activeSelf_ = rootActive;
        // Copied in the order after the partition, key list included, so Adopt wakes them just as
        // the loop below would.
        if (wake)
            for (auto& p : pending) wake->push_back(p.component);
        if (scene) {
            // By the first Awake the whole tree is attached and configured, but each component is
            // registered just before its own call. Guard confines an exception to the one Awake,
            // and the others still run.
            for (auto& p : pending) {
                scene->Register(p.component.get());
                Component* c = p.component.get();
                Scene::Guard("Awake", [c] { c->Awake(); });
            }
            // Comes after the last Awake, so activation finds every component awake.
            scene->RefreshActivation(root.get());
        }
        return root;
    }
};

// The second half of a scene build, for a tree prepared outside the scene: the same steps
// in the same order as Run takes them when it has the scene.
SceneObject* TemplateBuild::Adopt(Template::Prepared& p, Scene& scene, SceneObject* parent) {
    // The lambda receives itself as `self` to recurse. Every node must know the scene before the
    // tree joins it and its components are registered.
    auto enter = [&](auto&& self, SceneObject* o) -> void {
        o->scene_ = &scene;
        for (auto& ch : o->children_) self(self, ch.get());
    };
    enter(enter, p.root.get());
    const bool rootActive = p.root->activeSelf_;
    // Held inactive while it joins the parent, for the same reason as in Run.
    p.root->activeSelf_ = false;
    p.root->SetParent(parent);
    p.root->activeSelf_ = rootActive;
    for (auto& c : p.wake) {
        scene.Register(c.get());
        Component* raw = c.get();
        Scene::Guard("Awake", [raw] { raw->Awake(); });
    }
    scene.RefreshActivation(p.root.get());
    // Taken before `p` is emptied. The tree lives on through its parent, and the caller's Prepared
    // is left empty, so it cannot be adopted a second time.
    SceneObject* root = p.root.get();
    p = {};
    return root;
}

// Takes the text as it stands: "params" and "use" are handled by Resources::Expand, and here
// CheckKeys refuses them as unknown properties.
std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& file, const SpriteCatalog& sprites) {
    nlohmann::json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw TemplateError(file + ": " + e.what());
    }
    return FromJson(std::move(j), file, sprites);
}

std::shared_ptr<Template> Template::FromJson(nlohmann::json j, const std::string& file, const SpriteCatalog& sprites) {
    auto t = std::make_shared<Template>();
    t->file_ = file;
    // Must be in place before the trial build, which reads it and keeps pointers into it while it
    // runs.
    t->json_ = std::move(j);
    // A detached trial build checks every node, component, reference, sprite and key; it is
    // kept as the first instance.
    t->spare_.root = TemplateBuild::Run(*t, nullptr, nullptr, sprites, &t->spare_.wake);
    // Remembers which catalogue the sprite names were checked against.
    t->spareSprites_ = &sprites;
    return t;
}

Template::Prepared Template::TakeSpare(const SpriteCatalog& sprites) const {
    Prepared p;
    // The catalogue is compared by address. A spare made with another one is not handed out, since
    // its sprite names were not checked against this one.
    if (spare_.root && spareSprites_ == &sprites) p = std::move(spare_);
    // Cleared in either case, so the spare is used at most once and a mismatched one is dropped.
    spare_ = {};
    spareSprites_ = nullptr;
    return p;
}

// Touches no scene: the result waits, with no component awake, until Adopt is given it.
Template::Prepared Template::Prepare(const SpriteCatalog& sprites) const {
    Prepared p = TakeSpare(sprites);
    if (!p.root) p.root = TemplateBuild::Run(*this, nullptr, nullptr, sprites, &p.wake);
    return p;
}

SceneObject* Template::Adopt(Prepared&& p, Scene& scene, SceneObject* parent) {
    return TemplateBuild::Adopt(p, scene, parent ? parent : scene.root());
}

SceneObject* Template::Instantiate(Scene& scene, SceneObject* parent) const {
    // The first instance usually comes from the trial build and only has to enter the scene; later
    // ones are built again from the JSON.
    if (Prepared spare = TakeSpare(scene.sprites()); spare.root) return TemplateBuild::Adopt(spare, scene, parent ? parent : scene.root());
    auto root = TemplateBuild::Run(*this, &scene, parent ? parent : scene.root(), scene.sprites());
    // The raw pointer outlasts the local handle because the parent holds the new root.
    return root.get();
}

// --- resources

std::string Resources::FullPath(const std::string& path) const { return root_.empty() ? path : root_ + "/" + path; }

bool Resources::ReadText(const std::string& path, std::string& out) const { return ReadWholeFile(FullPath(path), out); }

bool ReadWholeFile(const std::string& path, std::string& out) {
    // One read of the whole file: streams cost the page's start several milliseconds a file.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[16384];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    // fread returns 0 both at the end of the file and on a failure, so only ferror tells them
    // apart. After a failure `out` may hold part of the file.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// Replaces "$p" by p's value and "${p}" by its text, everywhere in `j`.
void Substitute(json& j, const json& params, const std::string& file) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // A string that is only "$p" takes the value with its type: with p = [1, 2], "$p" becomes
        // that array. A lone "$" stays plain text.
        if (s.size() > 1 && s[0] == '$' && s[1] != '{') {
            const std::string name = s.substr(1);
            if (!params.contains(name)) throw TemplateError(file + ": no value for parameter \"" + name + "\"");
            j = params[name];
            // The inserted value is not searched for further parameters.
            return;
        }
        std::string out;
        for (size_t i = 0; i < s.size();) {
            // Builds mixed text: "Row ${n}" with n = 3 gives "Row 3". A "$" without a brace after
            // it is copied as it is.
            if (s.compare(i, 2, "${") == 0) {
                const size_t end = s.find('}', i);
                if (end == std::string::npos) throw TemplateError(file + ": unclosed ${ in \"" + s + "\"");
                const std::string name = s.substr(i + 2, end - i - 2);
                if (!params.contains(name)) throw TemplateError(file + ": no value for parameter \"" + name + "\"");
                const json& v = params[name];
                out += v.is_string() ? v.get<std::string>() : v.dump();
                i = end + 1;
            } else {
                out += s[i++];
            }
        }
        j = out;
    } else if (j.is_array() || j.is_object()) {
        // Visits the values only, so parameters in property names are not replaced.
        for (auto& v : j) Substitute(v, params, file);
    }
}

// Brings both forms of keys to one: {"ok": {"node": "A"}} becomes [{"key": "ok", "node": "A"}].
// Entries that are not objects are passed on, and the build refuses them.
json KeysAsList(const json& keys) {
    if (keys.is_array()) return keys;
    json list = json::array();
    if (keys.is_object())
        for (auto& [k, entry] : keys.items()) {
            json e = entry;
            if (e.is_object()) e["key"] = k;
            list.push_back(e);
        }
    return list;
}

}  // namespace

json Resources::Expand(const std::string& path, const json& params, int depth) const {
    // Stops a template that uses itself, directly or through others, from recursing without end.
    if (depth > 8) throw TemplateError(path + ": templates nest too deeply");
    std::string text;
    if (!ReadText(path + ".json", text)) throw TemplateError(FullPath(path + ".json") + ": no such template");
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw TemplateError(path + ": " + e.what());
    }
    if (!j.is_object()) throw TemplateError(path + ": a template is an object");
    // The "params" object both declares the parameters and gives their defaults. A caller's value
    // replaces a default, and a name not declared there is an error.
    json values = j.contains("params") ? j["params"] : json::object();
    if (!values.is_object()) throw TemplateError(path + ": params must be an object");
    // Removed because the build would refuse it as an unknown property.
    j.erase("params");
    for (auto& [k, v] : params.items()) {
        if (!values.contains(k)) throw TemplateError(path + ": unknown parameter \"" + k + "\"");
        values[k] = v;
    }
    // Done before the nested templates are expanded, so the values in "use" and "with" can
    // themselves come from parameters.
    Substitute(j, values, path);

    json lifted = json::array();  // keys of nested templates, with their paths from this root
    auto nameOf = [](const json& n) {
        return n.is_object() && n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>() : std::string("?");
    };
    std::function<void(json&, const std::string&)> visit = [&](json& node, const std::string& parent) {
        if (!node.is_object()) return;
        if (node.contains("use")) {
            if (!node["use"].is_string()) throw TemplateError(path + ": \"use\" names a template");
            const json with = node.contains("with") ? node["with"] : json::object();
            if (!with.is_object()) throw TemplateError(path + ": \"with\" must be an object");
            // Comes back fully expanded, with the keys from inside it already gathered at its
            // root.
            json used = Expand(node["use"].get<std::string>(), with, depth + 1);
            // Properties written beside "use" win over the nested template's own. Each replaces
            // the whole value, so "children" given here takes the place of all its children.
            for (auto& [k, v] : node.items())
                if (k != "use" && k != "with") used[k] = v;
            node = std::move(used);
        }
        // Read after the replacement above, so a name given beside "use" is the one in the path.
        // The root's name is not part of it, just as SceneObject paths in keys start below the
        // root.
        const std::string at = parent.empty() ? nameOf(node) : parent + "/" + nameOf(node);
        if (node.contains("keys")) {
            for (json e : KeysAsList(node["keys"])) {
                if (e.is_object() && e.contains("node") && e["node"].is_string()) {
                    const std::string inner = e["node"].get<std::string>();
                    // If the nested template sits at "Row/Ok", its key for "Label" now points to
                    // "Row/Ok/Label", and a key for its own root points to "Row/Ok".
                    e["node"] = inner.empty() ? at : at + "/" + inner;
                }
                lifted.push_back(e);
            }
            // The build allows keys on the root only.
            node.erase("keys");
        }
        // Children that came with a nested template are already expanded, but those written beside
        // "use" still need this walk.
        if (node.contains("children") && node["children"].is_array())
            for (auto& ch : node["children"]) visit(ch, at);
    };
    if (j.contains("children") && j["children"].is_array())
        for (auto& ch : j["children"]) visit(ch, "");
    if (!lifted.empty()) {
        // The template's own keys come first, then the lifted ones. The list form is needed since
        // two nested templates may use the same key.
        json keys = j.contains("keys") ? KeysAsList(j["keys"]) : json::array();
        for (auto& e : lifted) keys.push_back(e);
        j["keys"] = keys;
    }
    return j;
}

// --- the compact form: a tag byte, then the value (numbers little-endian, lengths as u32)

namespace {

// These numbers are written into bundles, so reordering them or inserting one in the middle
// changes the meaning of bundles already made.
enum CompactTag : uint8_t { kNull, kFalse, kTrue, kInt, kUnsigned, kFloat, kString, kArray, kObject };
constexpr char kBundleMagic[] = "CFTPL1\n";

// Lowest byte first: 258 is written as 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
}
void PutU64(std::string& out, uint64_t v) {
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}
void PutText(std::string& out, const std::string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// Signed and unsigned numbers have separate tags, so a value comes back with the type it had, on
// which AsInt chooses its range test.
void PutJson(std::string& out, const json& j) {
    switch (j.type()) {
        case json::value_t::null: out += char(kNull); break;
        case json::value_t::boolean: out += char(j.get<bool>() ? kTrue : kFalse); break;
        case json::value_t::number_integer:
            out += char(kInt);
            PutU64(out, static_cast<uint64_t>(j.get<int64_t>()));
            break;
        case json::value_t::number_unsigned:
            out += char(kUnsigned);
            PutU64(out, j.get<uint64_t>());
            break;
        case json::value_t::number_float: {
            out += char(kFloat);
            const double d = j.get<double>();
            uint64_t bits;
            // Copies the bits, so a double is read back exactly.
            std::memcpy(&bits, &d, sizeof bits);
            PutU64(out, bits);
            break;
        }
        case json::value_t::string:
            out += char(kString);
            PutText(out, j.get_ref<const std::string&>());
            break;
        case json::value_t::array:
            out += char(kArray);
            PutU32(out, static_cast<uint32_t>(j.size()));
            for (const auto& v : j) PutJson(out, v);
            break;
        case json::value_t::object:
            out += char(kObject);
            PutU32(out, static_cast<uint32_t>(j.size()));
            for (auto it = j.begin(); it != j.end(); ++it) {
                PutText(out, it.key());
                PutJson(out, it.value());
            }
            break;
        default: throw std::runtime_error("a value the compact form cannot hold");
    }
}

// Reads what PutJson wrote. Each read first asks Need for its bytes, so a shortened input ends in
// an error before the reader is asked for more than is left.
struct CompactReader {
    ByteReader r;
    void Need(size_t n) {
        if (r.Left() < n) throw std::runtime_error("cut short");
    }
    uint32_t U32() {
        Need(4);
        return r.Uint(4);
    }
    uint64_t U64() {
        Need(8);
        // The low half is read in its own statement, because the two sides of one expression could
        // be evaluated in either order.
        const uint64_t lo = r.Uint(4);
        return lo | (uint64_t(r.Uint(4)) << 32);
    }
    std::string Text() {
        const uint32_t n = U32();
        Need(n);
        return r.Take(n);
    }
    json Value(int depth) {
        // Bounds the recursion, whatever the input holds.
        if (depth > 64) throw std::runtime_error("nested too deeply");
        Need(1);
        switch (r.Uint(1)) {
            case kNull: return nullptr;
            case kFalse: return false;
            case kTrue: return true;
            case kInt: return static_cast<int64_t>(U64());
            case kUnsigned: return U64();
            case kFloat: {
                const uint64_t bits = U64();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            case kString: return Text();
            case kArray: {
                const uint32_t n = U32();
                if (n > r.Left()) throw std::runtime_error("cut short");  // every item takes a byte
                json a = json::array();
                for (uint32_t i = 0; i < n; ++i) a.push_back(Value(depth + 1));
                return a;
            }
            case kObject: {
                const uint32_t n = U32();
                if (n > r.Left()) throw std::runtime_error("cut short");
                json o = json::object();
                for (uint32_t i = 0; i < n; ++i) {
                    // The key is read before the value in its own statement, in the order they are
                    // stored. If a key is repeated, the last value stays.
                    std::string key = Text();
                    o[std::move(key)] = Value(depth + 1);
                }
                return o;
            }
            default: throw std::runtime_error("an unknown value tag");
        }
    }
};

}  // namespace

std::string CompactJson(const json& j) {
    std::string out;
    PutJson(out, j);
    return out;
}

json FromCompactJson(const std::string& bytes) {
    CompactReader c{ByteReader(bytes, 0)};
    json j = c.Value(0);
    // Bytes left after a complete value mean that the input is not what CompactJson wrote.
    if (c.r.Left() != 0) throw std::runtime_error("bytes after the value");
    return j;
}

// Writes the mark, the number of templates, then each path and its compact tree, both with their
// length in front. Templates are expanded with their default parameters only.
std::string ExpandedTemplates(const Resources& resources, const std::vector<std::string>& paths) {
    std::string out = kBundleMagic;
    PutU32(out, static_cast<uint32_t>(paths.size()));
    for (const auto& path : paths) {
        PutText(out, path);
        PutText(out, CompactJson(resources.Expand(path, json::object())));
    }
    return out;
}

void Resources::UseExpanded(const std::string& bytes, const std::string& file) {
    // Filled aside, so a damaged bundle leaves the one in use untouched.
    std::map<std::string, std::string> read;
    // Leaves out the zero that ends the string literal, which the bundle does not contain.
    const size_t magic = sizeof kBundleMagic - 1;
    if (bytes.compare(0, magic, kBundleMagic) != 0) throw TemplateError(file + ": not a bundle of expanded templates");
    CompactReader c{ByteReader(bytes, magic)};
    try {
        for (uint32_t n = c.U32(); n > 0; --n) {
            std::string path = c.Text();
            read[std::move(path)] = c.Text();
        }
        if (c.r.Left() != 0) throw std::runtime_error("bytes after the last template");
    } catch (const std::runtime_error& e) {
        throw TemplateError(file + ": " + e.what());
    }
    // Replaces the whole earlier bundle. The trees stay undecoded until LoadTemplate asks for
    // them, and templates already cached are not reloaded.
    expanded_ = std::move(read);
    expandedFile_ = file;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path, const SpriteCatalog& sprites, const json& params) {
    // Each set of parameters is cached on its own; the dump lists them in sorted order, so the
    // same values give the same id. The catalogue is not part of the id.
    const std::string id = params.empty() ? path : path + params.dump();
    if (auto it = templates_.find(id); it != templates_.end()) return it->second;
    json tree;
    // Bundled trees were expanded without parameters, so a request that carries some goes to the
    // files.
    if (auto e = params.empty() ? expanded_.find(path) : expanded_.end(); e != expanded_.end()) {
        try {
            tree = FromCompactJson(e->second);
        } catch (const std::runtime_error& err) {
            throw TemplateError(expandedFile_ + ": " + path + ": " + err.what());
        }
    } else {
        tree = Expand(path, params);
    }
    auto t = Template::FromJson(std::move(tree), path, sprites);
    // Reached only when the trial build has succeeded, so a faulty template is not cached and
    // fails again at the next request.
    templates_[id] = t;
    return t;
}

void Resources::UnloadUnused() {
    // A count of 1 means that only this cache still holds the template. Dropping it also frees its
    // unused spare, and the next request loads it again.
    for (auto it = templates_.begin(); it != templates_.end();)
        it = it->second.use_count() == 1 ? templates_.erase(it) : std::next(it);
}

}  // namespace fw
