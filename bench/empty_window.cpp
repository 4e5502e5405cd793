// The floor of the desktop stack: a 450 x 800 GLFW window with an OpenGL ES 2 context,
// cleared and shown once, then asleep until closed. bench/measure.sh sets it beside the game.
#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// Taken before main, like the game's, so both count the same start-up.
const auto kStart = std::chrono::steady_clock::now();
}  // namespace

int main() {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(450, 800, "empty window", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    glClearColor(0.1f, 0.1f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    if (std::getenv("CUBEFALL_TRACE_FIRST_FRAME"))
        std::fprintf(stderr, "first-frame %.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count());
    while (!glfwWindowShouldClose(window)) glfwWaitEvents();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
