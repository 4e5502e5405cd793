#include "platform/gles2/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

namespace fw {

namespace {

const char* kVertex = R"(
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

// One program for everything, so the whole frame is one draw call: texture coordinates from
// u = 2 on are the text font's (shifted by 2), drawn from its distance field with an optional
// outline; the rest are the atlas's.
const char* kFragment = R"(
precision mediump float;
uniform sampler2D uAtlas;
uniform sampler2D uFont;
uniform float uSmooth;
varying vec2 vUV;
varying vec4 vColor;
varying vec4 vOutline;
void main() {
    if (vUV.x >= 2.0) {
        float d = texture2D(uFont, vUV - vec2(2.0, 0.0)).a;
        float fill = smoothstep(0.5 - uSmooth, 0.5 + uSmooth, d);
        float outer = smoothstep(0.36 - uSmooth, 0.36 + uSmooth, d) * vOutline.a;
        gl_FragColor = vec4(mix(vOutline.rgb, vColor.rgb, fill), max(fill * vColor.a, outer));
    } else {
        gl_FragColor = texture2D(uAtlas, vUV) * vColor;
    }
})";

}  // namespace

namespace {

unsigned Upload(const Image& img, bool alphaOnly) {
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum fmt = alphaOnly ? GL_ALPHA : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, fmt, img.width, img.height, 0, fmt, GL_UNSIGNED_BYTE, img.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

}  // namespace

unsigned Renderer::Compile(unsigned type, const char* src, std::string* error) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Renderer::Link(const char* fs, std::string* error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, kVertex, error);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!v || !f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aUV");
    glBindAttribLocation(p, 2, "aColor");
    glBindAttribLocation(p, 3, "aOutline");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = "shader program does not link";
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool Renderer::Init(const Image& atlas, const Image& font, std::string* error) {
    program_ = Link(kFragment, error);
    if (!program_) return false;
    atlasTex_ = Upload(atlas, false);
    if (!font.pixels.empty()) fontTex_ = Upload(font, true);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    return true;
}

Renderer::~Renderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlasTex_) glDeleteTextures(1, &atlasTex_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    if (program_) glDeleteProgram(program_);
}

void Renderer::Viewport(int fbw, int fbh, int& x, int& y, int& w, int& h) {
    const PixelRect r = Letterbox(fbw, fbh);
    x = r.x;
    y = r.y;
    w = r.w;
    h = r.h;
}

void Renderer::Draw(const DrawList& list, int fbw, int fbh) {
    drawCalls_ = 0;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbw, fbh);
    glClearColor(0.02f, 0.01f, 0.05f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int vx, vy, vw, vh;
    Viewport(fbw, fbh, vx, vy, vw, vh);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);  // nothing spills into the letterbox bars
    glScissor(vx, vy, vw, vh);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (list.indices.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex)), list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // GLES2 guarantees only 16-bit indices.
    std::vector<uint16_t> idx16;
    idx16.reserve(list.indices.size());
    const bool fits = list.vertices.size() <= 65535;
    if (fits)
        for (uint32_t i : list.indices) idx16.push_back(static_cast<uint16_t>(i));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx16.size() * sizeof(uint16_t)), idx16.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, or_)));
    if (!fits) return;

    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "uScale"), 2.f / kCanvasWidth, 2.f / kCanvasHeight);
    glUniform2f(glGetUniformLocation(program_, "uCamera"), list.camera.x, list.camera.y);
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(program_, "uFont"), 1);
    glUniform1f(glGetUniformLocation(program_, "uSmooth"), std::clamp(0.09f * 720.f / vw, 0.02f, 0.25f));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTex_ ? fontTex_ : atlasTex_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx16.size()), GL_UNSIGNED_SHORT, nullptr);
    drawCalls_ = 1;
}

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
    for (int y = 0; y < fbh; ++y)  // GL rows run bottom up
        std::copy(raw.begin() + (fbh - 1 - y) * row, raw.begin() + (fbh - y) * row, img.pixels.begin() + y * row);
    return img;
}

}  // namespace fw
