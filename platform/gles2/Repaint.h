// Which parts of the canvas a frame repaints: a few rectangles around what changed since the
// frame kept, instead of one box around all of it, so a star flying to the score and a block
// falling on the board do not repaint everything between them. Pure CPU work (no GL).
#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/Canvas.h"
#include "platform/gles2/DrawList.h"

namespace fw {

// The bounds (canvas units) of every quad that shows differently in `after` than in `before`:
// the quads that went, in their old places, and those that came, in their new ones. A quad
// found in both lists, in the same order relative to the other such quads, leaves every pixel
// no changed quad reaches as it was. `everything` when the lists cannot be compared (another
// camera offset).
struct Changes {
    bool everything = false;
    std::vector<CanvasRect> areas;
    size_t same = 0;  // the leading quads alike in both lists
};
void ChangedAreas(const DrawList& before, const DrawList& after, Changes& out);

// `areas` as at most `most` pixel rectangles of a canvas `vw` x `vh` pixels wide (x, y from the
// bottom left), each widened to whole pixels and one more; rectangles that overlap or touch are
// joined, and while there are too many, the two whose join adds the fewest pixels are. Empty when
// nothing changed.
std::vector<PixelRect> RepaintRects(const std::vector<CanvasRect>& areas, const Vec3& camera, int vw, int vh, size_t most);

// `rects` joined for putting on screen, where each part is a call of its own: the two whose
// join adds the fewest pixels are joined while that is no more than `slack` pixels.
std::vector<PixelRect> JoinForPresent(std::vector<PixelRect> rects, long slack);

// The bounding box of `rects` (empty: w = h = 0).
PixelRect Bounds(const std::vector<PixelRect>& rects);

// Whether a quad of `list` paints the whole canvas with an opaque picture (upright, at full
// alpha: the sky behind a screen); `at` is the last such quad, as none before it shows.
bool FindCover(const DrawList& list, size_t& at);

// How many leading quads of the picture have stayed the same over the last `frames` drawn frames.
class StillStart {
public:
    explicit StillStart(size_t frames) : heads_(frames, 0) {}
    // `same`: the leading quads alike in this frame and the one drawn before (0 when not compared).
    size_t Next(size_t same);

private:
    std::vector<size_t> heads_;
    size_t at_ = 0;
};

// The quads first .. end - 1 of `list` that reach into `area` (the vertices' units), in their
// order and batched alike.
void Reaching(const DrawList& list, size_t first, size_t end, const CanvasRect& area, DrawList& out);

}  // namespace fw
