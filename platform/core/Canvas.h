// The virtual canvas every screen is laid out on (720 x 1280, origin at the centre, y up) and
// how it sits, letterboxed, in a window or page of any size: the renderer draws into that
// rectangle and the backends map a finger or pointer back through it.
#pragma once
#include <algorithm>

#include "platform/core/Math.h"

namespace fw {

inline constexpr float kCanvasWidth = 720, kCanvasHeight = 1280;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // y from the bottom, as GL counts it
};

// The largest canvas-shaped rectangle centred in a framebuffer of fbw x fbh pixels.
inline PixelRect Letterbox(int fbw, int fbh) {
    const float scale = std::min(fbw / kCanvasWidth, fbh / kCanvasHeight);
    PixelRect r;
    r.w = std::max(1, static_cast<int>(kCanvasWidth * scale + 0.5f));
    r.h = std::max(1, static_cast<int>(kCanvasHeight * scale + 0.5f));
    r.x = (fbw - r.w) / 2;
    r.y = (fbh - r.h) / 2;
    return r;
}

// A framebuffer pixel (px from the left, py from the bottom) as a point of the canvas.
inline Vec3 CanvasPoint(double px, double py, int fbw, int fbh) {
    const PixelRect r = Letterbox(fbw, fbh);
    return {static_cast<float>((px - r.x) / r.w * kCanvasWidth - kCanvasWidth / 2),
            static_cast<float>((py - r.y) / r.h * kCanvasHeight - kCanvasHeight / 2), 0};
}

}  // namespace fw
