// Texts, images and masks in the player: an overlay canvas the builder writes, the UI library's
// components on it, frames run on the manual clock. What the components hand over is read from
// their native canvas renderers.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine.UI/UI/FontUpdateTracker.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Mask.h"
#include "Scripts/QuarnEngine.UI/UI/StencilMaterial.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneFixture.h"
#include "Tests/Support/DynamicFontResource.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Oxbind::Ref;
using System::String;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::Text;

// A text that counts its geometry updates, so a test sees which texts a font rebuild reached.
namespace TextImageSceneScripts
{
class CountingText final : public QuarnEngine::UI::Text
{
    OXBIND_CLASS(CountingText, QuarnEngine::UI::Text)
public:
    int32_t geometryUpdates = 0;

protected:
    void UpdateGeometry() override
    {
        ++geometryUpdates;
        Text::UpdateGeometry();
    }
};

// Counts the dirtying callbacks of a graphic.
class DirtyCounter final : public System::Object
{
    OXBIND_CLASS(DirtyCounter, System::Object)
public:
    DirtyCounter() = default;
    void Vertices() { ++vertices; }
    void Layout() { ++layout; }
    int32_t vertices = 0;
    int32_t layout = 0;
};
} // namespace TextImageSceneScripts

OXBIND_DEFINE_CLASS(TextImageSceneScripts, CountingText)

void TextImageSceneScripts::CountingText::Bind(Oxbind::ClassBuilder<CountingText>& c)
{
    c.Field("geometryUpdates", &CountingText::geometryUpdates);
    c.Override("UpdateGeometry", &CountingText::UpdateGeometry, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(TextImageSceneScripts, DirtyCounter)

void TextImageSceneScripts::DirtyCounter::Bind(Oxbind::ClassBuilder<DirtyCounter>& c)
{
    c.Field("vertices", &DirtyCounter::vertices);
    c.Field("layout", &DirtyCounter::layout);
    c.Method("Vertices", &DirtyCounter::Vertices);
    c.Method("Layout", &DirtyCounter::Layout);
}

namespace
{
using TextImageSceneScripts::CountingText;
using TextImageSceneScripts::DirtyCounter;

const char kAssemblyName[] = "QuarnEngine.UI.TextImageTests.dll";
const char kCountingText[] = "[QuarnEngine.UI.TextImageTests.dll]TextImageSceneScripts.CountingText";
const char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";
const char kMask[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Mask";
const char kText[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Text";

void RegisterTextImageScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<CountingText>().Class<DirtyCounter>();
}

const UI::CanvasRenderer& RendererOf(const char* gameObject)
{
    return *FindGameObject(gameObject)->QueryComponent<UI::CanvasRenderer>();
}

template<class T>
T& Produce(int classID, const char* name)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object->Reset();
    object->SetName(name);
    return *object;
}

class UISceneBase : public UISceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kAssemblyName, &RegisterTextImageScripts}; }
    // The builder runs the scripts, so the components' stored fields are their constructed defaults.
    std::function<void()> ScriptFields() const override
    {
        return [] {};
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            AddDepthTextureShaders(writer, files);
            WriteBuiltinResources(folder);
        };
    }
};

// ---- Text -----------------------------------------------------------------------------------------

class TextScene : public UISceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Score", "Canvas", true, {kCountingText}, {}, SizedRect(Vector2f(120, 40), {ClassID_CanvasRenderer})},
                {"Label", "Canvas", true, {kCountingText}, {}, SizedRect(Vector2f(120, 40), {ClassID_CanvasRenderer})}};
    }
    std::vector<SceneResource> Resources() const override
    {
        SceneResource fixed{"Fonts/Static32", [](SerializedFileWriter& writer, int file) -> Object& {
                                Font& font = Produce<Font>(ClassID_Font, "Static32");
                                font.SetConvertCase(0);
                                font.SetFontSize(32);
                                writer.AddObject(file, font);
                                return font;
                            }};
        return {fixed, DejaVuDynamicFont({.material = true})};
    }
    // A stored font size beyond the limit, read back clamped.
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<Text> label = ScriptOf<Text>("Label");
            Ref<QuarnEngine::UI::FontData> fontData;
            oxbind_field_get_value(reinterpret_cast<OxbindObject*>(label.Get()),
                                   oxbind_class_get_field_from_name(Text::StaticClass(), "m_FontData"), &fontData);
            fontData->set_fontSize(500);
        };
    }

    static Ref<QuarnEngine::Font> LoadFont(const char* path)
    {
        return Oxbind::As<QuarnEngine::Font>(QuarnEngine::Resources::Load(String::New(path), Oxbind::TypeOf<QuarnEngine::Font>()));
    }

    struct TextsOnFont
    {
        Ref<CountingText> score, label;
        Ref<QuarnEngine::Font> font;
    };
    // Score ("0") and Label ("Score" at 14) on the dynamic font, laid out once.
    TextsOnFont BothTextsOnTheDynamicFont()
    {
        RunFrames(1);
        TextsOnFont texts{ScriptOf<CountingText>("Score"), ScriptOf<CountingText>("Label"), LoadFont("Fonts/Dynamic")};
        texts.label->set_fontSize(14);
        texts.score->set_font(texts.font);
        texts.label->set_font(texts.font);
        texts.score->set_text(String::New("0"));
        texts.label->set_text(String::New("Score"));
        RunFrames(1);
        return texts;
    }
};

TEST_F(TextScene, GeneratesAtTheCanvasScaleAndScalesTheQuadsBack)
{
    RunFrames(1);
    Ref<CountingText> score = ScriptOf<CountingText>("Score");
    Ref<QuarnEngine::Font> dynamic = LoadFont("Fonts/Dynamic");
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(dynamic));
    // Loaded clamped to 300 (the builder stored 500).
    EXPECT_EQ(300, ScriptOf<Text>("Label")->get_fontSize());

    score->set_font(dynamic);
    score->set_text(String::New("42"));
    RunFrames(1);
    // What the generator laid out, a quad per glyph of "42" included, is what the renderer holds.
    ASSERT_GE(RendererOf("Score").GetVertexCount(), 8);
    ASSERT_EQ(score->get_cachedTextGenerator()->get_vertexCount(), RendererOf("Score").GetVertexCount());
    QuarnEngine::TextGenerationSettings settings = score->GetGenerationSettings(QuarnEngine::Vector2(120, 40));
    EXPECT_EQ(14, settings.fontSize);
    EXPECT_FLOAT_EQ(120.0001f, settings.generationExtents.x);
    // At scale factor 2 the generator works at size 28 over twice the rect; the quads come back halved.
    score->get_canvas()->set_scaleFactor(2.0f);
    score->SetAllDirty();
    RunFrames(1);
    settings = score->GetGenerationSettings(QuarnEngine::Vector2(120, 40));
    EXPECT_EQ(28, settings.fontSize);
    EXPECT_FLOAT_EQ(240.0001f, settings.generationExtents.x);
    EXPECT_FLOAT_EQ(80.0001f, settings.generationExtents.y);
    Ref<QuarnEngine::TextGenerator::VertexList> generated = score->get_cachedTextGenerator()->get_verts();
    ASSERT_GE(generated->get_Count(), 8);
    ASSERT_EQ(generated->get_Count(), RendererOf("Score").GetVertexCount());
    for (int i = 0; i < generated->get_Count(); ++i)
    {
        EXPECT_FLOAT_EQ(generated->get_Item(i).position.x * 0.5f, RendererOf("Score").GetVertices()[i].position.x) << i;
        EXPECT_FLOAT_EQ(generated->get_Item(i).position.y * 0.5f, RendererOf("Score").GetVertices()[i].position.y) << i;
    }

    // A font of size 32 with its glyphs stored, asked for 16: two texels per unit, no generation size.
    score->get_canvas()->set_scaleFactor(1.0f);
    score->set_font(LoadFont("Fonts/Static32"));
    score->set_fontSize(16);
    EXPECT_FLOAT_EQ(2.0f, score->get_pixelsPerUnit());
    EXPECT_EQ(0, score->GetGenerationSettings(QuarnEngine::Vector2(120, 40)).fontSize);
}

TEST_F(TextScene, TextSettersMarkOnlyWhatChanged)
{
    RunFrames(1);
    Ref<Text> score = ScriptOf<Text>("Score");
    score->set_font(LoadFont("Fonts/Dynamic"));
    score->set_text(String::New("1"));
    RunFrames(1);
    Ref<DirtyCounter> counter = Oxbind::New<DirtyCounter>();
    score->RegisterDirtyVerticesCallback(Oxbind::NewDelegate<QuarnEngine::UI::Graphic::DirtyCallback>(counter, &DirtyCounter::Vertices));
    score->RegisterDirtyLayoutCallback(Oxbind::NewDelegate<QuarnEngine::UI::Graphic::DirtyCallback>(counter, &DirtyCounter::Layout));

    score->set_text(String::New("1"));
    score->set_fontSize(score->get_fontSize());
    EXPECT_EQ(0, counter->vertices);
    EXPECT_EQ(0, counter->layout);
    score->set_text(String::New(""));
    EXPECT_EQ(1, counter->vertices);
    EXPECT_EQ(0, counter->layout);
    score->set_text(nullptr);
    EXPECT_EQ(1, counter->vertices);
    score->set_text(String::New("99"));
    score->set_alignment(QuarnEngine::TextAnchor::LowerRight);
    EXPECT_EQ(3, counter->vertices);
    EXPECT_EQ(2, counter->layout);
    RunFrames(1);
    const int drawn = RendererOf("Score").GetVertexCount();
    EXPECT_GE(drawn, 8);

    // Without a font nothing is generated and the renderer keeps its quads.
    score->set_font(nullptr);
    score->set_text(String::New("1234"));
    RunFrames(1);
    EXPECT_EQ(drawn, RendererOf("Score").GetVertexCount());
}

// A font's texture rebuild, as the engine announces it after it started the glyph texture again:
// every enabled text on the font lays out again; a disabled one is no longer tracked.
TEST_F(TextScene, AFontTextureRebuildReachesItsEnabledTexts)
{
    const auto [score, label, dynamic] = BothTextsOnTheDynamicFont();
    const int32_t scoreBefore = score->geometryUpdates;
    const int32_t labelBefore = label->geometryUpdates;
    ::Font& native = *static_cast<::Font*>(dynamic->GetCachedPtr());

    ASSERT_NE(nullptr, dynamic->get_textureRebuildCallback());
    native.InvokeFontTextureRebuildCallback();
    RunFrames(1);
    EXPECT_EQ(scoreBefore + 1, score->geometryUpdates);
    EXPECT_EQ(labelBefore + 1, label->geometryUpdates);
    EXPECT_EQ(label->get_cachedTextGenerator()->get_vertexCount(), RendererOf("Label").GetVertexCount());

    label->set_enabled(false);
    native.InvokeFontTextureRebuildCallback();
    RunFrames(1);
    EXPECT_EQ(scoreBefore + 2, score->geometryUpdates);
    EXPECT_EQ(labelBefore + 1, label->geometryUpdates);
}

// A text tracked while disabled and then destroyed stays on the font's list: the rebuild callback
// takes it out while it runs and still reaches the text that moved into its place.
TEST_F(TextScene, ADestroyedTextLeftOnTheFontsListStepsAsideForTheNext)
{
    const auto [score, label, dynamic] = BothTextsOnTheDynamicFont();
    score->set_enabled(false);
    label->set_enabled(false);
    QuarnEngine::UI::FontUpdateTracker::TrackText(score);
    label->set_enabled(true); // after score on the list
    RunFrames(1);
    QuarnEngine::Object::DestroyImmediate(score);
    const int32_t labelBefore = label->geometryUpdates;
    ::Font& native = *static_cast<::Font*>(dynamic->GetCachedPtr());

    native.InvokeFontTextureRebuildCallback();
    RunFrames(1);
    EXPECT_EQ(labelBefore + 1, label->geometryUpdates);
    native.InvokeFontTextureRebuildCallback();
    RunFrames(1);
    EXPECT_EQ(labelBefore + 2, label->geometryUpdates);
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}

// Of two texts on one font, the one whose characters outgrow the glyph texture is not called back
// from inside its own layout; the other lays out again over the new texture.
TEST_F(TextScene, GrowingTheGlyphTextureRebuildsTheOtherText)
{
    const auto [score, label, dynamic] = BothTextsOnTheDynamicFont();
    const ::Font& native = *static_cast<::Font*>(dynamic->GetCachedPtr());
    const unsigned area = native.GetTexWidth() * native.GetTexHeight();
    const int32_t scoreBefore = score->geometryUpdates;
    const int32_t labelBefore = label->geometryUpdates;

    score->set_fontSize(80);
    score->set_text(String::New("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    RunFrames(1);
    EXPECT_GT(native.GetTexWidth() * native.GetTexHeight(), area);
    EXPECT_EQ(scoreBefore + 1, score->geometryUpdates);
    EXPECT_EQ(labelBefore + 1, label->geometryUpdates);
    EXPECT_GE(label->get_cachedTextGenerator()->get_vertexCount(), 20);
    EXPECT_EQ(label->get_cachedTextGenerator()->get_vertexCount(), RendererOf("Label").GetVertexCount());
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}

// ---- Image ----------------------------------------------------------------------------------------

class ImageScene : public UISceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Picture", "Canvas", true, {kImage}, {}, SizedRect(Vector2f(100, 100), {ClassID_CanvasRenderer})}};
    }

    // A script texture of w x h: opaque on the left half, transparent on the right.
    static Ref<QuarnEngine::Sprite> HalfOpaqueSprite(int w, int h)
    {
        Ref<QuarnEngine::Texture2D> texture = Oxbind::New<QuarnEngine::Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texture->SetPixel(x, y, QuarnEngine::Color(1, 1, 1, x < w / 2 ? 1.0f : 0.0f));
        texture->Apply();
        return QuarnEngine::Sprite::Create(texture, QuarnEngine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
                                           QuarnEngine::Vector2(0.5f, 0.5f));
    }

    static ::Sprite& Native(Ref<QuarnEngine::Sprite> sprite) { return *static_cast<::Sprite*>(sprite->GetCachedPtr()); }
};

TEST_F(ImageScene, ShownSpriteDensityNativeSizeAndFillSettings)
{
    RunFrames(1);
    Ref<Image> image = ScriptOf<Image>("Picture");
    // A new image: its base quad, and a raycast test that never reads a texture.
    EXPECT_EQ(Image::Type::Simple, image->get_type());
    EXPECT_EQ(Image::FillMethod::Radial360, image->get_fillMethod());
    EXPECT_FLOAT_EQ(1.0f, image->get_eventAlphaThreshold());
    EXPECT_FALSE(image->get_preserveAspect());
    EXPECT_TRUE(image->get_fillCenter());
    EXPECT_EQ(1.0f, image->get_fillAmount());
    EXPECT_TRUE(image->get_fillClockwise());
    EXPECT_EQ(0, image->get_fillOrigin());
    EXPECT_EQ(nullptr, image->get_sprite());
    EXPECT_EQ(4, RendererOf("Picture").GetVertexCount());
    EXPECT_EQ(0.0f, image->get_preferredWidth());
    EXPECT_FALSE(image->get_hasBorder());

    Ref<QuarnEngine::Sprite> main = HalfOpaqueSprite(256, 128);
    Ref<QuarnEngine::Sprite> shown = HalfOpaqueSprite(64, 32);
    Native(main).Initialize(static_cast<::Texture2D*>(main->get_texture()->GetCachedPtr()), Rectf(0, 0, 256, 128), Vector2f(0.5F, 0.5F), 200, 0, kSpriteMeshTypeFullRect, Vector4f(10, 0, 30, 0));
    image->set_sprite(main);
    image->set_overrideSprite(shown);
    // The override is shown and measured; the density is the sprite's (200 over the canvas's 100).
    EXPECT_FLOAT_EQ(2.0f, image->get_pixelsPerUnit());
    EXPECT_EQ(image->get_mainTexture(), Ref<QuarnEngine::Texture>(shown->get_texture()));
    EXPECT_FALSE(image->get_hasBorder());
    EXPECT_FLOAT_EQ(32.0f, image->get_preferredWidth());
    image->set_overrideSprite(nullptr);
    EXPECT_TRUE(image->get_hasBorder());
    image->set_type(Image::Type::Sliced);
    // The borders' 40 texels at the sprite's density: 100 texels per unit gives 40, 200 gives 20.
    for (const float density : {100.0f, 200.0f})
    {
        Native(main).Initialize(static_cast<::Texture2D*>(main->get_texture()->GetCachedPtr()), Rectf(0, 0, 256, 128), Vector2f(0.5F, 0.5F),
                                density, 0, kSpriteMeshTypeFullRect, Vector4f(10, 0, 30, 0));
        EXPECT_FLOAT_EQ(4000.0f / density, image->get_preferredWidth()) << density;
    }
    image->set_type(Image::Type::Simple);
    image->SetNativeSize();
    Ref<QuarnEngine::RectTransform> rect = image->get_rectTransform();
    EXPECT_FLOAT_EQ(128.0f, rect->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(64.0f, rect->get_sizeDelta().y);
    EXPECT_TRUE(rect->get_anchorMax().Equals(rect->get_anchorMin()));

    // Fill settings: the amount is clamped, a new method restarts from origin 0.
    image->set_fillAmount(1.7f);
    EXPECT_FLOAT_EQ(1.0f, image->get_fillAmount());
    image->set_fillAmount(-0.2f);
    EXPECT_FLOAT_EQ(0.0f, image->get_fillAmount());
    image->set_fillOrigin(2);
    image->set_fillMethod(Image::FillMethod::Radial360);
    EXPECT_EQ(2, image->get_fillOrigin());
    image->set_fillMethod(Image::FillMethod::Radial90);
    EXPECT_EQ(0, image->get_fillOrigin());

    // Loading repairs origins the method cannot use and amounts outside [0, 1].
    struct Repair
    {
        Image::FillMethod method;
        int32_t stored;
        int32_t loaded;
    };
    const Repair repairs[] = {{Image::FillMethod::Horizontal, -1, 0},     {Image::FillMethod::Radial360, -1, 0},
                              {Image::FillMethod::Horizontal, 2, 0},      {Image::FillMethod::Vertical, 2, 0},
                              {Image::FillMethod::Radial90, 2, 2},        {Image::FillMethod::Radial180, 4, 0}};
    for (const Repair& r : repairs)
    {
        image->set_fillMethod(r.method);
        image->set_fillOrigin(r.stored);
        image->OnAfterDeserialize();
        EXPECT_EQ(r.loaded, image->get_fillOrigin()) << static_cast<int>(r.method) << " " << r.stored;
    }
    // A stored amount past 1, which the setter would have clamped.
    const float storedAmount = 3.0f;
    oxbind_field_set_value(reinterpret_cast<OxbindObject*>(image.Get()), oxbind_class_get_field_from_name(Image::StaticClass(), "m_FillAmount"),
                           &storedAmount);
    image->OnAfterDeserialize();
    EXPECT_FLOAT_EQ(1.0f, image->get_fillAmount());

    // The drawn quad: the simple sprite over the rect, in the sprite's texture coordinates.
    RunFrames(1);
    ASSERT_EQ(4, RendererOf("Picture").GetVertexCount());
    EXPECT_FLOAT_EQ(-64.0f, RendererOf("Picture").GetVertices()[0].position.x);
    EXPECT_FLOAT_EQ(32.0f, RendererOf("Picture").GetVertices()[1].position.y);
}

TEST_F(ImageScene, RaycastFilterReadsTheTextureAlpha)
{
    RunFrames(1);
    Ref<Image> image = ScriptOf<Image>("Picture");
    Ref<QuarnEngine::Sprite> sprite = HalfOpaqueSprite(100, 100);
    image->set_sprite(sprite);
    // The canvas is 320 x 240 at the screen's centre; the image covers its middle 100 x 100.
    // On an overlay canvas world positions are screen pixels.
    const QuarnEngine::Vector3 position = image->get_transform()->get_position();
    const QuarnEngine::Vector2 centre(position.x, position.y);
    const QuarnEngine::Vector2 left(centre.x - 25, centre.y);
    const QuarnEngine::Vector2 right(centre.x + 25, centre.y);
    EXPECT_TRUE(image->IsRaycastLocationValid(right, nullptr)); // threshold 1: off
    image->set_eventAlphaThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr));
    EXPECT_FALSE(image->IsRaycastLocationValid(right, nullptr));
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());

    // An unreadable texture: logged with the exception's text, and a hit.
    sprite->get_texture()->Apply(false, true);
    EXPECT_TRUE(image->IsRaycastLocationValid(right, nullptr));
    ASSERT_FALSE(LogMessages().empty());
    EXPECT_THAT(LogMessages().back(),
                ::testing::StartsWith("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. Texture '"));
    EXPECT_THAT(LogMessages().back(), ::testing::EndsWith(" Also make sure to disable sprite packing for this sprite."));

    // A tightly packed sprite has no texture rectangle: logged the same way, and a hit.
    Ref<QuarnEngine::Sprite> packed = HalfOpaqueSprite(100, 100);
    const_cast<SpriteRenderData&>(Native(packed).GetRenderDataForPlayMode()).settingsRaw |= 1;
    image->set_sprite(packed);
    EXPECT_TRUE(image->IsRaycastLocationValid(right, nullptr));
    EXPECT_EQ("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. Sprite is not rectangle-packed. "
              "TextureRect is invalid. Also make sure to disable sprite packing for this sprite.",
              LogMessages().back());

    // An override shown without a sprite maps through the shown sprite.
    image->set_sprite(nullptr);
    image->set_overrideSprite(HalfOpaqueSprite(100, 100));
    EXPECT_FALSE(image->IsRaycastLocationValid(right, nullptr));
    EXPECT_TRUE(image->IsRaycastLocationValid(left, nullptr));
}

// A float property of a script material, read from the engine's material.
float MaterialFloat(Ref<QuarnEngine::Material> material, const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return static_cast<Quarn::Material*>(material->GetCachedPtr())->GetFloat(property);
}

// ---- Masks ----------------------------------------------------------------------------------------

class MaskScene : public UISceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Outer", "Canvas", true, {kImage, kMask}, {}, SizedRect(Vector2f(200, 200), {ClassID_CanvasRenderer})},
                {"Inner", "Outer", true, {kImage, kMask}, {}, SizedRect(Vector2f(100, 100), {ClassID_CanvasRenderer})},
                {"A", "Inner", true, {kImage}, {}, SizedRect(Vector2f(300, 300), {ClassID_CanvasRenderer})},
                {"B", "Inner", true, {kImage}, {}, SizedRect(Vector2f(50, 50), {ClassID_CanvasRenderer})}};
    }
};

TEST_F(MaskScene, NestedMasksShareOneStencilCopy)
{
    RunFrames(1);
    Ref<Image> a = ScriptOf<Image>("A");
    Ref<Image> b = ScriptOf<Image>("B");
    Ref<QuarnEngine::Material> copy = a->get_materialForRendering();
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(copy));
    EXPECT_EQ(copy, b->get_materialForRendering());
    EXPECT_EQ("Stencil 3 (" + a->get_defaultMaterial()->get_name()->ToUTF8() + ")", copy->get_name()->ToUTF8());
    EXPECT_TRUE(FindGameObject("Outer")->QueryComponent<UI::CanvasRenderer>()->GetIsMask());
    // Under two enabled masks: passes where the stencil holds 3.
    ASSERT_TRUE(copy->HasProperty(String::New("_StencilComp")));
    EXPECT_FLOAT_EQ(3.0f, MaterialFloat(copy, "_StencilComp"));
    EXPECT_FLOAT_EQ(3.0f, MaterialFloat(copy, "_Stencil"));

    // A point inside A but outside the inner mask's rect (100 x 100 at the centre) is refused by the
    // mask for every graphic below it.
    const QuarnEngine::Vector3 centre = a->get_transform()->get_position();
    const QuarnEngine::Vector2 inside(centre.x + 10, centre.y);
    const QuarnEngine::Vector2 outside(centre.x + 80, centre.y);
    EXPECT_TRUE(a->Raycast(inside, nullptr));
    EXPECT_FALSE(a->Raycast(outside, nullptr));
    EXPECT_TRUE(ScriptOf<Image>("Outer")->Raycast(outside, nullptr));

    // A graphic that is not maskable draws with its own material.
    b->set_maskable(false);
    EXPECT_EQ(b->get_defaultMaterial(), b->get_materialForRendering());
    b->set_maskable(true);
    RunFrames(1);

    // The copy lives while either graphic holds it.
    a->set_enabled(false);
    RunFrames(1);
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(copy)) << "b still holds it";
    b->set_enabled(false);
    RunFrames(1);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(copy));

    // The mask graphic hidden: its material copy writes no colour.
    Ref<QuarnEngine::UI::Mask> outer = ScriptOf<QuarnEngine::UI::Mask>("Outer", 1);
    outer->set_showMaskGraphic(false);
    Ref<QuarnEngine::Material> maskMaterial = ScriptOf<Image>("Outer")->get_materialForRendering();
    EXPECT_EQ("Mask  (" + a->get_defaultMaterial()->get_name()->ToUTF8() + ")", maskMaterial->get_name()->ToUTF8());
    EXPECT_FLOAT_EQ(0.0f, MaterialFloat(maskMaterial, "_ColorMask"));
    outer->set_showMaskGraphic(true);
    EXPECT_FLOAT_EQ(15.0f, MaterialFloat(ScriptOf<Image>("Outer")->get_materialForRendering(), "_ColorMask"));
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}

// ---- Pixels on real GLES --------------------------------------------------------------------------

using QuarnTest::RGBA8;

// Scenes drawn by the player on OpenGL ES into a 128 x 64 surface, the overlay
// canvas over all of it (its centre at pixel (64, 32)), read back over a black target.
class UIPixels : public PlayerGLESFixtureOn<UISceneBase>
{
protected:
    int SurfaceWidth() const override { return 128; }
    int SurfaceHeight() const override { return 64; }

    void DrawFrame()
    {
        if (!m_Started)
        {
            ASSERT_TRUE(StartPlayer());
        }
        // The overlay canvas takes the screen's size.
        ASSERT_NE(nullptr, GetRecordingScreenManager());
        GetRecordingScreenManager()->SetScreen(Width(), Height(), false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(Width()), float(Height())));
        ClearTo(0, 0, 0, 1);
        RunFrames(1);
    }
};

// Two nested masks, the inner one offset: Outer covers (48, 16)-(80, 48), Inner (56, 24)-(88, 56).
// Green B under Outer alone, red A under both; each larger than its masks.
class MaskPixels : public UIPixels
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(128, 64), {ClassID_Canvas})},
                {"Outer", "Canvas", true, {kImage, kMask}, {}, SizedRect(Vector2f(32, 32), {ClassID_CanvasRenderer})},
                {"B", "Outer", true, {kImage}, {}, SizedRect(Vector2f(60, 60), {ClassID_CanvasRenderer})},
                {"Inner", "Outer", true, {kImage, kMask}, {}, SizedRect(Vector2f(32, 32), {ClassID_CanvasRenderer}, Vector2f(0.25F, 0.25F))},
                {"A", "Inner", true, {kImage}, {}, SizedRect(Vector2f(60, 60), {ClassID_CanvasRenderer})}};
    }
    struct Expected
    {
        int x, y;
        RGBA8 pixel;
    };
    void ExpectPixels(const std::vector<Expected>& points, const char* what) const
    {
        for (const Expected& p : points)
            EXPECT_EQ(p.pixel, ReadPixel(p.x, p.y)) << what << " at " << p.x << ", " << p.y;
    }
};

const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kRed{255, 0, 0, 255};
const RGBA8 kGreen{0, 255, 0, 255};
const RGBA8 kWhite{255, 255, 255, 255};

TEST_P(MaskPixels, MasksClipTheirGraphicsThroughTheStencil)
{
    DrawFrame();
    Ref<Image> a = ScriptOf<Image>("A");
    a->set_color(QuarnEngine::Color(1, 0, 0, 1));
    ScriptOf<Image>("B")->set_color(QuarnEngine::Color(0, 1, 0, 1));
    DrawFrame();
    // (52, 20): Outer only; (70, 40): both; (84, 52): Inner only; (40, 10) and (90, 44): under B or
    // A but outside every mask.
    ExpectPixels({{52, 20, kGreen}, {70, 40, kRed}, {84, 52, kBlack}, {40, 10, kBlack}, {90, 44, kBlack}, {10, 10, kBlack}},
                 "nested masks");

    // The hidden mask graphic writes no colour and still clips.
    ScriptOf<QuarnEngine::UI::Mask>("Outer", 1)->set_showMaskGraphic(false);
    ScriptOf<Image>("B")->set_enabled(false);
    DrawFrame();
    ExpectPixels({{52, 20, kBlack}, {70, 40, kRed}, {84, 52, kBlack}, {90, 44, kBlack}}, "mask graphic hidden");
    ScriptOf<QuarnEngine::UI::Mask>("Outer", 1)->set_showMaskGraphic(true);
    DrawFrame();
    ExpectPixels({{52, 20, kWhite}}, "mask graphic shown");

    // An unmaskable graphic draws all of itself.
    a->set_maskable(false);
    DrawFrame();
    ExpectPixels({{70, 40, kRed}, {84, 52, kRed}, {90, 44, kRed}, {40, 10, kBlack}}, "unmaskable");
    a->set_maskable(true);
    DrawFrame();
    ExpectPixels({{90, 44, kBlack}}, "maskable again");
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());

    // A material whose shader has no stencil properties: warned, and drawn unmasked.
    auto* sprites = static_cast<Quarn::Material*>(GetBuiltinResourceManager().GetResource(ClassID_Material, "Sprites-Default.mat"));
    ASSERT_NE(nullptr, sprites);
    a->set_material(Ref<QuarnEngine::Material>::FromObject(Scripting::ScriptingWrapperFor(sprites)));
    DrawFrame();
    EXPECT_THAT(LogMessages(), ::testing::Contains("Material Sprites-Default doesn't have stencil properties"));
    ExpectPixels({{70, 40, kRed}, {84, 52, kRed}, {90, 44, kRed}}, "material without stencil");
}

// "42" in DejaVu size 14, white, at the upper left of a 40 x 20 text at the surface's centre.
class TextPixels : public UIPixels
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, SizedRect(Vector2f(128, 64), {ClassID_Canvas})},
                {"Score", "Canvas", true, {kText}, {}, SizedRect(Vector2f(40, 20), {ClassID_CanvasRenderer})}};
    }
    std::vector<SceneResource> Resources() const override { return {DejaVuDynamicFont({.material = true})}; }
};

// The glyphs' own shapes (not solid quads) land inside the rect, at both canvas scales.
TEST_P(TextPixels, GlyphsDrawInsideTheirRect)
{
    DrawFrame();
    Ref<Text> score = ScriptOf<Text>("Score");
    score->set_font(Oxbind::As<QuarnEngine::Font>(
        QuarnEngine::Resources::Load(String::New("Fonts/Dynamic"), Oxbind::TypeOf<QuarnEngine::Font>())));
    score->set_fontSize(14);
    score->set_text(String::New("42"));
    struct Scale
    {
        float factor;
        int left, bottom, right, top; // the rect in pixels
    };
    for (const Scale& s : {Scale{1, 44, 22, 84, 42}, Scale{2, 24, 12, 104, 52}})
    {
        score->get_canvas()->set_scaleFactor(s.factor);
        DrawFrame();
        // The quads' area in pixels: a glyph texture drawn as white fills all of it.
        float quadArea = 0;
        const UI::CanvasRenderer& renderer = RendererOf("Score");
        ASSERT_GE(renderer.GetVertexCount(), 8) << s.factor;
        for (int q = 0; q < 2; ++q)
        {
            const Vector3f a = renderer.GetVertices()[4 * q].position, c = renderer.GetVertices()[4 * q + 2].position;
            quadArea += std::abs((c.x - a.x) * (c.y - a.y)) * s.factor * s.factor;
        }
        const std::vector<RGBA8> pixels = Context().ReadPixels();
        int inside = 0, outside = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
            {
                if (pixels[size_t(y) * size_t(Width()) + size_t(x)] == kBlack)
                    continue;
                if (x >= s.left && x < s.right && y >= s.bottom && y < s.top)
                    ++inside;
                else if (++outside == 1)
                    ADD_FAILURE() << "scale " << s.factor << ": a glyph pixel at " << x << ", " << y;
            }
        EXPECT_EQ(0, outside) << s.factor;
        EXPECT_GT(inside, 0.2F * quadArea) << s.factor;
        EXPECT_LT(inside, 0.8F * quadArea) << s.factor;
    }
    EXPECT_THAT(LogMessages(), ::testing::IsEmpty());
}
INSTANTIATE_TEST_SUITE_P(GLES, TextPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

INSTANTIATE_TEST_SUITE_P(GLES, MaskPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
