// Keyed lists: a template's named handles on single widget properties (text, sprite, colour,
// active, alpha, position, a grid's re-layout), which screens set by key. Kept apart from the
// template reader so that screens compile without the JSON library.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace fw {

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

}  // namespace fw
