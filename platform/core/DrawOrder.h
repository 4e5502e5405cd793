// The order in which widgets are drawn (and so which one is on top): depth first through the
// tree, an object's own widgets before its children, siblings by depth, ties by tree order.
#pragma once
#include <functional>

#include "platform/core/Object.h"

namespace fw {

// Visits every active object below `root` (root included) in draw order.
void VisitInDrawOrder(const SceneObject* root, const std::function<void(const SceneObject*)>& fn);

}  // namespace fw
