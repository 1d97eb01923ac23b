// Our renderer beside Mesa's llvmpipe, on the same frames: the same objects, the same
// 1520 x 1008 orthographic view turning one angle step per frame, depth test on, llvmpipe on
// two threads (LP_NUM_THREADS=2 unless set). Each line gives our median frame (RenderScene,
// the view transform included), llvmpipe's median frame for the matching kind of drawing
// (drawn from buffers on the GL side, glFinish included), the ratio, the goal, and the fresh
// memory our timed frames took (from our blocks, and as first-touched pages of any kind).
// The two sides take turns, a third of the frames at a time, so that the other tenants of a
// shared machine weigh on both alike.
//
//   bench_vs_llvmpipe [--frames=N] [--modes=a,b,...] [--rounds=N] [--dump=DIR] [mesh files]
//
// --rounds runs the whole comparison N times in a row, then gives each line with a goal its
// median and least ratio over the rounds and the number of rounds that met the goal: one run
// on a shared machine says little about a small margin.
// Before each object's modes a line tells what the second core gave at the time: our
// "Gouraud Shading" frame on one worker and on both (see PrintSecondCore).
// --dump writes the last frame of each side as DIR/OBJECT_mode_N_{ours,llvmpipe}.png, to see
// that both draw the same view.
// Without files it draws the built-in heart, a closed 70,000-face surface and a
// 1,000,000-face surface. Built only where Debian's libosmesa6-dev is installed.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../render_world.h"
#include "base/block.h"
#include "base/vecmath.h"
#include "render/frame_renderer.h"
#include "render/png_image.h"
#include "render/shading_modes.h"

namespace {

using bench::kHeight;
using bench::kWidth;
using bench::World;

// What llvmpipe draws for one of our modes: the nearest kind of drawing GL has.
enum class GlKind {
    kFlat,                // one lit colour per face
    kGouraud,             // lit colours interpolated
    kTexture,             // bilinear texels, as our texture modes filter
    kSphereMap,           // texels addressed by the view normal
    kLitTexture,          // lit colours times bilinear texels
    kDoubleTexture,       // two textures multiplied
    kPhong,               // per-pixel lighting by three lights
    kPhongTexture,        // per-pixel lighting times bilinear texels
    kAdditive,            // additive blending of one colour per face, no depth test
    kAdditiveLit,         // additive blending of per-pixel light of three lights, no depth test
    kAdditiveLitTexture,  // the same times bilinear texels
    kDepthPeeling,        // eight layers peeled front to back
    kLines,               // GL_LINES over the unique edges
    kPoints,              // one point per vertex
};

struct ModeKind {
    GlKind kind;
    const char* what;
    double goal;  // the speed-up we aim for; 0: none set
    // A second, cheaper drawing printed beside it for reference (no goal), or none.
    GlKind reference = GlKind::kPoints;
    const char* referenceWhat = nullptr;
};

ModeKind KindOf(int mode)
{
    switch (ShadingMode(mode)) {
    case ShadingMode::kSpotLight: return {GlKind::kGouraud, "gouraud", 4};
    case ShadingMode::kFlat:
    case ShadingMode::kFlatSecond: return {GlKind::kFlat, "flat", 4};
    case ShadingMode::kGouraud: return {GlKind::kGouraud, "gouraud", 4};
    case ShadingMode::kEnvironment: return {GlKind::kSphereMap, "sphere map", 4};
    case ShadingMode::kBump: return {GlKind::kDoubleTexture, "two textures", 4};
    case ShadingMode::kTexture: return {GlKind::kTexture, "bilinear texture", 4};
    case ShadingMode::kGouraudTexture: return {GlKind::kLitTexture, "lit bilinear", 4};
    case ShadingMode::kDoubleTexture:
    case ShadingMode::kBumpTexture: return {GlKind::kDoubleTexture, "two textures", 4};
    case ShadingMode::kGouraudLine:
    case ShadingMode::kTexturedLineEnvironment:
    case ShadingMode::kTexturedLine:
    case ShadingMode::kSimpleLine: return {GlKind::kLines, "lines", 3};
    case ShadingMode::kNodes: return {GlKind::kPoints, "points", 0};
    case ShadingMode::kPhong: return {GlKind::kPhong, "phong 3 lights", 3};
    case ShadingMode::kPhongTexture: return {GlKind::kPhongTexture, "phong+bilinear", 3};
    // The glass and weighted modes light every fragment per pixel by three lights (the
    // textured ones times the texel) and add it up: llvmpipe draws the same with additive
    // blending. Additive blending of one flat colour per face is printed beside it.
    case ShadingMode::kGlass:
        return {GlKind::kAdditiveLit, "additive phong", 2, GlKind::kAdditive, "additive flat"};
    case ShadingMode::kGlassTexture:
    case ShadingMode::kWeightedTransparency:
        return {GlKind::kAdditiveLitTexture, "additive phong+bl", 2, GlKind::kAdditive,
                "additive flat"};
    case ShadingMode::kDepthPeeling: return {GlKind::kDepthPeeling, "8-layer peeling", 2};
    case ShadingMode::kFur:
    default: return {GlKind::kPhong, "phong 3 lights", 0};
    }
}

const char* const kVertexShader = R"(#version 130
uniform mat4 place;       // object to clip space: our view rotation, zoom and centre
uniform mat3 turn;        // object to view space for normals
in vec3 position;
in vec3 normal;
in vec2 texel;            // texels of the 512 x 512 texture
out vec3 viewNormal;
out vec2 uv;
out vec3 colour;
flat out vec3 faceColour;
void main()
{
    gl_Position = place * vec4(position, 1.0);
    viewNormal = turn * normal;
    uv = texel / 512.0;
    float d = max(dot(normalize(viewNormal), vec3(0.3, 0.4, -0.866)), 0.0);
    colour = vec3(0.1) + vec3(0.9, 0.85, 0.8) * d;
    faceColour = colour;
}
)";

// Per-pixel light of three lights (diffuse and a specular power of 16), as the Phong modes.
#define PHONG_SHADER(DECLARE, RESULT)                                                              \
    "#version 130\n"                                                                               \
    "uniform vec3 lights[3];\n"                                                                    \
    "in vec3 viewNormal;\n" DECLARE "out vec4 result;\n"                                           \
    "void main()\n"                                                                                \
    "{\n"                                                                                          \
    "    vec3 n = normalize(viewNormal);\n"                                                        \
    "    vec3 c = vec3(0.08);\n"                                                                   \
    "    for (int i = 0; i < 3; ++i) {\n"                                                          \
    "        float d = max(dot(n, lights[i]), 0.0);\n"                                             \
    "        vec3 r = reflect(-lights[i], n);\n"                                                   \
    "        c += vec3(0.3) * d + vec3(0.25) * pow(max(r.z, 0.0), 16.0);\n"                        \
    "    }\n"                                                                                      \
    "    result = " RESULT ";\n"                                                                   \
    "}\n"
const char* const kPhongShader = PHONG_SHADER("", "vec4(c, 1.0)");
const char* const kPhongTextureShader = PHONG_SHADER("uniform sampler2D picture;\nin vec2 uv;\n",
                                                     "texture(picture, uv) * vec4(c, 1.0)");
#undef PHONG_SHADER

// One fragment shader per kind; `layer` and `below` serve the peeling.
const char* FragmentShader(GlKind kind)
{
    switch (kind) {
    case GlKind::kFlat:
    case GlKind::kAdditive:
        return R"(#version 130
flat in vec3 faceColour;
out vec4 result;
void main() { result = vec4(faceColour * 0.5, 0.5); })";
    case GlKind::kGouraud:
    case GlKind::kLines:
    case GlKind::kPoints:
        return R"(#version 130
in vec3 colour;
out vec4 result;
void main() { result = vec4(colour, 1.0); })";
    case GlKind::kTexture:
        return R"(#version 130
uniform sampler2D picture;
in vec2 uv;
out vec4 result;
void main() { result = texture(picture, uv); })";
    case GlKind::kSphereMap:
        return R"(#version 130
uniform sampler2D picture;
in vec3 viewNormal;
out vec4 result;
void main() { result = texture(picture, normalize(viewNormal).xy * 0.5 + 0.5); })";
    case GlKind::kLitTexture:
        return R"(#version 130
uniform sampler2D picture;
in vec2 uv;
in vec3 colour;
out vec4 result;
void main() { result = texture(picture, uv) * vec4(colour, 1.0); })";
    case GlKind::kDoubleTexture:
        return R"(#version 130
uniform sampler2D picture;
uniform sampler2D second;
in vec2 uv;
in vec3 viewNormal;
out vec4 result;
void main() { result = texture(picture, uv) * texture(second, normalize(viewNormal).xy * 0.5 + 0.5); })";
    case GlKind::kPhong:
    case GlKind::kPhongTexture:
    case GlKind::kAdditiveLit:
    case GlKind::kAdditiveLitTexture:
    case GlKind::kDepthPeeling: break;
    }
    if (kind == GlKind::kDepthPeeling)
        return R"(#version 130
uniform sampler2D below;   // the depth of the layer peeled before
uniform int layer;
in vec3 colour;
out vec4 result;
void main()
{
    if (layer > 0 && gl_FragCoord.z <= texelFetch(below, ivec2(gl_FragCoord.xy), 0).r)
        discard;
    result = vec4(colour * 0.4, 0.4);
})";
    // The Phong kinds: one lighting, the textured ones multiply the texel in.
    return kind == GlKind::kPhong || kind == GlKind::kAdditiveLit ? kPhongShader
                                                                  : kPhongTextureShader;
}

GLuint Compile(GLenum type, const char* source)
{
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

GLuint Program(GlKind kind)
{
    const GLuint p = glCreateProgram();
    glAttachShader(p, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(p, Compile(GL_FRAGMENT_SHADER, FragmentShader(kind)));
    glBindAttribLocation(p, 0, "position");
    glBindAttribLocation(p, 1, "normal");
    glBindAttribLocation(p, 2, "texel");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "program of kind %d does not link\n", int(kind));
        std::exit(1);
    }
    return p;
}

// The object on the GL side: positions, normals and texels in buffers, faces and unique
// edges as index buffers.
struct GlObject {
    GLuint arrays = 0, buffers[5] = {};
    GLsizei faceIndices = 0, edgeIndices = 0, vertexCount = 0;
};

GlObject Upload(const Mesh& mesh)
{
    GlObject o;
    glGenVertexArrays(1, &o.arrays);
    glBindVertexArray(o.arrays);
    glGenBuffers(5, o.buffers);
    const GLsizeiptr n = GLsizeiptr(mesh.vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, o.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, n * 12, mesh.vertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, o.buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, n * 12, mesh.vertexNormals.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, o.buffers[2]);
    glBufferData(GL_ARRAY_BUFFER, n * 8, mesh.texCoords.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    o.faceIndices = GLsizei(mesh.faceCount * 3);
    o.edgeIndices = GLsizei(mesh.edgeCount * 2);
    o.vertexCount = GLsizei(mesh.vertexCount);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(o.faceIndices) * 4, mesh.faces.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[4]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(o.edgeIndices) * 4, mesh.edges.data(),
                 GL_STATIC_DRAW);
    return o;
}

GLuint Texture(const uint32_t* texels, GLint filter)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

// The peeling's targets: two depth textures that take turns (the one read, the one
// written) and a colour texture per layer, composited front to back into the frame.
struct PeelTargets {
    GLuint framebuffer = 0, colour = 0, depth[2] = {};
    GLuint composite = 0, quad = 0;
};

PeelTargets MakePeelTargets()
{
    PeelTargets t;
    glGenFramebuffers(1, &t.framebuffer);
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(2, t.depth);
    for (GLuint d : t.depth) {
        glBindTexture(GL_TEXTURE_2D, d);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kWidth, kHeight, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    const char* vs = R"(#version 130
in vec3 position;
void main() { gl_Position = vec4(position, 1.0); })";
    const char* fs = R"(#version 130
uniform sampler2D layerColour;
out vec4 result;
void main() { result = texelFetch(layerColour, ivec2(gl_FragCoord.xy), 0); })";
    t.composite = glCreateProgram();
    glAttachShader(t.composite, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(t.composite, Compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(t.composite, 0, "position");
    glLinkProgram(t.composite);
    glGenVertexArrays(1, &t.quad);
    glBindVertexArray(t.quad);
    GLuint b = 0;
    glGenBuffers(1, &b);
    const float corners[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    return t;
}

// Our placement as one GL matrix (column-major): x and y in pixels of a y-down view, the
// depth scaled into the clip range.
void PlaceMatrix(const ViewState& view, float out[16])
{
    Mat3 s = RotationMatrix(uint8_t(view.angleZ), uint8_t(view.angleY), uint8_t(view.angleX));
    ScaleMatrix3(s, view.zoom);
    const float zRange = 4.0f * view.zoom;
    std::memset(out, 0, 16 * sizeof(float));
    for (int c = 0; c < 3; ++c) {
        out[4 * c + 0] = 2.0f * s(c, 0) / float(kWidth);    // as TransformVector: row c of
        out[4 * c + 1] = -2.0f * s(c, 1) / float(kHeight);  // the matrix is what the c-th
        out[4 * c + 2] = s(c, 2) / zRange;                  // component adds
    }
    out[12] = 2.0f * float(view.centreX) / float(kWidth) - 1.0f;
    out[13] = 1.0f - 2.0f * float(view.centreY) / float(kHeight);
    out[14] = 0.0f;
    out[15] = 1.0f;
}

struct GlState {
    GLuint programs[14] = {};
    GLuint texture = 0, bilinear = 0, second = 0;
    PeelTargets peel;
};

void SetCommonUniforms(GLuint p, const ViewState& view)
{
    float place[16];
    PlaceMatrix(view, place);
    glUniformMatrix4fv(glGetUniformLocation(p, "place"), 1, GL_FALSE, place);
    const Mat3 r = RotationMatrix(uint8_t(view.angleZ), uint8_t(view.angleY), uint8_t(view.angleX));
    glUniformMatrix3fv(glGetUniformLocation(p, "turn"), 1, GL_FALSE, r.m);
    const float lights[9] = {0.3f, 0.4f, -0.866f, -0.6f, 0.2f, -0.77f, 0.1f, -0.7f, -0.7f};
    glUniform3fv(glGetUniformLocation(p, "lights"), 3, lights);
    glUniform1i(glGetUniformLocation(p, "picture"), 0);
    glUniform1i(glGetUniformLocation(p, "second"), 1);
    glUniform1i(glGetUniformLocation(p, "below"), 2);
}

void DrawGlFrame(GlState& gl, const GlObject& o, GlKind kind, const ViewState& view)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint p = gl.programs[int(kind)];
    glUseProgram(p);
    SetCommonUniforms(p, view);
    glActiveTexture(GL_TEXTURE0);
    const bool bilinear = kind == GlKind::kTexture || kind == GlKind::kLitTexture ||
                          kind == GlKind::kPhongTexture || kind == GlKind::kAdditiveLitTexture;
    glBindTexture(GL_TEXTURE_2D, bilinear ? gl.bilinear : gl.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gl.second);
    glBindVertexArray(o.arrays);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    switch (kind) {
    case GlKind::kLines:
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[4]);
        glDrawElements(GL_LINES, o.edgeIndices, GL_UNSIGNED_INT, nullptr);
        break;
    case GlKind::kPoints: glDrawArrays(GL_POINTS, 0, o.vertexCount); break;
    case GlKind::kAdditive:
    case GlKind::kAdditiveLit:
    case GlKind::kAdditiveLitTexture:
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[3]);
        glDrawElements(GL_TRIANGLES, o.faceIndices, GL_UNSIGNED_INT, nullptr);
        break;
    case GlKind::kDepthPeeling: {
        const PeelTargets& t = gl.peel;
        const GLint layerAt = glGetUniformLocation(p, "layer");
        for (int layer = 0; layer < 8; ++layer) {
            glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour,
                                   0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                   t.depth[layer & 1], 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(p);
            glUniform1i(layerAt, layer);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, t.depth[(layer + 1) & 1]);
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
            glBindVertexArray(o.arrays);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[3]);
            glDrawElements(GL_TRIANGLES, o.faceIndices, GL_UNSIGNED_INT, nullptr);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, 0);
            // This layer goes under what the layers before it left (front to back).
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(t.composite);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t.colour);
            glUniform1i(glGetUniformLocation(t.composite, "layerColour"), 0);
            glBindVertexArray(t.quad);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        break;
    }
    default:
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffers[3]);
        glDrawElements(GL_TRIANGLES, o.faceIndices, GL_UNSIGNED_INT, nullptr);
        break;
    }
    glFinish();
}

// Pages the process touched for the first time: fresh memory from any allocator.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each side's frames, drawn in turn a few at a time (three blocks each), so that a busy
// moment of this shared machine falls on every side alike instead of on one. Every side
// draws its frames from the view's start angle on, one angle step per frame, as if alone.
// Gives each side's median frame in milliseconds, and the fresh memory of the first
// side's frames (our blocks, and first-touched pages of any kind).
struct SideTimes {
    std::vector<double> medianMs;
    size_t freshBytes = 0;
    long faults = 0;
};
SideTimes TimeSides(int frames, ViewState& view, const std::vector<std::function<void()>>& sides)
{
    const uint32_t start = view.angleY;
    const size_t n = sides.size();
    std::vector<std::vector<double>> ms(n);
    for (std::vector<double>& m : ms)
        m.reserve(size_t(frames));  // nothing allocated between the timed frames
    std::vector<uint32_t> angle(n, start);
    SideTimes result;
    const int block = std::max(1, (frames + 2) / 3);
    for (int done = 0; done < frames; done += block) {
        for (size_t s = 0; s < n; ++s) {
            view.angleY = angle[s];
            const size_t freshBefore = block_service::FreshBytes();
            const long faultsBefore = MinorFaults();
            for (int i = 0; i < block && done + i < frames; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                sides[s]();
                ms[s].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
                view.angleY = (view.angleY + 1) & 0xFF;
            }
            if (s == 0) {
                result.freshBytes += block_service::FreshBytes() - freshBefore;
                result.faults += MinorFaults() - faultsBefore;
            }
            angle[s] = view.angleY;
        }
    }
    view.angleY = start;
    for (std::vector<double>& m : ms) {
        std::nth_element(m.begin(), m.begin() + m.size() / 2, m.end());
        result.medianMs.push_back(m[m.size() / 2]);
    }
    return result;
}

std::vector<int> ParseModes(const char* list)
{
    std::vector<int> modes;
    for (const char* p = list; *p;) {
        char* end = nullptr;
        const long m = std::strtol(p, &end, 10);
        if (end == p || m < 0 || m >= kShadingModeCount) {
            std::fprintf(stderr, "--modes: numbers 0 to %d, separated by commas\n",
                         kShadingModeCount - 1);
            std::exit(2);
        }
        modes.push_back(int(m));
        p = *end == ',' ? end + 1 : end;
    }
    return modes;
}

}  // namespace

// What the machine's second core gives at the time of the run: our "Gouraud Shading" frame
// drawn by one worker and by the two bands, taking turns. On a quiet machine the two take
// a little over half the time of one. Where the two are hardly faster, the other work of a
// shared machine held a core for milliseconds at a time: our frames of a few milliseconds
// then wait for it, while llvmpipe's ten times longer frames spread such waits thinner.
void PrintSecondCore(World& w, int frames)
{
    RenderSettings two, one;
    two.shadingMode = one.shadingMode = ShadingMode::kGouraud;
    one.workerCount = 1;
    const auto draw = [&](const RenderSettings& s) {
        return [&w, &s] { RenderScene(w.buffers, w.mesh, w.view, w.maps, w.lights, s); };
    };
    draw(one)();
    draw(two)();
    const SideTimes t = TimeSides(frames, w.view, {draw(two), draw(one)});
    std::printf("%-14s %9u  the second core: \"Gouraud Shading\" %.2f ms on two workers, %.2f ms "
                "on one: %.2fx\n",
                w.name.c_str(), w.mesh.faceCount, t.medianMs[0], t.medianMs[1],
                t.medianMs[1] / t.medianMs[0]);
}

// One line with a goal, over the rounds: its ratio in each.
struct RoundFigures {
    std::string object;
    int mode;
    double goal;
    std::vector<double> ratios;
};

// One round: every object's modes on both sides, a line each. The ratio of each line with a
// goal is added to `summary` (its lines made by the first round, in the order printed).
void CompareRound(std::vector<std::unique_ptr<World>>& worlds, GlState& gl,
                  const std::vector<int>& modes, int frames, const std::string& dump,
                  const std::vector<unsigned char>& frame, std::vector<RoundFigures>& summary,
                  bool first)
{
    std::printf("%-14s %9s %4s %-38s %-16s %9s %9s %7s %5s %11s %7s\n", "object", "faces", "mode",
                "name", "llvmpipe kind", "ours ms", "llvm ms", "ratio", "goal", "fresh bytes",
                "faults");
    size_t line = 0;
    for (auto& w : worlds) {
        gl.texture = Texture(w->maps.texture.data(), GL_NEAREST);
        gl.bilinear = Texture(w->maps.texture.data(), GL_LINEAR);
        gl.second = Texture(w->lights.sphereLightMap.data(), GL_NEAREST);
        const GlObject o = Upload(w->mesh);
        PrintSecondCore(*w, frames);
        for (int mode : modes) {
            const ModeKind kind = KindOf(mode);
            RenderSettings settings;
            settings.shadingMode = ShadingMode(mode);
            const auto ours = [&] {
                RenderScene(w->buffers, w->mesh, w->view, w->maps, w->lights, settings);
            };
            const auto theirs = [&] { DrawGlFrame(gl, o, kind.kind, w->view); };
            const auto reference = [&] { DrawGlFrame(gl, o, kind.reference, w->view); };
            // Warm: buffers sized, shaders compiled for this state.
            ours();
            if (kind.referenceWhat)
                reference();
            theirs();
            std::vector<std::function<void()>> sides{ours, theirs};
            if (kind.referenceWhat)
                sides.push_back(reference);
            const SideTimes times = TimeSides(frames, w->view, sides);
            const double oursMs = times.medianMs[0], llvmMs = times.medianMs[1];
            const double referenceMs = kind.referenceWhat ? times.medianMs[2] : 0.0;
            const size_t fresh = times.freshBytes;
            const long faults = times.faults;
            // The last frames drawn: ours, and the matching kind, at the start angle.
            ours();
            theirs();
            if (!dump.empty()) {
                // OSMesa's rows run bottom up; the view's top down.
                std::vector<uint32_t> flipped(size_t(kWidth) * kHeight);
                for (int y = 0; y < kHeight; ++y)
                    std::memcpy(&flipped[size_t(y) * kWidth],
                                frame.data() + size_t(kHeight - 1 - y) * kWidth * 4,
                                size_t(kWidth) * 4);
                const std::string stem = dump + "/" + w->name + "_mode_" + std::to_string(mode);
                std::string error;
                if (!WritePngFile(stem + "_llvmpipe.png", flipped.data(), kWidth, kHeight, error) ||
                    !WritePngFile(stem + "_ours.png", w->buffers.color.data(), kWidth, kHeight,
                                  error))
                    std::fprintf(stderr, "--dump: %s\n", error.c_str());
            }
            char goal[16] = "-";
            if (kind.goal > 0) {
                std::snprintf(goal, sizeof goal, "%.0fx", kind.goal);
                if (first)
                    summary.push_back({w->name, mode, kind.goal, {}});
                summary[line++].ratios.push_back(llvmMs / oursMs);
            }
            std::printf("%-14s %9u %4d %-38.38s %-16s %9.2f %9.2f %6.2fx %5s %11zu %7ld\n",
                        w->name.c_str(), w->mesh.faceCount, mode,
                        std::string(ModeInfo(ShadingMode(mode)).name).c_str(), kind.what, oursMs,
                        llvmMs, llvmMs / oursMs, goal, fresh, faults);
            if (kind.referenceWhat)
                std::printf("%-14s %9s %4s %-38s %-16s %9.2f %9.2f %6.2fx %5s\n", "", "", "",
                            "  (for reference)", kind.referenceWhat, oursMs, referenceMs,
                            referenceMs / oursMs, "-");
            std::fflush(stdout);
        }
        GLuint textures[] = {gl.texture, gl.bilinear, gl.second};
        glDeleteTextures(3, textures);
        glDeleteBuffers(5, o.buffers);
        glDeleteVertexArrays(1, &o.arrays);
    }
}

// Each line with a goal over the rounds: the median and the least ratio, and in how many
// rounds it met its goal.
void PrintRoundSummary(const std::vector<RoundFigures>& lines, int rounds)
{
    std::printf("\nover %d rounds:\n%-14s %4s %-38s %5s %7s %7s %11s\n", rounds, "object", "mode",
                "name", "goal", "median", "least", "goal met");
    for (const RoundFigures& f : lines) {
        std::vector<double> r = f.ratios;
        std::sort(r.begin(), r.end());
        const size_t n = r.size();
        const double median = n % 2 ? r[n / 2] : 0.5 * (r[n / 2 - 1] + r[n / 2]);
        const auto met = std::count_if(r.begin(), r.end(), [&](double x) { return x >= f.goal; });
        std::printf("%-14s %4d %-38.38s %4.0fx %6.2fx %6.2fx %5td of %zu\n", f.object.c_str(),
                    f.mode, std::string(ModeInfo(ShadingMode(f.mode)).name).c_str(), f.goal, median,
                    r.front(), met, n);
    }
}

int main(int argc, char** argv)
{
    int frames = 20;
    int rounds = 1;
    std::vector<int> modes;
    for (int m = 0; m < kShadingModeCount; ++m)
        modes.push_back(m);
    std::vector<std::string> files;
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            frames = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--modes=", 8) == 0)
            modes = ParseModes(argv[i] + 8);
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::clamp(std::atoi(argv[i] + 9), 1, 100);
        else if (std::strncmp(argv[i], "--dump=", 7) == 0)
            dump = argv[i] + 7;
        else
            files.push_back(argv[i]);
    }
    setenv("LP_NUM_THREADS", "2", 0);  // before the context: llvmpipe reads it at start

    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_BGRA,
                              OSMESA_DEPTH_BITS,
                              24,
                              OSMESA_PROFILE,
                              OSMESA_COMPAT_PROFILE,
                              0};
    OSMesaContext context = OSMesaCreateContextAttribs(attributes, nullptr);
    std::vector<unsigned char> frame(size_t(kWidth) * kHeight * 4);
    if (!context || !OSMesaMakeCurrent(context, frame.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        std::fprintf(stderr, "OSMesa gives no context\n");
        return 1;
    }
    std::printf("llvmpipe: %s, %s, LP_NUM_THREADS=%s; %d x %d; median of %d frames\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                std::getenv("LP_NUM_THREADS"), kWidth, kHeight, frames);

    std::vector<std::unique_ptr<World>> worlds;
    if (files.empty())
        for (const char* name : bench::kGeneratedWorlds)
            worlds.push_back(bench::GeneratedWorld(name));
    for (const std::string& f : files) {
        std::unique_ptr<World> w = bench::FileWorld(f);
        if (!w)
            return 1;
        worlds.push_back(std::move(w));
    }

    GlState gl;
    for (int k = 0; k <= int(GlKind::kPoints); ++k)
        gl.programs[k] = Program(GlKind(k));
    gl.peel = MakePeelTargets();

    std::vector<RoundFigures> summary;
    for (int round = 0; round < rounds; ++round) {
        if (rounds > 1)
            std::printf("round %d of %d\n", round + 1, rounds);
        CompareRound(worlds, gl, modes, frames, dump, frame, summary, round == 0);
    }
    if (rounds > 1)
        PrintRoundSummary(summary, rounds);
    OSMesaDestroyContext(context);
    return 0;
}
