// Texts, images and masks in the player: an overlay canvas the builder writes, the UI library's
// components on it, frames run on the manual clock. What the components hand over is read from
// their native canvas renderers.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Mask.h"
#include "Scripts/QuarnEngine.UI/UI/StencilMaterial.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/BuiltinFont.h"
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

void RegisterTextImageScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<CountingText>().Class<DirtyCounter>();
}

// A rect transform of this size around its pivot at the parent's centre, plus canvas components.
SceneObject::Setup Rect(Vector2f size, std::vector<int> components, Vector2f pivot = Vector2f(0.5F, 0.5F))
{
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(Vector2f(0.5F, 0.5F));
        rect.SetAnchorMax(Vector2f(0.5F, 0.5F));
        rect.SetSizeDelta(size);
        rect.SetPivot(pivot);
        rect.SetAnchoredPosition(Vector2f(0, 0));
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

template<class T>
Ref<T> ScriptOf(const char* gameObject, int index = 0)
{
    Quarn::GameObject& object = *FindGameObject(gameObject);
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (object.GetComponentAtIndex(i).GetClassID() != ClassID_MonoBehaviour || index-- > 0)
            continue;
        return Ref<T>::FromObject(static_cast<System::Object*>(static_cast<MonoBehaviour&>(object.GetComponentAtIndex(i)).GetInstance()));
    }
    return nullptr;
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

class UISceneBase : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterUIInternalCalls();
        // Misc asks Application.isEditor when it destroys a material copy.
        RegisterPlayerInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, {kAssemblyName, &RegisterTextImageScripts}};
    }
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
        return {{"Canvas", "", true, {}, {}, Rect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Score", "Canvas", true, {kCountingText}, {}, Rect(Vector2f(120, 40), {ClassID_CanvasRenderer})},
                {"Label", "Canvas", true, {kCountingText}, {}, Rect(Vector2f(120, 40), {ClassID_CanvasRenderer})}};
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
        SceneResource dynamic{"Fonts/Dynamic", [](SerializedFileWriter& writer, int file) -> Object& {
                                  Texture2D& texture = Produce<Texture2D>(ClassID_Texture2D, "Font Texture");
                                  writer.AddObject(file, texture);
                                  Font& font = Produce<Font>(ClassID_Font, "Dynamic");
                                  font.SetConvertCase(Font::kDynamicConvertCase);
                                  font.SetFontSize(16);
                                  font.SetTexture(&texture);
                                  font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
                                  std::ifstream bytes(kBuiltinFontFile, std::ios::binary);
                                  font.GetFontData().assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
                                  writer.AddObject(file, font);
                                  return font;
                              }};
        return {fixed, dynamic};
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
    RunFrames(1);
    Ref<CountingText> score = ScriptOf<CountingText>("Score");
    Ref<CountingText> label = ScriptOf<CountingText>("Label");
    Ref<QuarnEngine::Font> dynamic = LoadFont("Fonts/Dynamic");
    label->set_fontSize(14);
    score->set_font(dynamic);
    label->set_font(dynamic);
    score->set_text(String::New("0"));
    label->set_text(String::New("Score"));
    RunFrames(1);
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

// ---- Image ----------------------------------------------------------------------------------------

class ImageScene : public UISceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, Rect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Picture", "Canvas", true, {kImage}, {}, Rect(Vector2f(100, 100), {ClassID_CanvasRenderer})}};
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
    EXPECT_FLOAT_EQ(20.0f, image->get_preferredWidth()); // (10 + 30) / 2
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
        return {{"Canvas", "", true, {}, {}, Rect(Vector2f(320, 240), {ClassID_Canvas})},
                {"Outer", "Canvas", true, {kImage, kMask}, {}, Rect(Vector2f(200, 200), {ClassID_CanvasRenderer})},
                {"Inner", "Outer", true, {kImage, kMask}, {}, Rect(Vector2f(100, 100), {ClassID_CanvasRenderer})},
                {"A", "Inner", true, {kImage}, {}, Rect(Vector2f(300, 300), {ClassID_CanvasRenderer})},
                {"B", "Inner", true, {kImage}, {}, Rect(Vector2f(50, 50), {ClassID_CanvasRenderer})}};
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
} // namespace
