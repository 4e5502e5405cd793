// The clearing order of blocks: ascending row, then descending column.
#pragma once
#include "board/Cube.h"

class CubeComparer {
public:
    int Compare(const Cube* cube1, const Cube* cube2) const {
        if (cube1->row != cube2->row) return cube1->row < cube2->row ? -1 : 1;
        if (cube2->column == cube1->column) return 0;
        return cube2->column < cube1->column ? -1 : 1;
    }
    bool operator()(const Cube* a, const Cube* b) const { return Compare(a, b) < 0; }
};
