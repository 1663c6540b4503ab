// 1,000 draws of a quad into a 16 x 16 viewport on the OpenGL ES 3.0 device, each after
// Material::SetPass of a material whose one GLSL pass reads four properties, against raw GL doing
// glUseProgram, the four uniforms and the draw for the same program text. The two take turns in
// one loop so that load on the machine falls on both alike; the run reports setpass/raw, the time
// of the material path over the raw one (goal: at most 3).

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
// Draws the same quad through the engine's material path and through plain GL calls, in one
// context. The Scenario sets up both paths once and sets ready only if both can run; otherwise the
// benchmark skips. Each iteration times a batch of material draws and then a batch of raw draws.
// Because the raw batch changes GL state behind the device's back, it ends by telling the device
// to forget its cached state.
const int kDraws = 1000;
const int kTarget = 16;

const char* const kVertex = "attribute vec4 _glesVertex;\n"
                            "uniform vec4 _Offset;\n"
                            "uniform float _Scale;\n"
                            "void main() { gl_Position = vec4(_glesVertex.xyz * _Scale, 1.0) + _Offset; }\n";
// A GLSL ES fragment shader has no default precision for floats, so the lowp qualifiers are needed
// for this to compile.
const char* const kFragment = "uniform lowp vec4 _Color;\n"
                              "uniform lowp vec4 _Tint;\n"
                              "void main() { gl_FragColor = _Color * _Tint; }\n";

// The property defaults match the constants in DrawRaw, so both paths upload the same values: (1,
// 0.5, 0.25, 1) times (0.5, 0.5, 0.5, 1) gives the colour (0.5, 0.25, 0.125, 1).
std::string ShaderText()
{
    const std::string glsl = std::string("#ifdef VERTEX\n") + kVertex + "#endif\n#ifdef FRAGMENT\n" + kFragment + "#endif\n";
    return "Shader \"Bench/FourProperties\" { Properties { _Color (\"Colour\", Color) = (1, 0.5, 0.25, 1)"
           " _Tint (\"Tint\", Color) = (0.5, 0.5, 0.5, 1) _Offset (\"Offset\", Vector) = (0, 0, 0, 0)"
           " _Scale (\"Scale\", Float) = 1 } SubShader { Pass { Cull Off ZTest Always ZWrite Off"
           " Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3\n" + glsl + "\" } } } } }";
}

// Compile errors are not reported here; a shader that failed to compile makes the link fail, which
// the Scenario checks through GL_LINK_STATUS.
GLuint Compile(GLenum type, const char* text)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

struct Scenario
{
    Scenario()
    {
        // Returning early leaves ready false and the pointers null, so callers must test ready
        // before drawing.
        if (!harness.SetUp(QuarnTest::GLESVersion::kGLES3))
        {
            std::fprintf(stderr, "no OpenGL ES 3.0 context: %s\n", harness.GetError().c_str());
            return;
        }
        scene.Start(harness.Device());
        harness.IdentityMatrices();
        harness.Device().SetViewport(0, 0, kTarget, kTarget);
        material = &scene.NewMaterial(ShaderText());
        quad = harness.MakeQuads({{-1, -1, 1, 1, 0}});

        // The raw path: the same program text, its own buffers, attribute set up once.
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
        // A bound location takes effect only at the next link, so this has to precede
        // glLinkProgram. Location 0 is the one enabled for the positions below.
        glBindAttribLocation(program, 0, "_glesVertex");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // The order fixes the indices DrawRaw uses: 0 is _Color, 1 _Tint, 2 _Offset and 3 _Scale.
        const char* names[4] = {"_Color", "_Tint", "_Offset", "_Scale"};
        for (int i = 0; i < 4; ++i)
            uniforms[i] = glGetUniformLocation(program, names[i]);
        const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        // Two triangles share the diagonal from (-1, -1) to (1, 1) and together cover the whole
        // viewport.
        const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(2, buffers);
        ready = linked != 0 && material->GetShader()->IsSupported();
        if (!ready)
            std::fprintf(stderr, "the benchmark's program does not link or its shader does not run\n");
        // The vertex array is bound first because it records the index buffer binding and the
        // attribute layout. DrawRaw then needs only this one object bound.
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        // The engine forgets what it believed was bound.
        harness.Device().InvalidateState();
    }

    void DrawWithMaterial()
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const ChannelAssigns* channels = material->SetPass(0, 0);
            quad->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        // Waits for the GPU, so this batch's work is charged to the material time and does not
        // spill into the raw batch that follows.
        glFinish();
    }

    void DrawRaw()
    {
        // Bound once per batch, outside the loop, since the vertex layout is not part of the
        // per-draw work being compared.
        glBindVertexArray(vertexArray);
        for (int i = 0; i < kDraws; ++i)
        {
            // Set again for each draw although it never changes, to stand against the SetPass call
            // per draw. The uniform calls act on the current program, so it must come before them.
            glUseProgram(program);
            glUniform4f(uniforms[0], 1, 0.5F, 0.25F, 1);
            glUniform4f(uniforms[1], 0.5F, 0.5F, 0.5F, 1);
            glUniform4f(uniforms[2], 0, 0, 0, 0);
            glUniform1f(uniforms[3], 1);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        glBindVertexArray(0);
        // The device cannot see the direct GL calls above, and with stale state it could skip a
        // bind it still needs. The next material batch pays for setting that state again, spread
        // over 1,000 draws.
        harness.Device().InvalidateState();
    }

    QuarnTest::GfxDeviceGLESHarness harness;
    MaterialGLESScene scene;
    Quarn::Material* material = nullptr;
    VBO* quad = nullptr;
    GLuint program = 0;
    GLint uniforms[4] = {};
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    bool ready = false;
};

// Built on first call and not during static initialisation; later calls of the benchmark function
// reuse the same context and programs.
Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

void BM_MaterialSetPassAgainstRawGL(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scenario& s = GetScenario();
    if (!s.ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    double materialSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        s.DrawWithMaterial();
        const Clock::time_point t1 = Clock::now();
        s.DrawRaw();
        const Clock::time_point t2 = Clock::now();
        materialSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The guard avoids dividing by zero when no iteration ran. The two times are microseconds per
    // batch of 1,000 draws, so 2,500 means 2.5 microseconds a draw. The benchmark's own reported
    // time covers both batches together.
    if (rawSeconds > 0)
    {
        state.counters["setpass_us"] = materialSeconds * 1e6 / double(state.iterations());
        state.counters["raw_us"] = rawSeconds * 1e6 / double(state.iterations());
        state.counters["setpass/raw"] = materialSeconds / rawSeconds;
    }
}
BENCHMARK(BM_MaterialSetPassAgainstRawGL)->Unit(benchmark::kMillisecond);
} // namespace
