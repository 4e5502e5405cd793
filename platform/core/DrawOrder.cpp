#include "platform/core/DrawOrder.h"

#include <algorithm>
#include <vector>

namespace fw {

void VisitInDrawOrder(const SceneObject* root, const std::function<void(const SceneObject*)>& fn) {
    if (!root->ActiveSelf()) return;
    fn(root);
    const auto& kids = root->children();
    if (kids.empty()) return;
    std::vector<const SceneObject*> order;
    order.reserve(kids.size());
    for (auto& k : kids) order.push_back(k.get());
    std::stable_sort(order.begin(), order.end(), [](const SceneObject* a, const SceneObject* b) { return a->depth < b->depth; });
    for (const SceneObject* k : order) VisitInDrawOrder(k, fn);
}

}  // namespace fw
