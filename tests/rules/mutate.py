#!/usr/bin/env python3
"""Breaks the rules one line at a time and names the tests that notice.

    tests/rules/mutate.py [BUILD_DIR] [NUMBER...]

Each mutation below is applied to the source, test_rules is rebuilt in BUILD_DIR (default
build/) and run, and the file is put back, also when interrupted. A mutation that no test
catches is a rule without a test; a pattern that is no longer found means the rule's code
changed and the mutation wants updating. Exit status 1 when a mutation survives.
"""
import os
import re
import subprocess
import sys

# (what the mutation breaks, file, the exact text, what it becomes)
MUTATIONS = [
 ("Settle keeping empty columns", "board/BoardRules.cpp",
  "        if (k > 0) columnOf[static_cast<size_t>(c)] = next++;",
  "        columnOf[static_cast<size_t>(c)] = next++;"),
 ("HasMove ignoring pairs side by side", "board/BoardRules.cpp",
  "                (c + 1 < Board::kColumns && board.ColorAtIndex(i + 1) == colour))",
  "                false)"),
 ("RewardFor stopping at 9", "board/BoardRules.cpp",
  "for (int i = 0; i < leftOver && i < 10; ++i)", "for (int i = 0; i < leftOver && i < 9; ++i)"),
 ("search: right before left", "board/BoardRules.cpp",
  "        if (column > 0 && board.ColorAtIndex(cell - 1) == color) around[n++] = cell - 1;\n        if (column < 9 && board.ColorAtIndex(cell + 1) == color) around[n++] = cell + 1;\n",
  "        if (column < 9 && board.ColorAtIndex(cell + 1) == color) around[n++] = cell + 1;\n        if (column > 0 && board.ColorAtIndex(cell - 1) == color) around[n++] = cell - 1;\n"),
 ("search: above before below", "board/BoardRules.cpp",
  "        if (row > 0 && board.ColorAtIndex(cell - 10) == color) around[n++] = cell - 10;",
  "        if (row < 9 && board.ColorAtIndex(cell + 10) == color) around[n++] = cell + 10;"),
 ("search: above never", "board/BoardRules.cpp",
  "        if (row < 9 && board.ColorAtIndex(cell + 10) == color) around[n++] = cell + 10;", ""),
 ("sort: ascending column", "board/BoardRules.cpp",
  "    return b.column < a.column;", "    return a.column < b.column;"),
 ("redraw table: U for V in a single objection", "board/BoardRules.cpp",
  "    if (objectsB && tL < 0 && !eqL) {\n        p = U;", "    if (objectsB && tL < 0 && !eqL) {\n        p = V;"),
 ("redraw table: a single objection row dropped", "board/BoardRules.cpp",
  "    if (objectsL && tB < 0 && !eqB) {", "    if (objectsL && tB < 0 && !eqB && false) {"),
 ("generation: no draw when the chance is 0 (the old way)", "board/BoardRules.h",
  "if (TwoNeighbourRedraw(c, board[index - 2].color, board[index - 11].color, tendency, p)) c = redraw(c, p);",
  "if (TwoNeighbourRedraw(c, board[index - 2].color, board[index - 11].color, tendency, p) && p != 0) c = redraw(c, p);"),
 ("generation: first colour weighted", "board/BoardRules.h",
  "    place(1, random.Range(1, 6));", "    place(1, PickColour(counts, 0, random));"),
 ("generation: row 0 uses the left's tendency", "board/BoardRules.h",
  "const float t = tendency[static_cast<size_t>(c - 1)];  // the picked colour's own tendency",
  "const float t = tendency[static_cast<size_t>(left - 1)];"),
 ("census: last of the largest", "board/BoardRules.cpp",
  "        if (size > best) {", "        if (size >= best) {"),
 ("lightning from 10", "board/LevelRules.cpp",
  "out.lightning = group.size() >= kLightningFrom;", "out.lightning = group.size() > kLightningFrom;"),
 ("won only above the target", "board/LevelRules.cpp",
  "out.won = static_cast<long long>(s.score) + s.reward >= s.target;", "out.won = static_cast<long long>(s.score) + s.reward > s.target;"),
 ("what is earned not owed to the display", "board/LevelRules.cpp",
  "    s.owed += s.score - before;", "    s.owed += 0 * (s.score - before);"),
 ("columnsClosed from the board's columns, not its lists", "board/BoardRules.cpp",
  "out.columnsClosed = board.listedColumns() > next;", "out.columnsClosed = board.NonEmptyColumns() > next;"),
 ("shuffle: swap-remove instead of take-one", "items/ItemRules.cpp",
  "        for (int j = at; j + 1 < left; ++j) work[static_cast<size_t>(j)] = work[static_cast<size_t>(j + 1)];",
  "        work[static_cast<size_t>(at)] = work[static_cast<size_t>(left - 1)];"),
 ("shuffle: board order not the shuffled order", "items/ItemRules.cpp",
  "    out.Reorder(order);\n", ""),
 ("a fall forgets the old row", "board/BoardRules.cpp",
  "            fell.originalRow = fell.row;\n", ""),
 ("moves forget the old row (the shuffle's)", "board/Board.h",
  "            b.originalRow = b.row;\n", ""),
 ("a slide forgets the old column", "board/Board.h",
  "            b.originalColumn = b.column;\n", ""),
 ("bomb: above before below", "items/ItemRules.cpp",
  "{{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}",
  "{{1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}}"),
 ("purple not doubled", "board/BoardRules.cpp",
  "int BlockPoints(int k, int color) { return (10 * k + 5) * (color == kPurple ? 2 : 1); }",
  "int BlockPoints(int k, int color) { return (10 * k + 5); }"),
 ("no move check after a switch", "board/LevelRules.cpp",
  "    if (!HasMove(out.state.board)) EndLevel(out);", "    if (move.kind != Move::Kind::SwitchColour && !HasMove(out.state.board)) EndLevel(out);"),
 ("validate lets a block float", "board/Board.cpp",
  "        if (r.row != height[r.column])", "        if (r.row < height[r.column])"),
 ("shuffle stops after one pass", "items/ItemRules.cpp",
  "        if ((out.hasMove = HasMove(out.board))) break;", "        out.hasMove = HasMove(out.board); break;"),
]


def run(cmd):
    return subprocess.run(cmd, shell=True, capture_output=True, text=True)


def failed_tests(out):
    return sorted(set(re.findall(r"\[  FAILED  \] (\w+\.\w+)", out)))


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    args = sys.argv[1:]
    build = args.pop(0) if args and not args[0].isdigit() else "build"
    only = set(args)
    program = os.path.join(build, "test_rules")
    survivors = 0
    for i, (name, path, old, new) in enumerate(MUTATIONS):
        if only and str(i) not in only:
            continue
        source = open(path).read()
        if source.count(old) != 1:
            print(f"[{i}] {name}: the text to mutate is not in {path} once")
            survivors += 1
            continue
        try:
            with open(path, "w") as f:
                f.write(source.replace(old, new))
            b = run(f"cmake --build {build} -j6 --target test_rules")
            if b.returncode != 0:
                print(f"[{i}] {name}: does not build\n{b.stdout[-1500:]}")
                continue
            r = run(f"timeout 60 {program}")
            caught = failed_tests(r.stdout)
            if r.returncode == 124:
                # A broken rule can make another loop for ever (a shuffle that never sees a
                # move): name it, and run the others without it.
                hung = re.findall(r"\[ RUN      \] (\S+)", r.stdout)[-1]
                caught = failed_tests(run(f"timeout 60 {program} --gtest_filter=-{hung}").stdout) + [f"(hangs: {hung})"]
            print(f"[{i}] {name}: " + ("caught by " + ", ".join(caught) if caught else "SURVIVES"))
            survivors += not caught
        finally:
            with open(path, "w") as f:
                f.write(source)
    run(f"cmake --build {build} -j6 --target test_rules")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
