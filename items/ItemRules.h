// The items' rules on board values: the bomb's area, the colour switch and the shuffle.
#pragma once
#include "board/Board.h"
#include "platform/core/Random.h"

namespace rules {

// The bomb's blocks: the one in `cell`, then those of its eight neighbours that exist, in the
// order below-left, below, below-right, left, right, above-left, above, above-right.
CellList BombArea(const Board& board, Cell cell);
// The colours the colour switch offers for a block of colour `color`: the other four, in order.
List100<int> SwitchChoices(int color);
// The board with the block in `cell` recoloured.
Board SwitchColour(const Board& board, Cell cell, int color);

struct ShuffleResult {
    Board board;
    bool hasMove = false;  // false: no arrangement of these colours has a move
    int passes = 0;
};
// Every block to a random cell, every column keeping its height, pass after pass until the board
// has a move or no arrangement of its colours can have one.
ShuffleResult Shuffle(const Board& board, fw::Random& random);
// One pass: the blocks in random order fill the columns from the left, bottom first.
Board ShufflePass(const Board& board, fw::Random& random);
// Whether some arrangement of these blocks has a move: two share a colour.
bool AnyArrangementHasAMove(const Board& board);

}  // namespace rules
