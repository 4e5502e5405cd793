#include "platform/web/WebCanvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/gles2/Renderer.h"

namespace fw {

namespace {

// The decoded page image's size, or 0 x 0.
EM_JS(void, cf_page_image_size, (const char* name, int* w, int* h), {
    var img = Module.cubefall && Module.cubefall.images && Module.cubefall.images[UTF8ToString(name)];
    HEAP32[w >> 2] = img ? img.width : 0;
    HEAP32[h >> 2] = img ? img.height : 0;
});

// Arms the GL context's texImage2D: the next upload of `width` x `height` in `format` with
// placeholder pixels takes the page's decoded picture instead, unchanged (no premultiplying, no
// colour conversion): a picture in parts (the atlas) is laid part by part into the empty texture
// where each stands, later parts over earlier ones, now or (`rowsLater`) through
// cf_page_image_send; a one-channel picture comes as its bytes.
// Emscripten's glTexImage2D calls it with the pixels as a typed array or null.
EM_JS(void, cf_page_image_arm, (const char* name, int format, int rowsLater), {
    var key = UTF8ToString(name);
    var images = Module.cubefall.images;
    var img = images[key];
    delete images[key];
    var gl = GLctx;
    if (!gl.cubefallPending) {
        gl.cubefallPending = [];
        var original = gl.texImage2D;
        gl.texImage2D = function() {
            var a = arguments;
            for (var i = 0; a.length === 9 && i < gl.cubefallPending.length; ++i) {
                var p = gl.cubefallPending[i];
                if (p.img.width !== a[3] || p.img.height !== a[4] || p.format !== a[6]) continue;
                gl.cubefallPending.splice(i, 1);
                gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
                gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
                if (p.img.alpha) {
                    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
                    original.call(gl, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], p.img.alpha);
                } else {
                    // The page may have made the texture and laid parts into it already: that one
                    // stands in for the renderer's under the renderer's name for it.
                    var made = gl.getParameter(gl.TEXTURE_BINDING_2D);
                    if (p.img.texture && made && GL.textures[made.name] === made) {
                        p.img.texture.name = made.name;
                        GL.textures[made.name] = p.img.texture;
                        gl.bindTexture(a[0], p.img.texture);
                        gl.deleteTexture(made);
                    } else {
                        original.call(gl, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], null);
                        p.img.texture = made;
                    }
                    // What is left to send, shared with the page, which goes on sending in its idle time.
                    p.img.target = a[0];
                    p.img.level = a[1];
                    p.img.format = a[6];
                    p.img.type = a[7];
                    gl.cubefallParts = p.img;
                    if (!p.rowsLater) cf_page_image_send(0, 0x7fffffff);
                }
                gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
                return;
            }
            return original.apply(gl, a);
        };
    }
    gl.cubefallPending.push({ img: img, format: format, rowsLater: rowsLater !== 0 });
});

// Lays the parts of the picture taken in parts that cover rows [y0, y1), and every part that
// overlaps one of those, into its texture, in their order (later parts over earlier ones), each
// part once; the texture bound before stays bound.
EM_JS(void, cf_page_image_send, (int y0, int y1), {
    var gl = GLctx, p = gl && gl.cubefallParts;
    if (!p) return;
    var parts = p.parts, pick = parts.map(function(q) { return q.y < y1 && q.y + q.bitmap.height > y0; });
    var overlap = function(q, r) {
        return q.x < r.x + r.bitmap.width && r.x < q.x + q.bitmap.width && q.y < r.y + r.bitmap.height && r.y < q.y + q.bitmap.height;
    };
    for (var grew = true; grew;) {
        grew = false;
        for (var i = 0; i < parts.length; ++i) for (var j = 0; j < parts.length; ++j)
            if (pick[i] && !pick[j] && overlap(parts[i], parts[j])) { pick[j] = true; grew = true; }
    }
    if (!pick.some(Boolean)) return;
    var bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
    gl.bindTexture(p.target, p.texture);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    var left = [];
    for (var k = 0; k < parts.length; ++k) {
        if (!pick[k]) { left.push(parts[k]); continue; }
        gl.texSubImage2D(p.target, p.level, parts[k].x, parts[k].y, p.format, p.type, parts[k].bitmap);
        if (parts[k].bitmap.close) parts[k].bitmap.close();
    }
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
    gl.bindTexture(p.target, bound);
    p.parts = left;
    if (!left.length) delete gl.cubefallParts;
});

WebCanvas* Self(void* p) { return static_cast<WebCanvas*>(p); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebCanvas* c = Self(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec3 p = c->ToCanvas(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (c->touchId >= 0) continue;  // a second finger does nothing
            c->touchId = static_cast<int>(t.identifier);
            if (c->onPress) c->onPress(p);
        } else if (static_cast<int>(t.identifier) == c->touchId) {
            c->touchId = -1;
            // A cancelled touch (the browser took it over) lifts the finger off every button.
            if (c->onRelease) c->onRelease(type == EMSCRIPTEN_EVENT_TOUCHEND ? p : Vec3{1e6f, 1e6f, 0});
        }
    }
    return EM_TRUE;  // no scroll, zoom or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebCanvas* c = Self(user);
    if (e->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (c->onPress) c->onPress(c->ToCanvas(e->targetX, e->targetY));
    } else if (c->onRelease) {
        c->onRelease(c->ToCanvas(e->targetX, e->targetY));
    }
    return EM_TRUE;
}

EM_BOOL OnHover(int type, const EmscriptenMouseEvent* e, void* user) {
    WebCanvas* c = Self(user);
    if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
        if (c->onHoverEnd) c->onHoverEnd();
    } else if (c->onHover) {
        c->onHover(c->ToCanvas(e->targetX, e->targetY));
    }
    return EM_FALSE;
}

std::optional<Key> KeyOf(const std::string& key) {
    if (key == "ArrowUp") return Key::Up;
    if (key == "ArrowDown") return Key::Down;
    if (key == "ArrowLeft") return Key::Left;
    if (key == "ArrowRight") return Key::Right;
    if (key == "Enter") return Key::Enter;
    if (key == " ") return Key::Space;
    if (key == "Escape") return Key::Escape;
    if (key == "Backspace") return Key::Backspace;
    if (key == "Tab") return Key::Tab;
    if (key == "1") return Key::Digit1;
    if (key == "2") return Key::Digit2;
    if (key == "3") return Key::Digit3;
    if (key == "4") return Key::Digit4;
    if (key == "p" || key == "P") return Key::P;
    return std::nullopt;
}

// Only the keys the game uses now are taken from the page; shortcuts (Ctrl, Alt, Meta) never.
EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    WebCanvas* c = Self(user);
    if (e->ctrlKey || e->altKey || e->metaKey || !c->onKey) return EM_FALSE;
    const std::optional<Key> k = KeyOf(e->key);
    if (!k) return EM_FALSE;
    if (e->repeat && !Repeats(*k)) return EM_TRUE;  // held: acts once, and the page does nothing either
    return c->onKey(*k) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Self(user)->Resized();
    return EM_FALSE;
}

EM_BOOL OnOrientation(int, const EmscriptenOrientationChangeEvent*, void* user) {
    Self(user)->Resized();
    return EM_FALSE;
}

}  // namespace

bool WebCanvas::Open(const std::string& selector, std::string* error) {
    selector_ = selector;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    // Kept between frames, so a frame repaints only what changed (the renderer's scissored path).
    attrs.preserveDrawingBuffer = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (error) *error = "this browser gives no WebGL";
        return false;
    }
    Fit();
    const char* s = selector_.c_str();
    emscripten_set_touchstart_callback(s, this, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(s, this, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(s, this, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(s, this, EM_FALSE, [](int, const EmscriptenTouchEvent*, void*) -> EM_BOOL {
        return EM_TRUE;  // no scrolling the page under the game
    });
    emscripten_set_mousedown_callback(s, this, EM_FALSE, OnMouse);
    // Released anywhere: a button pressed and left still lets go.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
    emscripten_set_mousemove_callback(s, this, EM_FALSE, OnHover);
    emscripten_set_mouseleave_callback(s, this, EM_FALSE, OnHover);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
    emscripten_set_orientationchange_callback(this, EM_FALSE, OnOrientation);
    return true;
}

void WebCanvas::Resized() {
    if (Fit() && onDamage) onDamage();
}

bool WebCanvas::Fit() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    int w = 0, h = 0;
    BufferSize(cssW, cssH, emscripten_get_device_pixel_ratio(), w, h);
    if (w == width_ && h == height_) return false;
    width_ = w;
    height_ = h;
    // Setting a size, even the same one, makes a new drawing buffer: the page may have sized it.
    int bw = 0, bh = 0;
    emscripten_get_canvas_element_size(selector_.c_str(), &bw, &bh);
    if (bw != w || bh != h) emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    return true;
}

void WebCanvas::BufferSize(double cssW, double cssH, double dpr, int& w, int& h) {
    // Over a ratio of 2, no finer than one pixel per canvas unit as letterboxed (the art holds no
    // more); the same rule as web/page.js's bufferSize, which sizes the buffer before the game starts.
    const double perUnit = std::min(cssW / kCanvasWidth, cssH / kCanvasHeight);  // CSS pixels per canvas unit
    const double ratio = perUnit > 0 ? std::min(dpr, std::max(kBufferFloorRatio, kBufferPixelsPerUnit / perUnit)) : dpr;
    w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
}

void WebCanvas::FramebufferSize(int& w, int& h) const {
    w = width_;
    h = height_;
}

Vec3 WebCanvas::ToCanvas(double cssX, double cssY) const {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    if (cssW <= 0 || cssH <= 0) return {1e6f, 1e6f, 0};
    // CSS pixels to buffer pixels (y up), then into the letterboxed canvas.
    const double px = cssX * width_ / cssW, py = (cssH - cssY) * height_ / cssH;
    int vx, vy, vw, vh;
    Renderer::Viewport(width_, height_, vx, vy, vw, vh);
    const float x = static_cast<float>((px - vx) / vw * Renderer::kCanvasWidth - Renderer::kCanvasWidth / 2);
    const float y = static_cast<float>((py - vy) / vh * Renderer::kCanvasHeight - Renderer::kCanvasHeight / 2);
    return {x, y, 0};
}

void WebCanvas::SendPageImageRows(int y0, int y1) { cf_page_image_send(y0, y1); }

bool WebCanvas::TakePageImage(const std::string& name, bool alphaOnly, bool rowsLater, Image& out, std::string* error) {
    int w = 0, h = 0;
    cf_page_image_size(name.c_str(), &w, &h);
    if (w <= 0 || h <= 0) {
        if (error) *error = "the page did not decode " + name;
        return false;
    }
    cf_page_image_arm(name.c_str(), alphaOnly ? 0x1906 /* GL_ALPHA */ : 0x1908 /* GL_RGBA */, rowsLater ? 1 : 0);
    out.width = w;
    out.height = h;
    out.channels = alphaOnly ? 1 : 4;
    // The renderer skips an empty one-channel image, so that one gets zeros to stand in.
    out.pixels = std::vector<uint8_t>(alphaOnly ? static_cast<size_t>(w) * h : 0);
    return true;
}

}  // namespace fw
