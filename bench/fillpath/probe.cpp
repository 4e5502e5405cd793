// One way of filling a 450 x 800 target, timed: a grid of textured quads (two triangles each,
// drawn as the game draws them) over the whole target, LAYERS deep, FRAMES times, each frame
// finished (glFinish). Prints the CPU of this process per frame in ms. bench/fillpath.sh runs it
// in every way side by side.
//   probe TARGET DRAW SCALE
//     TARGET  window (with the depth and stencil buffers a GLFW window gets unasked),
//             bare-window (none), fbo-rgba, fbo-bgra (a texture of that format, no depth)
//     DRAW    copy     texture only, unblended, nearest (the still layer's copy)
//             opaque   texture only, unblended, bilinear (the sky)
//             plain    texture only, blended, bilinear
//             tinted   texture times the vertex colour, blended, bilinear (the game's sprites)
//     SCALE   target pixels a texel (1: texel for pixel; the game's 450 x 800 window: 0.625)
//   TEXTURE=bgra: the picture uploaded as BGRA (EXT_texture_format_BGRA8888) instead of RGBA.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 450, kHeight = 800, kTexture = 256;

double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

GLuint Program(const char* vs, const char* fs) {
    auto shader = [](GLenum type, const char* src) {
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    const GLuint p = glCreateProgram();
    glAttachShader(p, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(p, shader(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aUV");
    glBindAttribLocation(p, 2, "aColor");
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(stderr, "probe: the program does not link\n");
        std::exit(1);
    }
    return p;
}

const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aUV;
attribute vec4 aColor;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos, 0.0, 1.0);
})";
const char* kTinted = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUV) * vColor;
})";
const char* kPlain = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUV;
void main() {
    gl_FragColor = texture2D(uTexture, vUV);
})";

struct Vertex {
    float x, y, u, v;
    unsigned char r, g, b, a;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: probe window|bare-window|fbo-rgba|fbo-bgra copy|opaque|plain|tinted SCALE\n");
        return 2;
    }
    const std::string target = argv[1], draw = argv[2];
    const float scale = static_cast<float>(std::atof(argv[3]));
    const int layers = std::getenv("LAYERS") ? std::atoi(std::getenv("LAYERS")) : 1;
    const int frames = std::getenv("FRAMES") ? std::atoi(std::getenv("FRAMES")) : 60;
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    if (target != "window") {
        glfwWindowHint(GLFW_DEPTH_BITS, 0);
        glfwWindowHint(GLFW_STENCIL_BITS, 0);
    }
    GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "probe", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);

    // A picture with every kind of texel: opaque, see-through and in between.
    std::vector<unsigned char> pixels(static_cast<size_t>(kTexture) * kTexture * 4);
    for (int i = 0; i < kTexture * kTexture; ++i) {
        pixels[4 * i] = static_cast<unsigned char>(i * 7);
        pixels[4 * i + 1] = static_cast<unsigned char>(i * 13);
        pixels[4 * i + 2] = static_cast<unsigned char>(i * 3);
        pixels[4 * i + 3] = static_cast<unsigned char>(i % 5 == 0 ? 255 : (i * 11) & 255);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const bool bgra = std::getenv("TEXTURE") && std::strcmp(std::getenv("TEXTURE"), "bgra") == 0;
    const GLenum texFormat = bgra ? GL_BGRA_EXT : GL_RGBA;  // the same bytes: only speed is compared
    glTexImage2D(GL_TEXTURE_2D, 0, texFormat, kTexture, kTexture, 0, texFormat, GL_UNSIGNED_BYTE, pixels.data());
    const GLint filter = draw == "copy" ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == "fbo-rgba" || target == "fbo-bgra") {
        const GLenum format = target == "fbo-bgra" ? GL_BGRA_EXT : GL_RGBA;
        GLuint colour = 0, fbo = 0;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, format, kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "probe: no %s target\n", target.c_str());
            return 1;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    const bool tinted = draw == "tinted";
    const GLuint program = Program(kVertex, tinted ? kTinted : kPlain);
    glUseProgram(program);

    // The grid, quad by quad as the game's draw list has them: 4 vertices, 6 indices.
    std::vector<Vertex> vertices;
    std::vector<unsigned short> indices;
    const float qw = kTexture * scale / kWidth * 2, qh = kTexture * scale / kHeight * 2;
    for (float y = -1; y < 1; y += qh)
        for (float x = -1; x < 1; x += qw) {
            const auto base = static_cast<unsigned short>(vertices.size());
            vertices.push_back({x, y, 0, 1, 255, 255, 255, 255});
            vertices.push_back({x + qw, y, 1, 1, 255, 255, 255, 255});
            vertices.push_back({x + qw, y + qh, 1, 0, 255, 255, 255, 255});
            vertices.push_back({x, y + qh, 0, 0, 255, 255, 255, 255});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<unsigned short>(base + k));
        }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    if (tinted) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    }
    if (draw == "plain" || draw == "tinted") {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glViewport(0, 0, kWidth, kHeight);
    const auto frame = [&] {
        for (int k = 0; k < layers; ++k) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    };
    for (int i = 0; i < 5; ++i) frame();  // programs compiled, caches warm
    const double t0 = Cpu();
    for (int i = 0; i < frames; ++i) frame();
    std::printf("%.3f\n", (Cpu() - t0) * 1000 / frames);
    glfwTerminate();
    return 0;
}
