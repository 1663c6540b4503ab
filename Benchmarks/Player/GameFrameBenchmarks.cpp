// One frame of the game mid-round through the player loop, on the OpenGL ES 3.0 device over the
// headless Mesa context at 640 x 1136 (llvmpipe), against the simplest loop that draws the same in
// raw OpenGL ES in the same context: a clear, then one blended textured quad per thing the frame
// shows (sprites and meshes by their screen bounds, canvas elements by their rectangles), each with
// a copy of the texture the engine samples for it. Both wait for the GPU (glFinish), so the figures
// compare work, not queueing. The data folder is the game's own, as the builder writes it; the
// rounds run on the manual clock at 1/60 s a frame, with a press every 0.2 s.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/TemporaryPreferences.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace
{
const int kWidth = 640, kHeight = 1136;
const double kFrame = 1.0 / 60.0;

// A screen rectangle in pixels and the texture drawn over it.
struct Quad
{
    float x0, y0, x1, y1;
    Texture2D* texture;
};

const char kVertexShader[] = "attribute vec2 position;\nattribute vec2 uv;\nvarying mediump vec2 v;\n"
                             "void main() { v = uv; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char kFragmentShader[] = "uniform sampler2D tex;\nvarying mediump vec2 v;\n"
                               "void main() { gl_FragColor = texture2D(tex, v); }\n";

GLuint Compile(GLenum type, const char* text)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The raw loop: its program, one buffer with every quad and a copy of every texture.
struct RawLoop
{
    void Prepare(const std::vector<Quad>& frameQuads)
    {
        quads = frameQuads;
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glBindAttribLocation(program, 0, "position");
        glBindAttribLocation(program, 1, "uv");
        glLinkProgram(program);
        std::vector<float> vertices;
        for (const Quad& q : quads)
        {
            const float x0 = q.x0 / kWidth * 2 - 1, x1 = q.x1 / kWidth * 2 - 1, y0 = q.y0 / kHeight * 2 - 1, y1 = q.y1 / kHeight * 2 - 1;
            const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}};
            for (const auto& corner : corners)
                vertices.insert(vertices.end(), corner, corner + 4);
            textures.push_back(Copy(*q.texture));
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    GLuint Copy(Texture2D& texture)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const bool alpha = texture.GetTextureFormat() == kTexFormatAlpha8;
        const GLenum format = alpha ? GL_ALPHA : GL_RGBA;
        std::vector<uint8_t> white(size_t(texture.GetDataWidth()) * texture.GetDataHeight() * (alpha ? 1 : 4), 255);
        const uint8_t* texels = texture.GetRawImageData() != nullptr ? texture.GetRawImageData() : white.data();
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), texture.GetDataWidth(), texture.GetDataHeight(), 0, format, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }

    void Draw(const QuarnTest::HeadlessGLContext& context)
    {
        // The context's own framebuffer, which the engine draws into as the view's back buffer.
        context.BindFramebuffer();
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glActiveTexture(GL_TEXTURE0);
        for (size_t i = 0; i < quads.size(); ++i)
        {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glDrawArrays(GL_TRIANGLES, GLint(i * 6), 6);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
    }

    std::vector<Quad> quads;
    std::vector<GLuint> textures;
    GLuint program = 0, buffer = 0;
};

Camera* MainCamera()
{
    std::vector<Object*> cameras;
    Object::FindObjectsOfType(ClassID_Camera, &cameras, true);
    for (Object* object : cameras)
    {
        Camera& camera = *static_cast<Camera*>(object);
        if (camera.GetEnabled() && camera.GetGameObject().IsActive())
            return &camera;
    }
    return nullptr;
}

void AddScreenQuad(std::vector<Quad>& quads, Vector3f a, Vector3f b, Texture2D* texture)
{
    Quad q{std::max(0.0f, std::min(a.x, b.x)), std::max(0.0f, std::min(a.y, b.y)), std::min(float(kWidth), std::max(a.x, b.x)),
           std::min(float(kHeight), std::max(a.y, b.y)), texture};
    if (texture != nullptr && q.x1 > q.x0 && q.y1 > q.y0)
        quads.push_back(q);
}

Texture2D* MainTexture(Renderer& renderer)
{
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    Quarn::Material* material = renderer.GetMaterial(0);
    if (material == nullptr)
        return nullptr;
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    return dynamic_cast<Texture2D*>(material->GetTexture(mainTex));
}

// What the frame shows, as screen rectangles with their textures.
std::vector<Quad> FrameQuads()
{
    std::vector<Quad> quads;
    Camera* camera = MainCamera();
    if (camera == nullptr)
        return quads;
    for (int classID : {ClassID_SpriteRenderer, ClassID_MeshRenderer})
    {
        std::vector<Object*> renderers;
        Object::FindObjectsOfType(classID, &renderers, true);
        for (Object* object : renderers)
        {
            Renderer& renderer = *static_cast<Renderer*>(object);
            if (!renderer.GetEnabled() || !renderer.GetGameObject().IsActive())
                continue;
            Texture2D* texture = MainTexture(renderer);
            if (classID == ClassID_SpriteRenderer)
            {
                Sprite* sprite = static_cast<SpriteRenderer&>(renderer).GetSprite();
                texture = sprite != nullptr ? static_cast<Texture2D*>(sprite->GetRenderDataForPlayMode().texture) : nullptr;
            }
            AABB bounds;
            renderer.GetWorldAABB(bounds);
            AddScreenQuad(quads, camera->WorldToScreenPoint(bounds.GetMin()), camera->WorldToScreenPoint(bounds.GetMax()), texture);
        }
    }
    std::vector<Object*> elements;
    Object::FindObjectsOfType(ClassID_CanvasRenderer, &elements, true);
    for (Object* object : elements)
    {
        UI::CanvasRenderer& element = *static_cast<UI::CanvasRenderer*>(object);
        GameObject& gameObject = element.GetGameObject();
        UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(&gameObject.GetComponentTransform());
        if (!gameObject.IsActive() || rect == nullptr)
            continue;
        Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointerNoThreadCheck(element.GetTextureID()));
        const Rectf r = rect->GetRect();
        Vector3f a = rect->TransformPoint(Vector3f(r.x, r.y, 0)), b = rect->TransformPoint(Vector3f(r.x + r.width, r.y + r.height, 0));
        UI::Canvas* canvas = static_cast<UI::Canvas*>(FindAncestorComponentExactTypeImpl(gameObject, ClassID_Canvas));
        UI::RectTransform* root = canvas != nullptr ? dynamic_cast<UI::RectTransform*>(&canvas->GetGameObject().GetComponentTransform()) : nullptr;
        if (canvas != nullptr && canvas->GetRenderMode() != UI::kScreenSpaceOverlay)
        {
            a = camera->WorldToScreenPoint(a);
            b = camera->WorldToScreenPoint(b);
        }
        else if (root != nullptr)
        {
            // An overlay canvas's rectangle is the screen.
            const Rectf screen = root->GetRect();
            if (screen.width <= 0 || screen.height <= 0)
                continue;
            for (Vector3f* p : {&a, &b})
            {
                const Vector3f local = root->InverseTransformPoint(*p);
                *p = Vector3f((local.x - screen.x) / screen.width * kWidth, (local.y - screen.y) / screen.height * kHeight, 0);
            }
        }
        AddScreenQuad(quads, a, b, texture);
    }
    return quads;
}

struct GameRound
{
    GameRound()
    {
        if (!WriteDataFolder(folder / "Data"))
        {
            std::fprintf(stderr, "the data folder was not written\n");
            return;
        }
        // The player's classes, with the modules the game's scene uses.
        AddModuleClassRegistration(&RegisterAnimationClasses);
        AddModuleClassRegistration(&RegisterUIClasses);
        RuntimeInitialize();
        log = std::make_unique<LogCapture>();
        // The game's folder runs script components, on every area the player binds.
        StartGameScripting();
        SetContextHooksGLES20(nullptr);
        SetContextHooksGLES30(nullptr);
        if (!harness.SetUp(QuarnTest::GLESVersion::kGLES3, kWidth, kHeight))
        {
            std::fprintf(stderr, "no OpenGL ES 3.0 context: %s\n", harness.GetError().c_str());
            return;
        }
        gGraphicsCaps.maxTextureSize = 4096;
        // Off the machine's audio device: what is measured does not depend on one being there.
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_NOSOUND);
        if (!PlayerInitEngineNoGraphics(folder / "Data", folder.Path()) || !PlayerInitEngineGraphics())
        {
            std::fprintf(stderr, "the player did not start\n");
            return;
        }
        // The shell's view size, which cameras draw into, before the scene wakes (its share service sizes
        // its picture by the screen then).
        GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        GetScreenManager().SetupScreenManagerEditor(float(kWidth), float(kHeight)); // overlay canvases span it
        PlayerLoadFirstLevel();
        // The level starts and its colour blends in; a press launches the ball, which then flies.
        Frames(60);
        GetInputManager().SetKeyState(kMouseButtonKey0, true);
        Frames(1);
        GetInputManager().SetKeyState(kMouseButtonKey0, false);
        Frames(20);
        raw.Prepare(FrameQuads());
        ready = true;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            clock.Advance(kFrame);
            PlayerLoop();
        }
    }

    TempFolder folder;
    TemporaryPreferences preferences;
    ManualClock clock;
    std::unique_ptr<LogCapture> log;
    QuarnTest::GfxDeviceGLESHarness harness;
    RawLoop raw;
    bool ready = false;
};

GameRound& GetRound()
{
    static GameRound round;
    return round;
}

template<class F>
double Seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GameFrameAgainstRawQuads(benchmark::State& state)
{
    GameRound& round = GetRound();
    if (!round.ready)
    {
        state.SkipWithError("the game did not start on OpenGL ES 3.0");
        return;
    }
    std::vector<double> ratios, frames;
    BenchmarkReport::PairedSides sides([&] { return Seconds([&] { round.Frames(1); }); }, [&] { return Seconds([&] { round.raw.Draw(round.harness.Context()); }); });
    // A press every 0.2 s (the bar's reactivation time) keeps rounds going: it raises the bar, and
    // after a game over restarts the level and launches the ball again.
    int frame = 0;
    sides.beforeEach = [&] { GetInputManager().SetKeyState(kMouseButtonKey0, frame++ % 12 == 0); };
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        frames.push_back(seconds.measured);
        state.SetIterationTime(seconds.measured);
    });
    if (frames.empty())
        return;
    double sum = 0;
    for (double f : frames)
        sum += f;
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    state.counters["x_raw"] = BenchmarkReport::Median(ratios);
    state.counters["mean_of_16.7ms"] = sum / double(frames.size()) / (1.0 / 60.0);
    state.counters["p99_of_16.7ms"] = p99 / (1.0 / 60.0);
    state.counters["quads"] = double(round.raw.quads.size());
}
BENCHMARK(BM_GameFrameAgainstRawQuads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_GameFrameAgainstRawQuads/manual_time";
    BenchmarkReport::PrintGoal("one game frame through the player loop / a clear and the frame's quads in raw OpenGL ES "
                               "(640x1136, llvmpipe, paired median)",
                               recorder.Counter(name, "x_raw"), 2.0, true);
    const double mean = recorder.Counter(name, "mean_of_16.7ms"), p99 = recorder.Counter(name, "p99_of_16.7ms");
    if (mean > 0)
        std::printf("game frame: mean %.3f, 99th percentile %.3f of 16.7 ms (%.0f quads)\n", mean, p99,
                    recorder.Counter(name, "quads"));
    return code;
}
