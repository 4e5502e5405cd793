// The desktop window: GLFW with an OpenGL ES 2 context, mouse clicks as taps in canvas
// units, the mouse's moves for hovering, the game's keys, F11 for fullscreen, and the
// present of a frame (only its changed part where the GL stack allows it).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Keys.h"
#include "platform/core/Math.h"
#include "platform/gles2/Image.h"

struct GLFWwindow;

namespace fw {

class DesktopWindow {
public:
    ~DesktopWindow();
    // False with a message when no window or GL context can be had.
    bool Open(const std::string& title, int width, int height, bool visible, std::string* error);
    bool ShouldClose() const;
    void RequestClose();
    // Waits for input up to `timeout` seconds (0: just polls).
    void WaitEvents(double timeout);
    void Swap();
    // Where the GL stack can put a part of the back buffer on screen without a swap (Mesa's
    // GLX_MESA_copy_sub_buffer): the back buffer then keeps its pixels, so a frame that changes
    // a little repaints and presents only that. x, y from the bottom left, in framebuffer pixels.
    bool CanPresentRegion() const { return copySubBuffer_ != nullptr; }
    // Puts that part of the back buffer on screen. False when it could not: the server refused
    // the copy (the drawable has not followed a size change yet, say), and the frame was swapped
    // whole instead, so the back buffer's pixels are no longer known. After three refusals in a
    // row the window swaps for good (CanPresentRegion turns false).
    bool PresentRegion(int x, int y, int w, int h);
    void FramebufferSize(int& w, int& h) const;
    // Before drawing a frame: where the framebuffer's size changed since the last frame, the
    // driver's back buffer is brought to the new size first (GLX resizes it only at a swap).
    // True when it did: draw everything.
    bool FollowSize();
    // F11: fullscreen on the monitor the window is on, and back to the window as it was.
    void ToggleFullscreen();
    bool Fullscreen() const;
    // What the window shows on screen now, as the X server has it (rows top first); empty
    // where that cannot be read. Scripted runs compare it, not the back buffer.
    Image Shown() const;
    double Now() const;  // seconds, for frame timing only

    std::function<void(Vec3 canvasPoint)> onPress;    // finger down
    std::function<void(Vec3 canvasPoint)> onRelease;  // finger up
    std::function<void(Key)> onKey;                   // pressed (arrows also while held)
    std::function<void(Vec3 canvasPoint)> onHover;    // the mouse moved over the window
    std::function<void()> onHoverEnd;                 // it left the window
    std::function<void()> onDamage;  // resized or exposed: draw again

    // Nobody can see the window: iconified, unmapped, fully covered by other windows, or a
    // framebuffer of no size. Draw nothing then; onDamage comes when it shows again. On X11 it
    // waits for no reply: it reads what the server has told.
    bool Hidden();

    // The game's key for a GLFW key event, or none: releases, shortcuts (Ctrl, Alt, Super),
    // keys the game does not use, and a held key's repeats except the arrows'.
    static std::optional<Key> KeyOf(int glfwKey, int action, int mods);

private:
    static void OnMouse(GLFWwindow* w, int button, int action, int mods);
    static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void OnCursor(GLFWwindow* w, double x, double y);
    static void OnCursorEnter(GLFWwindow* w, int entered);
    Vec3 ToCanvas(double windowX, double windowY) const;
    static void OnResize(GLFWwindow* w, int width, int height);
    static void OnWindowSize(GLFWwindow* w, int width, int height);
    static void OnRefresh(GLFWwindow* w);
    GLFWwindow* window_ = nullptr;
    void (*copySubBuffer_)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;  // the GLX drawable of the window
    unsigned long xwindow_ = 0;
    int refusals_ = 0;             // copies the server refused
    int boundW_ = 0, boundH_ = 0;  // framebuffer size the driver's back buffer was last brought to
    bool sized_ = false;
    int fbW_ = 0, fbH_ = 0, winW_ = 0, winH_ = 0;  // framebuffer and window size, from GLFW's events
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // before fullscreen

    // Visibility: GLFW reports iconifying; the map state and full cover come from the X
    // server over a connection of our own (GLFW drops those events), read when asked. That
    // connection is opened at the first question, after the first frame: the picture waits for
    // no second handshake with the server.
    void WatchVisibility();
    bool watchTried_ = false;
    void ReadVisibility();
    static void OnIconify(GLFWwindow* w, int iconified);
    void* watch_ = nullptr;  // that connection's Display
    bool iconified_ = false, unmapped_ = false, covered_ = false;
};

}  // namespace fw
