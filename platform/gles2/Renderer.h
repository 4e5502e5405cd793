// OpenGL ES 2 (and WebGL 1) drawing of a DrawList: one atlas texture for sprites and symbol
// glyphs, one distance-field texture for text, the 720 x 1280 canvas letterboxed into the
// framebuffer. A frame that changes only a small part (a hint's pulse) repaints just that part,
// scissored: in the back buffer itself where the window keeps it between frames (it puts only
// the repainted part on screen), else in a copy of the frame kept in a texture, which then goes
// on screen whole.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Canvas.h"
#include "platform/gles2/DrawList.h"
#include "platform/gles2/Image.h"
#include "platform/gles2/Repaint.h"

namespace fw {

class Renderer {
public:
    static constexpr float kCanvasWidth = fw::kCanvasWidth, kCanvasHeight = fw::kCanvasHeight;

    ~Renderer();
    // Needs a current GL context. The font image may be empty (no text drawn).
    bool Init(const ImageView& atlas, const ImageView& font, std::string* error);
    // Fills rows [y0, y1) of the atlas texture from `atlas`, the whole picture. An atlas given to
    // Init without pixels (its size alone) leaves the texture unfilled, so a start can send the
    // rows its first frame draws and the rest after that frame is shown.
    void UploadAtlasRows(const ImageView& atlas, int y0, int y1);
    // Optional, before Init on the same context: hands the driver the programs to compile and
    // link without waiting for them (a browser's GPU process builds them meanwhile); Init then
    // only asks how it went.
    void StartPrograms();

    void Draw(const DrawList& list, int framebufferWidth, int framebufferHeight);
    // Whether `list` would show on screen any different from the frame drawn last: a vertex
    // moved `pixels` framebuffer pixels or more, a colour a step of two or more, a picture
    // changed, a quad came or went. A slow stretch of an endless loop's curve needs no frame.
    bool Shows(const DrawList& list, int framebufferWidth, int framebufferHeight, float pixels) const {
        return Strays(list, framebufferWidth, framebufferHeight) >= pixels;
    }
    // How far, in framebuffer pixels, the furthest vertex of `list` is from where it was drawn
    // last; infinite when it differs otherwise (colour, picture, quads, size).
    float Strays(const DrawList& list, int framebufferWidth, int framebufferHeight) const;
    // The next Draw repaints everything (the kept copy may be stale, e.g. after a context loss).
    void Invalidate() {
        frameValid_ = false;
        layerValid_ = false;
    }
    // Whether drawing `list` would change the frame the last Draw left (always, when none is kept).
    bool Differs(const DrawList& list) const;
    // Reads back what was drawn last (before the buffers are swapped).
    Image ReadPixels(int framebufferWidth, int framebufferHeight) const;
    // The letterboxed canvas inside a framebuffer: origin, size in pixels.
    static void Viewport(int fbw, int fbh, int& x, int& y, int& w, int& h);
    int drawCalls() const { return drawCalls_; }

    // What the last Draw repainted of the canvas, in its pixels (x, y from the bottom left): the
    // bounding box, and the rectangles themselves.
    using PixelRect = fw::PixelRect;
    const PixelRect& lastRepaint() const { return lastRepaint_; }
    const std::vector<PixelRect>& repaints() const { return repaints_; }
    // The most rectangles a frame repaints apart; more are joined.
    static constexpr size_t kMostRepaints = 16;
    // What the last Draw changed of the framebuffer (x, y from its bottom left): what has to go
    // on screen when the back buffer is kept: the bounding box, and the parts it goes out in
    // (the repainted rectangles, joined where a part of its own would not pay: presentJoin).
    const PixelRect& screenChange() const { return screenChange_; }
    const std::vector<PixelRect>& screenChanges() const { return screenChanges_; }
    // Rectangles go on screen apart only where that spares more than this many pixels a part:
    // each part is a call and two round trips to the X server, which under Xvfb cost more than
    // putting a good part of a 450 x 800 window's pixels (bench/fill.sh compares). A star by the
    // score and a block at the bottom of a large window still go apart.
    static constexpr long kPresentJoin = 131072;
    long presentJoin = kPresentJoin;
    // False draws every frame whole, straight to the framebuffer (also where no copy can be made).
    bool keepCopy = true;
    // The back buffer keeps its pixels from one Draw to the next (the window presents parts of
    // it instead of swapping): repaint there, no copy needed.
    bool backBufferKept = false;
    // What the letterbox bars show beside (or above) the canvas: this atlas picture stretched
    // to cover the whole framebuffer, darkened by `surroundTint`, so a window of another shape
    // than the canvas keeps the game's backdrop around it. Null: a plain dark colour.
    const AtlasRect* surround = nullptr;
    Color surroundTint{0.45f, 0.45f, 0.5f, 1};
    // The still start of the picture (the sky and the board's panel behind the blocks), once it
    // has stayed the same for a while, is drawn once into a texture the canvas's size and copied
    // from there: one plain copy a pixel instead of every picture blended over the last. Not on
    // the page, whose GPU fills fast.
    bool stillLayer = true;
    // How many drawn frames the start of the picture must stay the same before it goes in the layer.
    static constexpr size_t kStillFrames = 60;
    // The layer is made, and used, only where a repaint would draw at least this many of its quads
    // (the cover and a picture blended over it; a layer of the sky alone saves nothing), and its
    // texture goes after this many drawn frames in a row that did not use it. It is a cache: made
    // or not, the pixels are the same.
    static constexpr size_t kLayerPays = 2;
    static constexpr size_t kLayerUnusedFrames = kStillFrames;
    // The layer's texture goes (for a screen where nothing has been drawn for a while), to be made
    // again once a repaint needs it; nothing to do where there is none.
    void DropLayer();

private:
    struct Program {
        unsigned id = 0;
        int scale = -1, camera = -1, texture = -1, smooth = -1;
        unsigned vertex = 0, fragment = 0;  // until Finish
    };
    bool Build(Program& p, const char* vs, const char* fs, std::string* error);
    static void Start(Program& p, const char* vs, const char* fs);
    static bool Finish(Program& p, std::string* error);
    bool EnsureCopy(int w, int h);
    // The rectangles of the canvas (vw x vh pixels) to repaint to turn the kept frame into `list`.
    void Damaged(const DrawList& list, int vw, int vh);
    // Each of repaints_ into the bound framebuffer, whose canvas starts at (ox, oy).
    void Repaint(const DrawList& list, int ox, int oy, int vw, int vh);
    void Remember(const DrawList& list);
    void DropCopy();
    void DrawList_(const DrawList& list, int vw, bool clear = true);
    // Which quads the next repaint draws: from the opaque cover of the canvas on, the still layer
    // (remade if it no longer matches and a long enough start has stayed the same) standing in
    // for the quads it holds.
    void PrepareLayer(const DrawList& list, int vw, int vh);
    bool MakeLayer(const DrawList& list, size_t first, size_t end, int vw, int vh);
    // How many of quads first .. end - 1 reach into this frame's repaints.
    size_t UnderRepaints(const DrawList& list, size_t first, size_t end, int vw, int vh) const;
    void DrawLayer();
    // The list into the canvas (vw x vh pixels) scissored to `r`: only the quads that reach it.
    void DrawPart(const DrawList& list, const PixelRect& r, int vw, int vh);
    void DrawQuads(uint32_t firstQuad, uint32_t quads, bool text);
    // Clears the framebuffer outside the canvas (vx, vy, vw, vh) and puts the surround there.
    void DrawBars(int fbw, int fbh, int vx, int vy, int vw, int vh);

    Program sprite_, text_, copy_;
    unsigned atlasTex_ = 0, fontTex_ = 0;
    unsigned vbo_ = 0, ibo_ = 0, copyVbo_ = 0, surroundVbo_ = 0;
    unsigned fbo_ = 0, frameTex_ = 0;
    int frameW_ = 0, frameH_ = 0, keptW_ = 0, keptH_ = 0, drawnW_ = 0, drawnH_ = 0;
    bool frameValid_ = false, copyFailed_ = false;
    DrawList previous_, part_;
    PixelRect lastRepaint_, screenChange_;
    std::vector<PixelRect> repaints_, screenChanges_;
    Changes changes_;
    // The still layer: the quads layerFirst_ on, as layerQuads_ holds them, drawn in layerTex_.
    unsigned layerFbo_ = 0, layerTex_ = 0;
    int layerW_ = 0, layerH_ = 0;
    size_t layerFirst_ = 0;
    std::vector<Vertex> layerQuads_;
    Vec3 layerCamera_;
    bool layerValid_ = false, layerFailed_ = false;
    size_t layerUnused_ = 0;  // drawn frames in a row that did not use the layer
    // The leading quads alike between each of the last drawn frames and the one before.
    StillStart still_{kStillFrames};
    // What the repaint draws: quads from drawFrom_ on, over the layer or not, with a clear first or not.
    size_t drawFrom_ = 0;
    bool drawLayer_ = false, drawClear_ = true;
    int drawCalls_ = 0;
};

}  // namespace fw
