// The few X11 calls the desktop window makes itself, apart from GLFW: catching the server's
// refusal of a partial present (Xlib's default is to end the program), and reading back what
// the window shows. Kept in one file so no X11 macro reaches the rest of the code.
#pragma once
#include <functional>
#include <string>

#include "platform/gles2/Image.h"

namespace fw::xserver {

// Runs `fn` (X requests on `display`), waits for the server's answers, and returns the first
// error it reported ("BadValue from request 130.3"), or empty. Errors of other requests in
// that time are caught too: nothing else talks to the server meanwhile.
std::string Trapped(void* display, const std::function<void()>& fn);

// What the server shows of the window (rows top first, RGBA); empty when it cannot be read
// (unmapped, or a visual other than 24-bit true colour).
Image Capture(void* display, unsigned long window);

}  // namespace fw::xserver
