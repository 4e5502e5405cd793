#include "platform/desktop/DesktopWindow.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/Canvas.h"
#include "platform/desktop/XServer.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>

namespace fw {

// GLFW's native access (libglfw exports them); declared here so no X11 headers are needed.
extern "C" {
struct _XDisplay* glfwGetX11Display(void);
unsigned long glfwGetX11Window(GLFWwindow* window);
unsigned long glfwGetGLXWindow(GLFWwindow* window);
unsigned long glfwGetX11Window(GLFWwindow* window);
}

namespace {
std::string lastGlfwError;
void OnError(int, const char* text) { lastGlfwError = text ? text : "unknown"; }
// Refused copies in a row after which the window stops trying and swaps whole frames.
constexpr int kRefusalsToGiveUp = 3;
constexpr const char* kSoftwareRasterThreads = "0";
}  // namespace

DesktopWindow::~DesktopWindow() {
    if (watch_) XCloseDisplay(static_cast<Display*>(watch_));
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool DesktopWindow::Open(const std::string& title, int width, int height, bool visible, std::string* error) {
    glfwSetErrorCallback(OnError);
    // Drawn in software (Mesa's llvmpipe), a canvas this small fills fastest on a few threads:
    // one per core costs more in waking and parking them each flush than it saves. A GPU
    // driver ignores this; a value the player set stays.
    setenv("LP_NUM_THREADS", kSoftwareRasterThreads, 0);
    if (!glfwInit()) {
        if (error) *error = "no display: " + lastGlfwError;
        return false;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // Nothing is depth-tested or stencilled. Without those buffers the window holds less, and a
    // software rasteriser keeps to its cheaper paths for the frame's quads. A driver without such
    // a config gives the nearest one.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window_) {
        if (error) *error = "no OpenGL ES 2 window: " + lastGlfwError;
        return false;
    }
    glfwSetWindowUserPointer(window_, this);
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
    glfwSetMouseButtonCallback(window_, OnMouse);
    glfwSetKeyCallback(window_, OnKey);
    glfwSetCursorPosCallback(window_, OnCursor);
    glfwSetCursorEnterCallback(window_, OnCursorEnter);
    // The sizes are kept from GLFW's own events: asking for them is a round trip to the X
    // server, and the loop wants them every turn.
    glfwGetFramebufferSize(window_, &fbW_, &fbH_);
    glfwGetWindowSize(window_, &winW_, &winH_);
    glfwSetFramebufferSizeCallback(window_, OnResize);
    glfwSetWindowSizeCallback(window_, OnWindowSize);
    glfwSetWindowRefreshCallback(window_, OnRefresh);
    glfwSetWindowSizeLimits(window_, 180, 320, GLFW_DONT_CARE, GLFW_DONT_CARE);
    // A GLX context on X11 with Mesa's sub-buffer copy: present parts, keep the back buffer.
    display_ = glfwGetX11Display();
    xwindow_ = display_ ? glfwGetX11Window(window_) : 0;
    if (!std::getenv("CUBEFALL_SWAP_ONLY") && display_ && xwindow_ &&
        glfwGetWindowAttrib(window_, GLFW_CONTEXT_CREATION_API) == GLFW_NATIVE_CONTEXT_API &&
        glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) {
        if (const unsigned long glx = glfwGetGLXWindow(window_)) {
            drawable_ = glx;
            copySubBuffer_ = reinterpret_cast<decltype(copySubBuffer_)>(glfwGetProcAddress("glXCopySubBufferMESA"));
        }
    }
    glfwSetWindowIconifyCallback(window_, OnIconify);
    return true;
}

bool DesktopWindow::ShouldClose() const { return glfwWindowShouldClose(window_); }
void DesktopWindow::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void DesktopWindow::WaitEvents(double timeout) {
    if (timeout <= 0) glfwPollEvents();
    else glfwWaitEventsTimeout(timeout);
}

void DesktopWindow::Swap() { glfwSwapBuffers(window_); }

bool DesktopWindow::PresentRegion(int x, int y, int w, int h) {
    if (!copySubBuffer_) {
        Swap();
        return false;
    }
    glFlush();
    if (w <= 0 || h <= 0) return true;
    const std::string refused = xserver::Trapped(display_, [&] { copySubBuffer_(display_, drawable_, x, y, w, h); });
    if (refused.empty()) {
        refusals_ = 0;
        return true;
    }
    // The back buffer holds the whole frame: a swap shows it, and the driver takes the
    // drawable's size afresh for the next one.
    Swap();
    boundW_ = boundH_ = -1;
    if (++refusals_ >= kRefusalsToGiveUp) {
        copySubBuffer_ = nullptr;
        std::fprintf(stderr, "cubefall: the X server refuses partial presents (%s); drawing whole frames\n", refused.c_str());
    }
    return false;
}

bool DesktopWindow::FollowSize() {
    int w, h;
    FramebufferSize(w, h);
    if (w == boundW_ && h == boundH_) return false;
    const bool first = !sized_;  // the buffer was made at this size with the window
    sized_ = true;
    boundW_ = w;
    boundH_ = h;
    // GLX takes the drawable's new size into the back buffer only at a swap; a copy from a
    // back buffer of the old size is what the server refuses. The swap shows the last frame
    // (the back buffer still holds it) for the moment until the new one is drawn.
    if (copySubBuffer_ && !first) Swap();
    return true;
}

void DesktopWindow::FramebufferSize(int& w, int& h) const {
    w = fbW_;
    h = fbH_;
}

bool DesktopWindow::Fullscreen() const { return glfwGetWindowMonitor(window_) != nullptr; }

void DesktopWindow::ToggleFullscreen() {
    if (Fullscreen()) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedW_, windowedH_, GLFW_DONT_CARE);
        return;
    }
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedW_, &windowedH_);
    // The monitor under the window's centre, at its current mode: no mode switch.
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* target = glfwGetPrimaryMonitor();
    const int cx = windowedX_ + windowedW_ / 2, cy = windowedY_ + windowedH_ / 2;
    for (int i = 0; i < count; ++i) {
        int mx, my;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        const GLFWvidmode* m = glfwGetVideoMode(monitors[i]);
        if (m && cx >= mx && cx < mx + m->width && cy >= my && cy < my + m->height) target = monitors[i];
    }
    const GLFWvidmode* mode = target ? glfwGetVideoMode(target) : nullptr;
    if (!mode) return;
    glfwSetWindowMonitor(window_, target, 0, 0, mode->width, mode->height, mode->refreshRate);
}

Image DesktopWindow::Shown() const {
    if (!display_ || !xwindow_) return {};
    return xserver::Capture(display_, xwindow_);
}
double DesktopWindow::Now() const { return glfwGetTime(); }

Vec3 DesktopWindow::ToCanvas(double cx, double cy) const {
    const int ww = winW_, wh = winH_, fw = fbW_, fh = fbH_;
    if (ww <= 0 || wh <= 0) return {1e6f, 1e6f, 0};  // minimised: nowhere
    // Window coordinates to framebuffer pixels (high-DPI), then into the letterboxed canvas.
    return CanvasPoint(cx * fw / ww, (wh - cy) * fh / wh, fw, fh);
}

void DesktopWindow::OnMouse(GLFWwindow* w, int button, int action, int) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    auto& handler = action == GLFW_PRESS ? self->onPress : self->onRelease;
    if (!handler) return;
    double cx, cy;
    glfwGetCursorPos(w, &cx, &cy);
    handler(self->ToCanvas(cx, cy));
}

void DesktopWindow::OnCursor(GLFWwindow* w, double x, double y) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    if (self->onHover) self->onHover(self->ToCanvas(x, y));
}

void DesktopWindow::OnCursorEnter(GLFWwindow* w, int entered) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    if (!entered && self->onHoverEnd) self->onHoverEnd();
}

std::optional<Key> DesktopWindow::KeyOf(int key, int action, int mods) {
    if (action == GLFW_RELEASE) return std::nullopt;
    if (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) return std::nullopt;
    std::optional<Key> k;
    switch (key) {
        case GLFW_KEY_UP: k = Key::Up; break;
        case GLFW_KEY_DOWN: k = Key::Down; break;
        case GLFW_KEY_LEFT: k = Key::Left; break;
        case GLFW_KEY_RIGHT: k = Key::Right; break;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: k = Key::Enter; break;
        case GLFW_KEY_SPACE: k = Key::Space; break;
        case GLFW_KEY_ESCAPE: k = Key::Escape; break;
        case GLFW_KEY_BACKSPACE: k = Key::Backspace; break;
        case GLFW_KEY_TAB: k = Key::Tab; break;
        case GLFW_KEY_1:
        case GLFW_KEY_KP_1: k = Key::Digit1; break;
        case GLFW_KEY_2:
        case GLFW_KEY_KP_2: k = Key::Digit2; break;
        case GLFW_KEY_3:
        case GLFW_KEY_KP_3: k = Key::Digit3; break;
        case GLFW_KEY_4:
        case GLFW_KEY_KP_4: k = Key::Digit4; break;
        case GLFW_KEY_P: k = Key::P; break;
        default: return std::nullopt;
    }
    if (action == GLFW_REPEAT && !Repeats(*k)) return std::nullopt;
    return k;
}

void DesktopWindow::OnKey(GLFWwindow* w, int key, int, int action, int mods) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    if (key == GLFW_KEY_F11 && action == GLFW_PRESS && !(mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER))) {
        self->ToggleFullscreen();
        return;
    }
    if (!self->onKey) return;
    if (std::optional<Key> k = KeyOf(key, action, mods)) self->onKey(*k);
}

void DesktopWindow::OnResize(GLFWwindow* w, int width, int height) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    self->fbW_ = width;
    self->fbH_ = height;
    if (self->onDamage) self->onDamage();
}

void DesktopWindow::OnWindowSize(GLFWwindow* w, int width, int height) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    self->winW_ = width;
    self->winH_ = height;
}

void DesktopWindow::OnRefresh(GLFWwindow* w) {
    // Exposed: some of it shows, whatever the visibility events still on their way say.
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    self->unmapped_ = self->covered_ = false;
    if (self->onDamage) self->onDamage();
}

// --- visibility

void DesktopWindow::WatchVisibility() {
    watchTried_ = true;
    iconified_ = glfwGetWindowAttrib(window_, GLFW_ICONIFIED);
    Display* shared = glfwGetX11Display();
    const ::Window win = shared ? glfwGetX11Window(window_) : 0;
    if (!win) return;  // not X11: iconifying and the framebuffer's size are all we know
    // Other clients may listen to the same window; the events go to each of them.
    Display* own = XOpenDisplay(DisplayString(shared));
    if (!own) return;
    XSelectInput(own, win, VisibilityChangeMask | StructureNotifyMask);
    XSync(own, False);
    watch_ = own;
    // Asked after listening, so no change falls between.
    XWindowAttributes wa;
    unmapped_ = XGetWindowAttributes(own, win, &wa) && wa.map_state != IsViewable;
}

void DesktopWindow::ReadVisibility() {
    auto* own = static_cast<Display*>(watch_);
    while (XPending(own) > 0) {
        XEvent ev;
        XNextEvent(own, &ev);
        if (ev.type == VisibilityNotify) covered_ = ev.xvisibility.state == VisibilityFullyObscured;
        else if (ev.type == UnmapNotify) unmapped_ = true;
        else if (ev.type == MapNotify) unmapped_ = false;
    }
}

bool DesktopWindow::Hidden() {
    if (!watchTried_) WatchVisibility();
    if (iconified_) return true;
    if (!watch_) {  // no visibility events: a framebuffer of no size is all there is to go by
        return fbW_ <= 0 || fbH_ <= 0;
    }
    ReadVisibility();
    return unmapped_ || covered_;  // an X window is never of no size
}

void DesktopWindow::OnIconify(GLFWwindow* w, int iconified) {
    auto* self = static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w));
    self->iconified_ = iconified;
    if (!iconified && self->onDamage) self->onDamage();
}

}  // namespace fw
