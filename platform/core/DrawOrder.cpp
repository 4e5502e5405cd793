/*
 * Works out sibling depths and walks the tree by them. VisitInDrawOrder calls back on an object,
 * asks ChildrenInDrawOrder for its sorted active children and recurses; the sort keys come from
 * DrawDepth, which caches its answer on the object under two change counts.
 */
#include "platform/core/DrawOrder.h"
#include "platform/core/Sort.h"

#include <algorithm>
#include <climits>


namespace fw {

namespace {

bool DrawsItself(const SceneObject* o) {
    for (auto& c : o->components())
        if (c->DrawnAs() != Component::Drawn::Nothing) return true;
    return false;
}

}  // namespace

int DrawDepth(const SceneObject* o) {
    const uint64_t shape = TreeShape::Epoch(), active = ActiveFlag::Epoch();
    // Both counts must match. They start at 1 and the stored ones at 0, so a new object is always
    // worked out.
    if (o->drawDepthShape_ == shape && o->drawDepthActive_ == active) return o->drawDepth_;
    int d = o->depth;
    if (d == 0 && !DrawsItself(o)) {
        int least = INT_MAX;
        for (auto& k : o->children())
            if (k->ActiveSelf()) least = std::min(least, DrawDepth(k.get()));
        // A container with active children at 5 and 3 sorts at 3; with none active it stays at 0.
        d = least == INT_MAX ? 0 : least;
    }
    o->drawDepthShape_ = shape;
    o->drawDepthActive_ = active;
    o->drawDepth_ = d;
    return d;
}

void ChildrenInDrawOrder(const SceneObject* o, std::vector<const SceneObject*>& out) {
    out.clear();
    const auto& kids = o->children();
    out.reserve(kids.size());
    // Reused between calls to save allocations. DrawDepth recurses but never comes back into this
    // function, so nothing overwrites the buffer midway.
    thread_local std::vector<std::pair<int, const SceneObject*>> keyed;
    keyed.clear();
    bool sorted = true;
    for (auto& k : kids) {
        if (!k->ActiveSelf()) continue;
        const int d = DrawDepth(k.get());
        // Equal depths don't count as unsorted; the stable sort likewise keeps them in tree order.
        if (!keyed.empty() && keyed.back().first > d) sorted = false;
        keyed.emplace_back(d, k.get());
    }
    if (!sorted)
        StableSortShort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [d, k] : keyed) out.push_back(k);
}

void VisitInDrawOrder(const SceneObject* root, const std::function<void(const SceneObject*)>& fn) {
    if (!root->ActiveSelf()) return;
    fn(root);
    if (root->children().empty()) return;
    // One list per level, since the recursion below fills its own while this one is still being
    // read.
    std::vector<const SceneObject*> order;
    ChildrenInDrawOrder(root, order);
    for (const SceneObject* k : order) VisitInDrawOrder(k, fn);
}

}  // namespace fw
