// The camera fade: one overlay however often it is added, its place, colour and black screen
// texture, the error before it exists, the colour tweens on its alpha, and the overlay drawn over a
// camera's view on real devices.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Vector3;
using testing::ElementsAre;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
// Checks the camera fade from two sides: script-level tests read the overlay's fields and tween
// colours back, and a drawing test reads pixels from a GLES view. The helpers reach the overlay
// through the static daRuzuv::cameraFade, so they may be called only after CameraFadeAdd() has set
// it. Tweens are not left to run by time: a test fetches the newest one, calls Initialize() to
// fill its colours and then sets a percentage. Drawing needs one more step, a frame run after each
// change, before a pixel shows it.
constexpr const char kFadeError[] =
    "daRuzuv Error: You must first add a camera fade object with CameraFadeAdd() before atttempting to use camera fading.";

// Passing the colour through a lambda reads it once, so the four channels come from the same call.
// The overlay must exist, as cameraFade is dereferenced unchecked.
std::array<float, 4> FadeColor()
{
    return [](Color c) { return std::array<float, 4>{c.r, c.g, c.b, c.a}; }(
        daRuzuv::cameraFade->GetComponent<QuarnEngine::GUITexture>()->get_color());
}

// Adds the bool of an exact name comparison, 0 or 1 per object, so duplicates are counted and a
// second overlay would show as 2.
int CountNamed(const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID_GameObject, &objects, false);
    int count = 0;
    for (Object* object : objects)
        count += std::string(object->GetName()) == name;
    return count;
}

// The fade's texture, as its GUITexture holds it.
Texture* FadeTexture()
{
    Ref<QuarnEngine::GUITexture> element = daRuzuv::cameraFade->GetComponent<QuarnEngine::GUITexture>();
    // The instance ID leads from the script object to its native one. If the ID finds nothing, or
    // an object of another type, the cast gives null and so does the helper.
    auto* native = dynamic_cast<GUITexture*>(Object::IDToPointerNoThreadCheck(element->GetInstanceID()));
    return native != nullptr ? native->GetTexture() : nullptr;
}

// The fade's texture: the screen's size, ARGB32, black wherever it is read.
void ExpectBlackScreenTexture(int width, int height)
{
    auto* texture = dynamic_cast<Texture2D*>(FadeTexture());
    // A failed ASSERT leaves only this helper, not the test that called it; it is here to keep the
    // lines below from using null.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), width);
    EXPECT_EQ(texture->GetDataHeight(), height);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    // The native texture is wrapped again for scripts because the pixels are read through the
    // script call GetPixelBilinear.
    Ref<QuarnEngine::Texture2D> script =
        Ref<QuarnEngine::Texture2D>::FromObject(reinterpret_cast<QuarnEngine::Texture2D*>(Scripting::ScriptingWrapperFor(texture)));
    // Two opposite corners and the middle, kept just inside the edges: on a 640 wide texture u =
    // 0.01 is about 6 texels in.
    for (const auto& [u, v] : std::vector<std::pair<float, float>>{{0.01F, 0.01F}, {0.5F, 0.5F}, {0.99F, 0.99F}})
    {
        const Color pixel = script->GetPixelBilinear(u, v);
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ((std::array<float, 4>{pixel.r, pixel.g, pixel.b, pixel.a}), (std::array<float, 4>{0, 0, 0, 1})) << u << ", " << v;
    }
}

using CameraFade = TweenScene;

TEST_F(CameraFade, OneOverlayAtTheDefaultDepthWithABlackScreenTexture)
{
    // With no overlay yet, both forms log the same error, and neither leaves a tween in the
    // registry.
    daRuzuv::CameraFadeTo(1, 2);
    daRuzuv::CameraFadeFrom(daRuzuv::Hash("amount", 1));
    EXPECT_THAT(LogStartingWith("daRuzuv"), ElementsAre(kFadeError, kFadeError));
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 0);

    // The size is set before the overlay is added, since the texture is expected to have the
    // screen's measures, 640 by 960.
    GetScreenManager().SetupScreenManagerEditor(640, 960);
    Ref<QuarnEngine::GameObject> fade = daRuzuv::CameraFadeAdd();
    ASSERT_NE(fade, nullptr);
    ExpectBlackScreenTexture(640, 960);
    EXPECT_EQ(daRuzuv::CameraFadeAdd(), nullptr);
    EXPECT_EQ(CountNamed("daRuzuv Camera Fade"), 1);
    EXPECT_EQ(Components(fade->get_transform()->get_position()), (std::array<float, 3>{0.5F, 0.5F, 999999}));
    // Middle grey with alpha 0, so a newly added overlay is invisible until a fade raises its
    // alpha.
    EXPECT_EQ(FadeColor(), (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0}));

    daRuzuv::CameraFadeDepth(10);
    EXPECT_EQ(Components(fade->get_transform()->get_position()), (std::array<float, 3>{0.5F, 0.5F, 10}));
}

TEST_F(CameraFade, FadesTweenTheOverlaysAlphaAndDestroyLetsANewOneBeAdded)
{
    daRuzuv::CameraFadeAdd();
    daRuzuv::CameraFadeTo(1, 2);
    Ref<daRuzuv> to = NewestTween(daRuzuv::cameraFade);
    ASSERT_NE(to, nullptr);
    to->Initialize();
    EXPECT_EQ(to->type->ToUTF8(), "color");
    EXPECT_EQ(to->time, 2.0F);
    // A Vector3 holds three channels, so the start is checked by r, g and a, and the end below by
    // r, b and a.
    EXPECT_EQ(Components(Vector3((*to->colors)[0].r, (*to->colors)[0].g, (*to->colors)[0].a)), (std::array<float, 3>{0.5F, 0.5F, 0}));
    EXPECT_EQ(Components(Vector3((*to->colors)[1].r, (*to->colors)[1].b, (*to->colors)[1].a)), (std::array<float, 3>{0.5F, 0.5F, 1}));
    // A quarter of the way from alpha 0 to 1 is 0.25. The overlay is left there on purpose: the
    // next fade has to return to it.
    to->SetTweenPercent(0.25F);
    EXPECT_EQ(FadeColor(), (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0.25F}));

    // From 1 at once, back to the colour it had.
    daRuzuv::CameraFadeFrom(1, 1);
    EXPECT_EQ(FadeColor(), (std::array<float, 4>{0.5F, 0.5F, 0.5F, 1}));
    Ref<daRuzuv> from = NewestTween(daRuzuv::cameraFade);
    from->Initialize();
    // The end is alpha 0.25, where the first tween left the overlay, and not the 0 it was created
    // with.
    EXPECT_EQ(((std::array<float, 4>{(*from->colors)[1].r, (*from->colors)[1].g, (*from->colors)[1].b, (*from->colors)[1].a})),
              (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0.25F}));

    daRuzuv::CameraFadeDestroy();
    // The count is taken a frame later, so a removal that waits for the end of the frame has
    // happened by then.
    RunFrames(1);
    EXPECT_EQ(CountNamed("daRuzuv Camera Fade"), 0);
    daRuzuv::CameraFadeDepth(3); // nothing to move
    // While an overlay exists this call returns null, so a result here also shows that the
    // destroyed one is no longer held.
    EXPECT_NE(daRuzuv::CameraFadeAdd(), nullptr);
    EXPECT_EQ(CountNamed("daRuzuv Camera Fade"), 1);
}

// A camera clearing its view to yellow, with a GUI layer that draws screen textures.
class CameraFadeDrawing : public PlayerGLESFixtureOn<ScriptSceneFixture>
{
protected:
    void SetUp() override
    {
        RegisterTweenEngineCalls();
        PlayerGLESFixtureOn<ScriptSceneFixture>::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override { return {{kDARuzuvAssemblyName, &RegisterDARuzuvAssembly}}; }
    std::vector<SceneObject> SceneObjects() const override
    {
        const SceneObject::Setup camera = [](Quarn::GameObject& gameObject) {
            Camera& c = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
            c.SetClearFlags(kCameraClearSolidColor);
            // Opaque yellow has no blue, so a black overlay darkens red and green while blue has
            // to stay 0.
            c.SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
            AddComponentOfClass(gameObject, ClassID_GUILayer);
        };
        return {{"Camera", "", true, {}, {}, camera}};
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        // Both captures are copies, because the returned function runs after this method's locals
        // are gone.
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteBuiltinResources(folder); // the screen texture's material
        };
    }
};

TEST_P(CameraFadeDrawing, AFadeToOneBlacksOutTheView)
{
    ASSERT_TRUE(StartPlayer());
    // Screen size and window rectangle are both kSize, so the overlay's texture and the view cover
    // the pixels read below.
    GetScreenManager().SetupScreenManagerEditor(kSize, kSize);
    GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    ASSERT_NE(daRuzuv::CameraFadeAdd(), nullptr);
    ExpectBlackScreenTexture(kSize, kSize);
    RunFrames(1);
    const QuarnTest::RGBA8 yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(ReadPixel(kSize / 2, kSize / 2), yellow);

    daRuzuv::CameraFadeTo(1, 1);
    Ref<daRuzuv> tween = NewestTween(daRuzuv::cameraFade);
    tween->Initialize();
    // The screen texture's colour counts twice (0.5 is the texture as it is): alpha 0.25 covers half.
    tween->SetTweenPercent(0.25F);
    RunFrames(1);
    const QuarnTest::RGBA8 half = ReadPixel(kSize / 2, kSize / 2);
    // Half cover leaves 255 * (1 - 2 * 0.25) = 127.5, hence 128 with a tolerance of 2 for
    // rounding.
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.g, 128, 2);
    EXPECT_EQ(half.b, 0);

    // Doubled, this alpha is beyond 1, so the cover is complete and even the four sampled points
    // must be exactly black.
    tween->SetTweenPercent(1.0F);
    RunFrames(1);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {kSize / 2, kSize / 2}, {kSize - 1, kSize - 1}, {0, kSize - 1}})
        EXPECT_EQ(ReadPixel(x, y), black) << x << ", " << y;
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A TEST_P runs only for the parameters given here, one run per GLES version.
INSTANTIATE_TEST_SUITE_P(GLES, CameraFadeDrawing, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
