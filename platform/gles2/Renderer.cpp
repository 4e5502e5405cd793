/*
 * Draws a list of textured quads into a letterboxed canvas through GLES2, repainting just the
 * parts that differ from the list drawn before. Draw fits the canvas, then either repaints a kept
 * back buffer, or repaints a texture and copies it to the screen, or draws the list whole. For the
 * two kept ways Damaged turns the differences into rectangles, PrepareLayer picks the first quad
 * worth drawing, Repaint draws each rectangle under a scissor, and Remember stores the list for
 * the next comparison. frameValid_ ties these together: while it is false, the whole canvas is
 * painted. The GL context has to be current for every call that reaches GL, the destructor
 * included.
 */
#include "platform/gles2/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace fw {

namespace {

// Separate programs for sprites and text: a software rasteriser runs both sides of a branch
// for every pixel, so one program for both would pay for the distance field everywhere.
const char* kSpriteVertex = R"(
attribute vec2 aPos;
attribute vec2 aUV;
attribute vec4 aColor;
uniform vec2 uScale;
uniform vec2 uCamera;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4((aPos - uCamera) * uScale, 0.0, 1.0);
})";

// Colour and alpha are multiplied separately and not premultiplied, which is what the GL_SRC_ALPHA
// blend in DrawList_ expects.
const char* kSpriteFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUV) * vColor;
})";

// Text quads carry u from 2 on (the draw list's mark for the font texture).
const char* kTextVertex = R"(
attribute vec2 aPos;
attribute vec2 aUV;
attribute vec4 aColor;
attribute vec4 aOutline;
uniform vec2 uScale;
uniform vec2 uCamera;
varying vec2 vUV;
varying vec4 vColor;
varying vec4 vOutline;
void main() {
    vUV = aUV;
    vColor = aColor;
    vOutline = aOutline;
    gl_Position = vec4((aPos - uCamera) * uScale, 0.0, 1.0);
})";

// The font's alpha is a distance: the glyph's edge lies at 0.5 and the outline's at 0.36, each
// softened by uSmooth. With uSmooth 0.05 and d 0.43, fill is 0 and outer is the outline's full
// alpha, so the pixel takes the outline colour. Taking 2 from u removes the mark before the
// lookup.
const char* kTextFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform float uSmooth;
varying vec2 vUV;
varying vec4 vColor;
varying vec4 vOutline;
void main() {
    float d = texture2D(uTexture, vUV - vec2(2.0, 0.0)).a;
    float fill = smoothstep(0.5 - uSmooth, 0.5 + uSmooth, d);
    float outer = smoothstep(0.36 - uSmooth, 0.36 + uSmooth, d) * vOutline.a;
    gl_FragColor = vec4(mix(vOutline.rgb, vColor.rgb, fill), max(fill * vColor.a, outer));
})";

// The kept frame onto the screen, texel for pixel.
const char* kCopyVertex = R"(
attribute vec2 aPos;
varying vec2 vUV;
void main() {
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
})";

const char* kCopyFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUV;
void main() {
    gl_FragColor = texture2D(uTexture, vUV);
})";

// Shared by DrawList_ and DrawBars, so that cleared canvas and bare bars have the same colour.
constexpr float kClear[3] = {0.02f, 0.01f, 0.05f};
// GLES2 guarantees only 16-bit indices: quads go out in runs of at most this many.
constexpr uint32_t kQuadsPerRun = 16384;

// Null pixels reserve a texture of the given size with undefined contents, to be filled later
// through UploadAtlasRows. The new texture stays bound.
unsigned Upload(const ImageView& img, bool alphaOnly) {
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows are packed tight. With GL's default alignment of 4, a one-byte-a-pixel row 510 wide
    // would be read as 512 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum fmt = alphaOnly ? GL_ALPHA : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, fmt, img.width, img.height, 0, fmt, GL_UNSIGNED_BYTE,
                 img.pixels);
    // The default minifying filter wants mipmaps, and none are made here; without this line the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES2 samples a texture whose sides are not powers of two only when it is clamped both ways.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

// A texture of w x h pixels to draw into, and its framebuffer; false (none made) where the driver
// cannot draw into one.
bool MakeTarget(unsigned& tex, unsigned& fbo, int w, int h) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Nearest suits a texture that is later shown texel for pixel; no neighbours are mixed in.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The default framebuffer is bound again whether or not this worked, so a caller that wants
    // the target binds it itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
        // Zero means "none" to the callers, which test these names before reuse or deletion.
        fbo = tex = 0;
    }
    return ok;
}

}  // namespace

// Sends off the compiling and linking without asking how either went, so the caller need not wait
// for the driver here. Finish must follow before the program is used.
void Renderer::Start(Program& p, const char* vs, const char* fs) {
    auto shader = [](unsigned type, const char* src) {
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    p.vertex = shader(GL_VERTEX_SHADER, vs);
    p.fragment = shader(GL_FRAGMENT_SHADER, fs);
    p.id = glCreateProgram();
    glAttachShader(p.id, p.vertex);
    glAttachShader(p.id, p.fragment);
    // Slots have to be bound before linking to take effect. All programs share these numbers,
    // which lets DrawQuads set its pointers without asking which program is current; a name that a
    // shader lacks does no harm.
    glBindAttribLocation(p.id, 0, "aPos");
    glBindAttribLocation(p.id, 1, "aUV");
    glBindAttribLocation(p.id, 2, "aColor");
    glBindAttribLocation(p.id, 3, "aOutline");
    glLinkProgram(p.id);
}

// Second half of Start: waits for the link, then looks up the uniforms and sets those that stay
// constant. On failure the program is deleted and its id is 0. A null `error` skips the search for
// the reason.
bool Renderer::Finish(Program& p, std::string* error) {
    // One question while all goes well (each waits for the driver, in a browser a round trip to
    // its GPU process): a program that links had its shaders compile. Only a failure asks why.
    GLint linked = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
    if (!linked && error) {
        *error = "shader program does not link";
        // The first shader that did not compile supplies the message. If both compiled, the
        // general link message above stands.
        for (GLuint s : {p.vertex, p.fragment}) {
            GLint compiled = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
            if (compiled) continue;
            char log[1024] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            *error = std::string("shader: ") + log;
            break;
        }
    }
    // A shader still attached is merely marked here and goes when its program is deleted, so this
    // is right for a linked program too.
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    p.vertex = p.fragment = 0;
    if (!linked) {
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    // A uniform the program does not have gives -1, as uScale does for the copy program.
    p.scale = glGetUniformLocation(p.id, "uScale");
    p.camera = glGetUniformLocation(p.id, "uCamera");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    p.smooth = glGetUniformLocation(p.id, "uSmooth");
    glUseProgram(p.id);
    glUniform1i(p.texture, 0);
    // Uniform values stay with the program, so once is enough. Positions are centred on the
    // camera: half a canvas width to its right becomes 1, the right edge of clip space.
    if (p.scale >= 0) glUniform2f(p.scale, 2.f / kCanvasWidth, 2.f / kCanvasHeight);
    return true;
}

// Start and Finish in one go, for the copy program, which is built in the middle of a frame and so
// has to be waited for.
bool Renderer::Build(Program& p, const char* vs, const char* fs, std::string* error) {
    Start(p, vs, fs);
    return Finish(p, error);
}

// May be called ahead of Init, to let the driver compile while other loading goes on. Init calls
// it again, and the ids already set make that second call do nothing.
void Renderer::StartPrograms() {
    if (sprite_.id || text_.id) return;
    Start(sprite_, kSpriteVertex, kSpriteFragment);
    Start(text_, kTextVertex, kTextFragment);
    glFlush();  // sent on now rather than with the first question
}

bool Renderer::Init(const ImageView& atlas, const ImageView& font, std::string* error) {
    // The copy program is built when a kept frame first needs it.
    StartPrograms();
    const bool built = Finish(sprite_, error);
    // The text program is finished even when the sprite program failed, so that its shaders are
    // released; `error` is then withheld to keep the first message.
    if (!Finish(text_, built ? error : nullptr) || !built) return false;
    atlasTex_ = Upload(atlas, false);
    // Without font pixels fontTex_ stays 0, and DrawList_ passes over text batches.
    if (font.pixels) fontTex_ = Upload(font, true);
    glGenBuffers(1, &vbo_);
    // The indices of every quad are the same pattern: made once.
    std::vector<uint16_t> idx(static_cast<size_t>(kQuadsPerRun) * 6);
    // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 1 gets 4, 5, 6, 4, 6, 7.
    const uint32_t corner[6] = {0, 1, 2, 0, 2, 3};
    // The last quad, 16383, ends at index 16383 * 4 + 3 = 65535, the largest that 16 bits hold. A
    // larger kQuadsPerRun would wrap round to the first vertices.
    for (uint32_t q = 0; q < kQuadsPerRun; ++q)
        for (uint32_t i = 0; i < 6; ++i) idx[q * 6 + i] = static_cast<uint16_t>(q * 4 + corner[i]);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    // Clip-space corners in triangle-strip order, for both the kept frame and the layer;
    // kCopyVertex derives the texture coordinates from them.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &copyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, copyVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    return true;
}

// A name of 0 was not created or has been dropped already, and is skipped.
Renderer::~Renderer() {
    DropCopy();
    DropLayer();
    for (unsigned b : {vbo_, ibo_, copyVbo_, surroundVbo_})
        if (b) glDeleteBuffers(1, &b);
    if (atlasTex_) glDeleteTextures(1, &atlasTex_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    for (const Program* p : {&sprite_, &text_, &copy_})
        if (p->id) glDeleteProgram(p->id);
}

void Renderer::Viewport(int fbw, int fbh, int& x, int& y, int& w, int& h) {
    const PixelRect r = Letterbox(fbw, fbh);
    x = r.x;
    y = r.y;
    w = r.w;
    h = r.h;
}

// Clearing frameValid_ along with the texture makes the next frame a whole repaint, since the
// pixels that previous_ describes are gone.
void Renderer::DropCopy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (frameTex_) glDeleteTextures(1, &frameTex_);
    fbo_ = frameTex_ = 0;
    frameW_ = frameH_ = 0;
    frameValid_ = false;
}

// Keeps the texture while the canvas size holds. A new size starts with an empty one, and DropCopy
// sees to it that it is painted whole. Once copyFailed_ is set, Draw does not ask again.
bool Renderer::EnsureCopy(int w, int h) {
    if (fbo_ && frameW_ == w && frameH_ == h) return true;
    if (!copy_.id && !Build(copy_, kCopyVertex, kCopyFragment, nullptr)) {
        copyFailed_ = true;
        return false;
    }
    DropCopy();
    if (!MakeTarget(frameTex_, fbo_, w, h)) {
        DropCopy();
        copyFailed_ = true;  // drawn whole from now on
        return false;
    }
    frameW_ = w;
    frameH_ = h;
    return true;
}

// Replaces rows y0 to y1 - 1, cut to the atlas; an empty range or a picture that is not
// four-channel is ignored. The kept frame and the layer are not repainted by this.
void Renderer::UploadAtlasRows(const ImageView& atlas, int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, atlas.height);
    if (!atlasTex_ || y0 >= y1 || atlas.channels != 4 || !atlas.pixels) return;
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, atlas.width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                    atlas.pixels + static_cast<size_t>(y0) * static_cast<size_t>(atlas.width) * 4);
}

// Expects the vertex buffer and ibo_ to be bound already. Each run uses the indices from 0 again,
// so the attribute pointers move instead: 20000 quads go as 16384 and then 3616, the second run
// starting at vertex 65536.
void Renderer::DrawQuads(uint32_t firstQuad, uint32_t quads, bool text) {
    while (quads > 0) {
        const uint32_t n = std::min(quads, kQuadsPerRun);
        const auto at = [&](size_t field) {
            return reinterpret_cast<void*>(static_cast<size_t>(firstQuad) * 4 * sizeof(Vertex) + field);
        };
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
        // Normalised: bytes 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
        if (text) glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, or_)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
        firstQuad += n;
        quads -= n;
    }
}

// The list into the bound framebuffer, whose viewport is the canvas `vw` pixels wide.
void Renderer::DrawList_(const DrawList& list, int vw, bool clear) {
    // Comes before the test for an empty list, so that an empty list still wipes what was there. A
    // scissor in force limits the clear as well, which keeps a partial repaint inside its
    // rectangle.
    if (clear) {
        glClearColor(kClear[0], kClear[1], kClear[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (list.batches.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex)), list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glActiveTexture(GL_TEXTURE0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Program* current = nullptr;
    // Matches neither 0 nor 1, so the first batch drawn sets blending explicitly, whatever state
    // earlier drawing left.
    int blend = -1;
    for (const Batch& b : list.batches) {
        const bool text = b.kind == BatchKind::Text;
        if (text && !fontTex_) continue;
        const Program* p = text ? &text_ : &sprite_;
        if (p != current) {
            current = p;
            glUseProgram(p->id);
            // Each program has its own copy of the uniform, so the camera is set again at every
            // switch.
            glUniform2f(p->camera, list.camera.x, list.camera.y);
            if (text) {
                // The softened edge narrows as the canvas gets more pixels: 0.09 at 720 wide,
                // 0.045 at 1440. The limits take over below about 259 pixels and above 3240.
                glUniform1f(p->smooth, std::clamp(0.09f * 720.f / static_cast<float>(vw), 0.02f, 0.25f));
                glEnableVertexAttribArray(3);
            } else {
                // DrawQuads sets no pointer in slot 3 for sprites; left on, the array would keep
                // an old offset.
                glDisableVertexAttribArray(3);
            }
            glBindTexture(GL_TEXTURE_2D, text ? fontTex_ : atlasTex_);
        }
        const int wantBlend = b.kind != BatchKind::Opaque;
        if (wantBlend != blend) {
            blend = wantBlend;
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        // Batches count indices, six to a quad: first 12 and count 18 mean quads 2 to 4.
        DrawQuads(b.first / 6, b.count / 6, text);
    }
    glDisableVertexAttribArray(3);
}

// Clears the whole framebuffer, canvas included, and so has to run before the canvas is drawn. The
// scissor goes off first because glClear obeys it.
void Renderer::DrawBars(int fbw, int fbh, int vx, int vy, int vw, int vh) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbw, fbh);
    glClearColor(kClear[0], kClear[1], kClear[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!surround || (vw == fbw && vh == fbh)) return;
    // The picture covers the framebuffer, cut to its shape about the centre (as a phone's
    // wallpaper is): one quad over the canvas's units, which the whole viewport maps to.
    const float picture = kCanvasWidth / kCanvasHeight, frame = static_cast<float>(fbw) / static_cast<float>(fbh);
    float u0 = surround->u0, u1 = surround->u1, v0 = surround->v0, v1 = surround->v1;
    if (frame > picture) {  // wider: the picture's height is cut
        // For a canvas shape of 0.5 in a frame of 2, keep is 0.25, and v from 0 to 1 shrinks to
        // 0.375 to 0.625.
        const float keep = picture / frame, mid = (v0 + v1) / 2, half = (v1 - v0) * keep / 2;
        v0 = mid - half;
        v1 = mid + half;
    } else {
        const float keep = frame / picture, mid = (u0 + u1) / 2, half = (u1 - u0) * keep / 2;
        u0 = mid - half;
        u1 = mid + half;
    }
    // Adding a half rounds to the nearest byte: 0.5 gives 128.
    const auto c = [](float x) { return static_cast<uint8_t>(std::clamp(x, 0.f, 1.f) * 255.f + 0.5f); };
    const uint8_t r = c(surroundTint.r), g = c(surroundTint.g), b = c(surroundTint.b);
    const float hw = kCanvasWidth / 2, hh = kCanvasHeight / 2;
    // Picture rows run top first while canvas y runs up, so the lower corners take v1.
    const Vertex quad[4] = {{-hw, -hh, u0, v1, r, g, b, 255, 0, 0, 0, 0},
                            {hw, -hh, u1, v1, r, g, b, 255, 0, 0, 0, 0},
                            {hw, hh, u1, v0, r, g, b, 255, 0, 0, 0, 0},
                            {-hw, hh, u0, v0, r, g, b, 255, 0, 0, 0, 0}};
    if (!surroundVbo_) glGenBuffers(1, &surroundVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, surroundVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glDisableVertexAttribArray(3);
    glUseProgram(sprite_.id);
    // The quad is centred on the origin, not on the list's camera. DrawList_ sets its own camera
    // again when it takes up this program.
    glUniform2f(sprite_.camera, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glDisable(GL_BLEND);
    // Only the bars: the canvas is drawn over the rest anyway.
    glEnable(GL_SCISSOR_TEST);
    // Left and right bars, then those below and above. In a frame 1000 wide with the canvas 600
    // wide at 200, the side bars cover 0 to 200 and 800 to 1000.
    const int bars[2][4] = {{0, 0, vx, fbh}, {vx + vw, 0, fbw - vx - vw, fbh}};
    const int rows[2][4] = {{0, 0, fbw, vy}, {0, vy + vh, fbw, fbh - vy - vh}};
    for (const auto& rect : vw < fbw ? bars : rows) {
        // A side can have no bar at all.
        if (rect[2] <= 0 || rect[3] <= 0) continue;
        glScissor(rect[0], rect[1], rect[2], rect[3]);
        DrawQuads(0, 1, false);
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace {

// A repaint rectangle of a vw x vh canvas back in canvas units, a pixel wider: a quad that touches
// no pixel of it changes none.
CanvasRect InCanvasUnits(const PixelRect& r, const Vec3& camera, int vw, int vh) {
    // Canvas units per pixel. Pixel 0 lies at the canvas's left or bottom edge, half a canvas from
    // the camera.
    const float ux = kCanvasWidth / static_cast<float>(vw), uy = kCanvasHeight / static_cast<float>(vh);
    return {(r.x - 1) * ux - kCanvasWidth / 2 + camera.x, (r.y - 1) * uy - kCanvasHeight / 2 + camera.y,
            (r.x + r.w + 1) * ux - kCanvasWidth / 2 + camera.x, (r.y + r.h + 1) * uy - kCanvasHeight / 2 + camera.y};
}

}  // namespace

void Renderer::DrawPart(const DrawList& list, const PixelRect& r, int vw, int vh) {
    // For a whole repaint the area reaches a full canvas each way from the camera, twice as far as
    // can be seen, so no visible quad is left out by rounding.
    CanvasRect area{-kCanvasWidth, -kCanvasHeight, kCanvasWidth, kCanvasHeight};  // beyond the canvas
    area.x0 += list.camera.x;
    area.x1 += list.camera.x;
    area.y0 += list.camera.y;
    area.y1 += list.camera.y;
    if (r.x != 0 || r.y != 0 || r.w != vw || r.h != vh) area = InCanvasUnits(r, list.camera, vw, vh);
    // Gathers into part_ the quads from drawFrom_ on that reach the area. PrepareLayer must have
    // set drawFrom_, drawLayer_ and drawClear_ for this frame.
    Reaching(list, drawFrom_, list.quads(), area, part_);
    // The layer stands in for the quads before drawFrom_, so it goes underneath. The caller's
    // scissor confines both.
    if (drawLayer_) DrawLayer();
    DrawList_(part_, vw, drawClear_);
}

void Renderer::DropLayer() {
    if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
    if (layerTex_) glDeleteTextures(1, &layerTex_);
    layerFbo_ = layerTex_ = 0;
    layerW_ = layerH_ = 0;
    layerValid_ = false;
    layerUnused_ = 0;
    layerQuads_ = {};
}

// Draws quads first .. end - 1 of `list` into the layer's texture, made vw x vh if it is not.
bool Renderer::MakeLayer(const DrawList& list, size_t first, size_t end, int vw, int vh) {
    // Cleared first, so that an early return cannot leave an old layer passing for the new one.
    layerValid_ = false;
    // DrawLayer needs the copy program, so it is secured before memory is spent on the texture.
    if (!copy_.id && !Build(copy_, kCopyVertex, kCopyFragment, nullptr)) return false;
    if (!layerFbo_ || layerW_ != vw || layerH_ != vh) {
        DropLayer();
        if (!MakeTarget(layerTex_, layerFbo_, vw, vh)) return false;
        layerW_ = vw;
        layerH_ = vh;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glViewport(0, 0, vw, vh);
    // The layer must be filled from edge to edge; a scissor left on would leave parts of it
    // unpainted.
    glDisable(GL_SCISSOR_TEST);
    const CanvasRect all{list.camera.x - kCanvasWidth, list.camera.y - kCanvasHeight, list.camera.x + kCanvasWidth,
                         list.camera.y + kCanvasHeight};
    Reaching(list, first, end, all, part_);
    DrawList_(part_, vw);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Four vertices to a quad: quads 5 to 7 are vertices 20 to 31. PrepareLayer compares this copy
    // with later lists to tell whether the layer still holds.
    layerQuads_.assign(list.vertices.begin() + static_cast<std::ptrdiff_t>(4 * first),
                       list.vertices.begin() + static_cast<std::ptrdiff_t>(4 * end));
    layerFirst_ = first;
    layerCamera_ = list.camera;
    layerValid_ = true;
    return true;
}

// The layer over the whole viewport, texel for pixel, unblended (it is opaque all over).
void Renderer::DrawLayer() {
    glDisable(GL_BLEND);
    glUseProgram(copy_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerTex_);
    glBindBuffer(GL_ARRAY_BUFFER, copyVbo_);
    glEnableVertexAttribArray(0);
    // The other slots may still point into a vertex buffer meant for quads; this draw reads
    // positions alone.
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDisableVertexAttribArray(3);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls_;
}

// Counts the quads from first to end - 1 that reach at least one repaint rectangle, touching edges
// included. This is the drawing a layer would save.
size_t Renderer::UnderRepaints(const DrawList& list, size_t first, size_t end, int vw, int vh) const {
    // As DrawPart reaches them.
    std::vector<CanvasRect> areas;
    areas.reserve(repaints_.size());
    for (const PixelRect& r : repaints_) areas.push_back(InCanvasUnits(r, list.camera, vw, vh));
    size_t n = 0;
    end = std::min(end, list.quads());
    for (size_t q = first; q < end; ++q) {
        const CanvasRect b = QuadBounds(list.vertices.data() + 4 * q);
        for (const CanvasRect& a : areas)
            if (b.x1 >= a.x0 && b.x0 <= a.x1 && b.y1 >= a.y0 && b.y0 <= a.y1) {
                // A quad counts once, however many rectangles it reaches.
                ++n;
                break;
            }
    }
    return n;
}

// Decides where this frame's drawing starts and whether the layer goes under it. Damaged has to
// run first, for repaints_ and changes_. The run of still quads is updated ahead of the early
// returns, so that it follows every frame that comes here.
void Renderer::PrepareLayer(const DrawList& list, int vw, int vh) {
    // How far the start of the picture has stayed the same over the last drawn frames.
    const size_t still = still_.Next(frameValid_ && !changes_.everything ? changes_.same : 0);

    // The fallback: everything from the first quad, over a clear. The returns below leave this, or
    // the start at the cover, in force.
    drawFrom_ = 0;
    drawLayer_ = false;
    drawClear_ = true;
    size_t cover = 0;
    if (!FindCover(list, cover)) return;
    drawFrom_ = cover;  // nothing under it shows, and it paints every pixel
    drawClear_ = false;
#ifdef __EMSCRIPTEN__
    // A phone's GPU fills fast; a texture the canvas's size would only take its memory.
    return;
#endif
    if (!stillLayer || layerFailed_) return;
    const size_t n = list.quads();
    const size_t held = layerQuads_.size() / 4;
    // The layer fits if it was made at this size and camera from exactly these quads, byte for
    // byte. Testing cover + held against n first keeps the comparison from running past the list's
    // end.
    const bool fits = layerValid_ && layerW_ == vw && layerH_ == vh && layerFirst_ == cover && cover + held <= n &&
                      layerCamera_.x == list.camera.x && layerCamera_.y == list.camera.y &&
                      std::equal(layerQuads_.begin(), layerQuads_.end(), list.vertices.begin() + static_cast<std::ptrdiff_t>(4 * cover),
                                 [](const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    if (!fits) layerValid_ = false;
    // A layer pays where this repaint would draw the cover and at least one picture blended over
    // it from what the layer holds (or would hold): not where only the sky is under what moves.
    const bool use = fits ? UnderRepaints(list, cover, cover + held, vw, vh) >= kLayerPays
                          : still >= cover + kLayerPays && still <= n && UnderRepaints(list, cover, still, vw, vh) >= kLayerPays;
    if (!use) {
        // Kept for a while when unused, as making it again costs a texture and a drawing; after
        // kLayerUnusedFrames such frames in a row it goes.
        if (layerTex_ && ++layerUnused_ >= kLayerUnusedFrames) DropLayer();  // its memory, while it saves nothing
        return;
    }
    layerUnused_ = 0;
    // With the cover at quad 10 and 50 quads still, the layer takes quads 10 to 49 and drawing
    // resumes at 50. On failure drawFrom_ is still the cover, so the frame comes out complete
    // without it.
    if (!fits && !MakeLayer(list, cover, still, vw, vh)) {
        layerFailed_ = true;  // drawn as before from now on
        return;
    }
    drawLayer_ = true;
    drawFrom_ = layerFirst_ + layerQuads_.size() / 4;
}

// Fills repaints_ with canvas pixel rectangles, or one for the whole canvas. With no valid frame
// changes_ is not refreshed, which is why PrepareLayer tests frameValid_ before reading it.
void Renderer::Damaged(const DrawList& list, int vw, int vh) {
    repaints_.clear();
    if (frameValid_) ChangedAreas(previous_, list, changes_);
    if (!frameValid_ || changes_.everything) repaints_.push_back({0, 0, vw, vh});
    else repaints_ = RepaintRects(changes_.areas, list.camera, vw, vh, kMostRepaints);
    lastRepaint_ = Bounds(repaints_);
}

void Renderer::Repaint(const DrawList& list, int ox, int oy, int vw, int vh) {
    if (repaints_.empty()) return;
    // The viewport stays the whole canvas and the scissor alone narrows the drawing, so a quad
    // lands on the same pixels as in a full repaint.
    glViewport(ox, oy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : repaints_) {
        // Rectangles count from the canvas's corner: one at x 30 on a canvas at 200 is cut at 230.
        // In the kept texture the offset is 0.
        glScissor(ox + r.x, oy + r.y, r.w, r.h);
        DrawPart(list, r, vw, vh);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Asks whether drawing this list would change the canvas, without touching any state. With no
// valid frame the answer is yes.
bool Renderer::Differs(const DrawList& list) const {
    if (!frameValid_) return true;
    const Damage damage = Compare(previous_, list);
    return damage.everything || !damage.area.Empty();
}

// How far the list has moved from the drawn one, in screen pixels; infinity where there is no
// valid frame, the size has changed, the two cannot be compared, or colours differ by 2 or more.
float Renderer::Strays(const DrawList& list, int fbw, int fbh) const {
    constexpr float kFar = std::numeric_limits<float>::infinity();
    if (!frameValid_ || fbw != drawnW_ || fbh != drawnH_) return kFar;
    const Drift d = Measure(previous_, list);
    if (!d.comparable || d.colour >= 2) return kFar;
    // Canvas units to pixels: a move of 0.5 is one pixel where the viewport has two pixels to a
    // unit.
    return d.move * static_cast<float>(Letterbox(fbw, fbh).w) / kCanvasWidth;
}

// Belongs after the repaint: from here on previous_ stands for the pixels that are kept.
void Renderer::Remember(const DrawList& list) {
    previous_.vertices = list.vertices;
    previous_.batches = list.batches;
    previous_.camera = list.camera;
    frameValid_ = true;
}

void Renderer::Draw(const DrawList& list, int fbw, int fbh) {
    drawCalls_ = 0;
    drawnW_ = fbw;
    drawnH_ = fbh;
    int vx, vy, vw, vh;
    Viewport(fbw, fbh, vx, vy, vw, vh);
    // The whole framebuffer counts as changed unless the kept back buffer below allows less.
    screenChange_ = {0, 0, fbw, fbh};
    screenChanges_.assign(1, screenChange_);
    if (backBufferKept) {
        // A resized back buffer does not hold the old picture, so everything is painted again.
        if (fbw != keptW_ || fbh != keptH_) frameValid_ = false;
        keptW_ = fbw;
        keptH_ = fbh;
        // Read now, because Remember sets frameValid_ before the frame is over.
        const bool whole = !frameValid_;
        Damaged(list, vw, vh);
        PrepareLayer(list, vw, vh);
        if (whole) {  // letterbox bars too
            DrawBars(fbw, fbh, vx, vy, vw, vh);
        } else {
            // From canvas pixels to framebuffer pixels.
            screenChange_ = {vx + lastRepaint_.x, vy + lastRepaint_.y, lastRepaint_.w, lastRepaint_.h};
            screenChanges_.clear();
            for (const PixelRect& r : repaints_) screenChanges_.push_back({vx + r.x, vy + r.y, r.w, r.h});
            screenChanges_ = JoinForPresent(std::move(screenChanges_), presentJoin);
        }
        Repaint(list, vx, vy, vw, vh);
        Remember(list);
        return;
    }
    // Comes before Damaged, since a texture newly made clears frameValid_.
    const bool copy = keepCopy && !copyFailed_ && EnsureCopy(vw, vh);
    if (!copy) {
        DrawBars(fbw, fbh, vx, vy, vw, vh);
        glViewport(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);  // nothing spills into the letterbox bars
        glScissor(vx, vy, vw, vh);
        DrawList_(list, vw);
        glDisable(GL_SCISSOR_TEST);
        lastRepaint_ = {0, 0, vw, vh};
        repaints_.assign(1, lastRepaint_);
        // Nothing is kept this way, so the next frame has no pixels to build on and Differs
        // answers yes.
        frameValid_ = false;
        return;
    }

    // Repaint what changed in the kept frame.
    Damaged(list, vw, vh);
    // Before fbo_ is bound: making a layer binds its own framebuffer and leaves the default one,
    // which would send the repaint to the screen.
    PrepareLayer(list, vw, vh);
    // With no change the texture is left alone, but it is still copied out below.
    if (!repaints_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        Repaint(list, 0, 0, vw, vh);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    Remember(list);

    // The whole copy onto the screen: what the window showed before the swap is not kept.
    if (vw != fbw || vh != fbh) DrawBars(fbw, fbh, vx, vy, vw, vh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glViewport(vx, vy, vw, vh);
    glUseProgram(copy_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTex_);
    glBindBuffer(GL_ARRAY_BUFFER, copyVbo_);
    glEnableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls_;
}

// Reads the framebuffer that is bound, as RGBA with the top row first. It waits for the drawing to
// finish.
Image Renderer::ReadPixels(int fbw, int fbh) const {
    Image img;
    img.width = fbw;
    img.height = fbh;
    img.channels = 4;
    std::vector<uint8_t> raw(static_cast<size_t>(fbw) * fbh * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    img.pixels.resize(raw.size());
    const size_t row = static_cast<size_t>(fbw) * 4;
    // With three rows, row 0 of the image comes from row 2 of the raw data.
    for (int y = 0; y < fbh; ++y)  // GL rows run bottom up
        std::copy(raw.begin() + (fbh - 1 - y) * row, raw.begin() + (fbh - y) * row, img.pixels.begin() + y * row);
    return img;
}

}  // namespace fw
