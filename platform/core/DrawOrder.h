// The order in which widgets are drawn (and so which one is on top): depth first through the
// tree, an object's own widgets before its children, siblings by depth, ties by tree order.
// A plain container (no depth of its own, nothing drawn itself, such as a pooled effect's
// root) sorts by the smallest depth of its content, so effects from different templates stack
// as their templates' depths say, whatever order they were spawned in.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Object.h"

namespace fw {

// The depth an object sorts by among its siblings. Kept on the object while the tree's shape
// (TreeShape, ActiveFlag) stands still, so the draw list and the hit test of a frame, and the
// frames after, work each one out once.
int DrawDepth(const SceneObject* o);
// The object's active children in draw order (inactive ones draw nothing).
void ChildrenInDrawOrder(const SceneObject* o, std::vector<const SceneObject*>& out);

// Visits every active object below `root` (root included) in draw order.
void VisitInDrawOrder(const SceneObject* root, const std::function<void(const SceneObject*)>& fn);

}  // namespace fw
