// OpenGL ES 2 drawing of a DrawList in one draw call: one atlas texture for sprites and symbol
// glyphs, one distance-field texture for text, the 720 x 1280 canvas letterboxed into the
// framebuffer.
#pragma once
#include <string>

#include "platform/core/Canvas.h"
#include "platform/gles2/DrawList.h"
#include "platform/gles2/Image.h"

namespace fw {

class Renderer {
public:
    static constexpr float kCanvasWidth = fw::kCanvasWidth, kCanvasHeight = fw::kCanvasHeight;

    ~Renderer();
    // Needs a current GL context. The font image may be empty (no text drawn).
    bool Init(const Image& atlas, const Image& font, std::string* error);
    void Draw(const DrawList& list, int framebufferWidth, int framebufferHeight);
    // Reads back what was drawn last (before the buffers are swapped).
    Image ReadPixels(int framebufferWidth, int framebufferHeight) const;
    // The letterboxed canvas inside a framebuffer: origin, size in pixels.
    static void Viewport(int fbw, int fbh, int& x, int& y, int& w, int& h);
    int drawCalls() const { return drawCalls_; }

private:
    unsigned Compile(unsigned type, const char* src, std::string* error);
    unsigned Link(const char* fs, std::string* error);
    unsigned program_ = 0;
    unsigned atlasTex_ = 0, fontTex_ = 0;
    unsigned vbo_ = 0, ibo_ = 0;
    int drawCalls_ = 0;
};

}  // namespace fw
