// The floor of the desktop stack: a 450 x 800 GLFW window with an OpenGL ES 2 context,
// cleared and shown once, then asleep until closed. bench/measure.sh sets it beside the game.
// With --spin it clears and swaps without end instead (the least a drawn frame costs), and
// SIGUSR1 prints how many frames it has drawn.
#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Taken before main, like the game's, so both count the same start-up.
const auto kStart = std::chrono::steady_clock::now();
std::atomic<bool> countAsked{false};
void AskCount(int) { countAsked = true; }
}  // namespace

int main(int argc, char** argv) {
    const bool spin = argc > 1 && std::string(argv[1]) == "--spin";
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
    std::signal(SIGUSR1, AskCount);
    unsigned long long frames = 1;
    while (!glfwWindowShouldClose(window)) {
        if (countAsked.exchange(false)) std::fprintf(stderr, "frames-drawn %llu\n", frames);
        if (!spin) {
            glfwWaitEvents();
            continue;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
        ++frames;
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
