// The program built where the window's libraries (GLFW, GLES, OpenAL) or the font are missing:
// it plays through the headless driver only.
#include <cstdio>

#include "app/DesktopMain.h"

int RunDesktop(const GameOptions&, const DesktopOptions&) {
    std::fprintf(stderr, "cubefall: this build has no window (GLFW, GLES, OpenAL or the font was missing); use --headless\n");
    return 2;
}
