// The page's canvas: a WebGL 1 context for the GLES2 renderer, its buffer kept at the CSS
// size times devicePixelRatio, no finer than the art on a phone (BufferSize; re-laid on
// rotation and resize), and touch,
// mouse (presses and hovering) and keys through html5.h in canvas units. Touches are taken with the browser's
// defaults prevented, so no follow-up mouse event, scroll, zoom or long-press menu comes.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Keys.h"
#include "platform/core/Math.h"
#include "platform/gles2/Image.h"

namespace fw {

class WebCanvas {
public:
    // `selector` as html5.h takes it ("#canvas"). False with a message without WebGL.
    bool Open(const std::string& selector, std::string* error);
    // The buffer's size in pixels, after matching it to the page's layout.
    void FramebufferSize(int& w, int& h) const;
    // Matches the buffer to BufferSize of the canvas's CSS size; true when it changed.
    bool Fit();
    // The drawing buffer for a canvas of `cssW` x `cssH` CSS pixels: the CSS size times
    // devicePixelRatio, except that a ratio over 2 goes no higher than gives one buffer pixel per
    // unit of the letterboxed 720 x 1280 canvas (the atlas has at most one texel per unit; more
    // pixels are only fill). Ratios of 2 or less are kept. web/page.js sizes the buffer the same.
    static void BufferSize(double cssW, double cssH, double dpr, int& w, int& h);
    static constexpr double kBufferPixelsPerUnit = 1.0, kBufferFloorRatio = 2.0;

    // A picture the page decoded (web/page.js: lossless WebP, colours kept under transparent
    // pixels) goes to the GPU as it is, without a copy through memory: `out` gets its size and
    // a placeholder, and the renderer's upload of an image of that size and kind (`alphaOnly`:
    // its one-channel texture, taken from the picture's alpha) takes the picture instead.
    // False when the page has no such picture.
    // A picture in parts (the atlas) taken with `rowsLater` gets an empty texture of its size;
    // SendPageImageRows then lays into it the parts that cover rows [y0, y1) and are not in yet
    // (each upload costs the main thread, so a start sends what its first frame draws first).
    static bool TakePageImage(const std::string& name, bool alphaOnly, bool rowsLater, Image& out, std::string* error);
    static void SendPageImageRows(int y0, int y1);

    std::function<void(Vec3 canvasPoint)> onPress;    // finger or button down
    std::function<void(Vec3 canvasPoint)> onRelease;  // finger or button up
    // A game key pressed; true when the game takes it (the page's default is then prevented).
    std::function<bool(Key)> onKey;
    std::function<void(Vec3 canvasPoint)> onHover;    // a mouse moved over the canvas
    std::function<void()> onHoverEnd;                 // it left the canvas
    std::function<void()> onDamage;                   // resized: draw again

    // CSS pixels relative to the canvas into the 720 x 1280 canvas units.
    Vec3 ToCanvas(double cssX, double cssY) const;

    // For the html5.h callbacks.
    int touchId = -1;  // the finger being followed; others are ignored
    void Resized();

private:
    std::string selector_;
    int width_ = 0, height_ = 0;
};

}  // namespace fw
