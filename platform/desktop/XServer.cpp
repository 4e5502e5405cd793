#include "platform/desktop/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fw::xserver {

namespace {
// Xlib's error handler takes no user pointer; the present is on the main thread only.
std::string* trapped = nullptr;

int Catch(Display* display, XErrorEvent* e) {
    if (trapped && trapped->empty()) {
        char name[128] = {};
        XGetErrorText(display, e->error_code, name, sizeof name);
        *trapped = std::string(name) + " from request " + std::to_string(e->request_code) + "." +
                   std::to_string(e->minor_code);
    }
    return 0;
}
}  // namespace

std::string Trapped(void* display, const std::function<void()>& fn) {
    auto* dpy = static_cast<Display*>(display);
    std::string error;
    XSync(dpy, False);  // what came before is not ours to catch
    trapped = &error;
    XErrorHandler previous = XSetErrorHandler(Catch);
    fn();
    XSync(dpy, False);
    XSetErrorHandler(previous);
    trapped = nullptr;
    return error;
}

Image Capture(void* display, unsigned long window) {
    auto* dpy = static_cast<Display*>(display);
    Image out;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0) return out;
    XImage* img = nullptr;
    Trapped(display, [&] { img = XGetImage(dpy, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap); });
    if (!img) return out;
    // The common 24-bit true colour layout is read straight from the image's memory.
    if (img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
        img->blue_mask == 0xff) {
        out.width = img->width;
        out.height = img->height;
        out.channels = 4;
        out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(img->data) + static_cast<size_t>(y) * img->bytes_per_line;
            uint8_t* o = &out.pixels[static_cast<size_t>(y) * out.width * 4];
            for (int x = 0; x < out.width; ++x, row += 4, o += 4) {  // B, G, R, unused
                o[0] = row[2];
                o[1] = row[1];
                o[2] = row[0];
                o[3] = 255;
            }
        }
    }
    XDestroyImage(img);
    return out;
}

}  // namespace fw::xserver
