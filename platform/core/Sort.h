// A stable sort for the short lists the framework orders (a node's children by depth, the calls
// due this frame, a curve's keys): they are short and nearly in order, so insertion is quick, and
// it is far less code than std::stable_sort, which the page's download pays for per type.
#pragma once
#include <utility>

namespace fw {

template <class It, class Less>
void StableSortShort(It first, It last, Less less) {
    if (first == last) return;
    for (It i = first + 1; i != last; ++i) {
        auto v = std::move(*i);
        It j = i;
        for (; j != first && less(v, *(j - 1)); --j) *j = std::move(*(j - 1));
        *j = std::move(v);
    }
}

}  // namespace fw
