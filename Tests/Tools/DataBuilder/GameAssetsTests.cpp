// The game's assets as the player loads them from a folder the builder writes: sprites, the
// backdrop's material, the bold dynamic font with its glyphs, the PCM tones and the one-state
// controllers, whose clips pose their animators' objects in the player loop; and the built-in GUI
// skin the immediate-mode GUI falls back to.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUISkinDefaults.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/GameAssets.h"

using Quarn::GameObject;

namespace
{
// The assets with the managers and shaders they need, and one game object per controller whose
// animator plays it (the music's with its audio source).
void AddAssetsScene(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    StartTestScripting();
    RegisterGameAssemblies();
    AddGlobalManagers(writer, files);
    AddDepthTextureShaders(writer, files);
    AddScriptManager(writer, files).AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const GameAssets assets = AddGameAssets(writer, files);
    AddSceneRenderSettings(writer, files);
    const std::pair<const char*, const GameAnimation*> animated[] = {
        {"Ball", &assets.ballSquash}, {"Bar", &assets.bar}, {"Score", &assets.scorePop},
        {"Tutorial", &assets.tutorialText}, {"Tap Hint", &assets.tapHint}, {"Music", &assets.musicVolume}};
    for (const auto& [name, animation] : animated)
    {
        GameObject& gameObject = NewGameObject(name);
        Animator& animator = AddComponentOfClass<Animator>(gameObject, ClassID_Animator);
        animator.SetRuntimeAnimatorController(animation->controller);
        if (animation == &assets.musicVolume)
            AddComponentOfClass(gameObject, ClassID_AudioSource);
        AddHierarchy(writer, files.mainData, gameObject);
    }
}

// Every object of the shared assets, loaded.
void LoadSharedAssets()
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int> fileIDs;
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal("sharedassets0.assets");
    if (file != nullptr)
        file->GetAllFileIDs(&fileIDs);
    manager.Unlock();
    ASSERT_FALSE(fileIDs.empty());
    for (int fileID : fileIDs)
        ASSERT_NE(nullptr, static_cast<Object*>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", fileID))));
}

template<class T>
T* Loaded(int classID, const std::string& name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, true);
    for (Object* object : objects)
        if (object->GetName() == name && object->IsPersistent())
            return static_cast<T*>(object);
    return nullptr;
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<char>{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The advance of a character in a font file at a pixel size, as FreeType lays it out.
float FileAdvance(const char* path, unsigned ch, int size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float advance = -1.0f;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path, 0, &face) == 0)
    {
        FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72);
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
            advance = float(face->glyph->advance.x) / 64.0f;
        FT_Done_Face(face);
    }
    if (library != nullptr)
        FT_Done_FreeType(library);
    return advance;
}

class GameAssetsFolder : public PlayerFixture
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterAnimationClasses);
        PlayerFixture::SetUp();
        // The blend's script asset names a class of the game's assembly; the run time as the
        // player's default folder has it.
        StartGameScripting();
    }
    // Nothing the assets hold is refused or missing when they load and play.
    void TearDown() override
    {
        for (const CapturedLogEntry& entry : m_Log.Entries())
            EXPECT_TRUE(entry.type == LogType_Log || entry.type == LogType_Debug) << entry.message;
        PlayerFixture::TearDown();
    }
    // With the built-in resources (the sprites' default material, the error shader).
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddAssetsScene(writer, files);
            // The builder runs in a child process: its end is what the fixture sees.
            if (!WriteBuiltinResources(folder))
                std::abort();
        };
    }
};

TEST_F(GameAssetsFolder, SpritesHaveTheirSizesPivotsAndTexels)
{
    ASSERT_TRUE(StartPlayer());
    LoadSharedAssets();
    const struct
    {
        const char* name;
        float width, height; // units
        float bottom;        // of the bounds, units
    } cases[] = {
        {"Ball", 0.64f, 0.64f, -0.32f},
        {"Closed Border", 5.0f, 0.25f, 0.0f},
        {"Wall", 1.0f, 1.0f, -0.5f},
        {"Backdrop", 1.0f, 1.0f, -0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Loaded<Sprite>(ClassID_Sprite, c.name);
        ASSERT_NE(sprite, nullptr);
        const AABB bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f));
        EXPECT_NEAR(bounds.GetExtent().x * 2.0f, c.width, 1e-5f);
        EXPECT_NEAR(bounds.GetExtent().y * 2.0f, c.height, 1e-5f);
        EXPECT_NEAR(bounds.GetMin().y, c.bottom, 1e-5f);
        const SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
        Texture2D* texture = data.texture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(data.vertices.size(), 4u);
        EXPECT_EQ(data.indices.size(), 6u);
        EXPECT_EQ(sprite->GetRect().width, float(texture->GetDataWidth()));
        EXPECT_EQ(sprite->GetRect().height, float(texture->GetDataHeight()));
    }
    // The ball's disc: opaque ink at its centre, nothing in its corners, the rim in between; the
    // texels are premultiplied, as the sprite shader blends.
    Texture2D* ball = Loaded<Sprite>(ClassID_Sprite, "Ball")->GetRenderDataForPlayMode().texture;
    ASSERT_EQ(ball->GetDataWidth(), 64);
    const auto texel = [ball](int x, int y) { return ball->GetRawImageData() + (y * 64 + x) * 4; };
    EXPECT_EQ(texel(32, 32)[3], 255);
    EXPECT_LT(texel(32, 32)[0], 64);
    EXPECT_EQ(texel(0, 0)[3], 0);
    EXPECT_EQ(texel(0, 0)[0], 0);
    const uint8_t* rim = texel(53, 54);
    EXPECT_GT(rim[3], 0);
    EXPECT_LT(rim[3], 255);
    EXPECT_LE(rim[0], rim[3]);
}

TEST_F(GameAssetsFolder, TheBackdropAndTheFontHaveTheirOwnMaterials)
{
    ASSERT_TRUE(StartPlayer());
    LoadSharedAssets();
    Quarn::Material* backdrop = Loaded<Quarn::Material>(ClassID_Material, "Backdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_STREQ(backdrop->GetShader()->GetName(), "Diffuse");
    Lumaform::FastPropertyName color, mainTex;
    color.Init("_Color");
    mainTex.Init("_MainTex");
    EXPECT_TRUE(backdrop->HasProperty(color));
    const ColorRGBAf white = backdrop->GetColor(color);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
    EXPECT_EQ(backdrop->GetTexture(mainTex), static_cast<Texture*>(Loaded<Sprite>(ClassID_Sprite, "Backdrop")->GetRenderDataForPlayMode().texture));

    Font* font = Loaded<Font>(ClassID_Font, kGameFontName);
    ASSERT_NE(font, nullptr);
    Quarn::Material* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetTexture(mainTex), static_cast<Texture*>(font->GetTexture()));
}

// Glyphs come from the embedded bold face at the font's size: the digits' advances are the bold
// file's, not the regular face's the system also has under the family name.
TEST_F(GameAssetsFolder, TheFontRastersDejaVuSansBoldGlyphs)
{
    ASSERT_TRUE(StartPlayer());
    LoadSharedAssets();
    Font* font = Loaded<Font>(ClassID_Font, kGameFontName);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontData().size(), FileBytes(kGameFontFile).size());
    float ascent = 0.0f, lineSpacing = 0.0f;
    ASSERT_TRUE(ReadFontMetrics(FileBytes(kGameFontFile), font->GetFontSize(), ascent, lineSpacing));
    EXPECT_EQ(font->GetAscent(), ascent);
    EXPECT_EQ(font->GetLineSpacing(0), lineSpacing);

    const std::u16string text = u"0123456789 Tap to play";
    ASSERT_TRUE(font->CacheFontForText(reinterpret_cast<const UTF16*>(text.data()), int(text.size()), 0, 0u, nullptr, 0));
    for (char16_t ch : u"08Tp")
    {
        if (ch == 0)
            break;
        SCOPED_TRACE(std::string(1, char(ch)));
        const float bold = FileAdvance(kGameFontFile, ch, font->GetFontSize());
        const float regular = FileAdvance(kBuiltinFontFile, ch, font->GetFontSize());
        ASSERT_GT(bold, 0.0f);
        ASSERT_NE(bold, regular);
        EXPECT_NEAR(font->GetCharacterWidth(ch, 0, 0), bold, 1.0f);
        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(ch, 0, 0, vert, uv, flipped);
        EXPECT_GT(vert.width, 0.0f);
        EXPECT_NE(uv.height, 0.0f);
    }
}

const struct
{
    const char* name;
    float seconds;
} kSounds[] = {{"Start", 0.3f}, {"Launch", 0.15f}, {"Bounce", 0.08f}, {"Bar", 0.06f}, {"Game Over", 0.63f}, {"Music", 4.0f}};

// The player's sound system decodes each clip: mono at the game's rate, of its length.
TEST_F(GameAssetsFolder, SoundsDecodeAsShortMonoTones)
{
    ASSERT_TRUE(StartPlayer());
    LoadSharedAssets();
    for (const auto& c : kSounds)
    {
        SCOPED_TRACE(c.name);
        AudioClip* clip = Loaded<AudioClip>(ClassID_AudioClip, c.name);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->GetSound(), nullptr);
        EXPECT_EQ(clip->GetFrequency(), kGameAudioFrequency);
        EXPECT_EQ(clip->GetChannelCount(), 1);
        EXPECT_EQ(clip->GetSampleCount(), unsigned(std::lround(c.seconds * kGameAudioFrequency)));
    }
}

// Every controller is one state over one clip of its length, not looping, bound to the animator's
// own object; played in the player at the start and the end of the state, it poses that object.
TEST_F(GameAssetsFolder, ControllersPoseTheirObjectsAtTheStartAndEndOfTheirClip)
{
    ASSERT_TRUE(StartPlayer());
    const Vector3f one(1.0f, 1.0f, 1.0f);
    const struct
    {
        const char* object;
        const char* clip;
        float length;
        Vector3f start, end; // local scale, or (volume, 0, 0) for the music
    } cases[] = {
        {"Ball", "Ball Squash", kBallSquashLength, {1.25f, 0.8f, 1.0f}, one},
        {"Bar", "Bar Lower", kBarLowerLength, one, {1.0f, 0.0f, 1.0f}},
        {"Score", "Score Pop", kScorePopLength, {1.4f, 1.4f, 1.0f}, one},
        {"Tutorial", "Tutorial Text", kTutorialTextLength, {0.0f, 0.0f, 1.0f}, one},
        {"Tap Hint", "Tap Hint", kTapHintLength, one, {0.0f, 0.0f, 1.0f}},
        {"Music", "Music", kMusicFadeLength, {kMusicPlayVolume, 0.0f, 0.0f}, {kMusicGameOverVolume, 0.0f, 0.0f}},
    };
    m_Clock.Advance(1.0 / 60.0);
    PlayerLoop();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        GameObject* gameObject = FindGameObject(c.object);
        ASSERT_NE(gameObject, nullptr);
        Animator* animator = gameObject->QueryComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        AnimatorController* controller = dynamic_pptr_cast<AnimatorController>(animator->GetRuntimeAnimatorController());
        ASSERT_NE(controller, nullptr);
        const auto clips = controller->GetAnimationClips();
        ASSERT_EQ(clips.size(), 1u);
        AnimationClip* clip = clips[0];
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetName(), std::string(c.clip));
        EXPECT_NEAR(clip->GetLength(), c.length, 1e-6f);
        bool named = false;
        for (const auto& [hash, name] : controller->GetTOS())
            named = named || name == std::string("Base Layer.") + c.clip;
        EXPECT_TRUE(named);

        for (const float normalized : {0.0f, 1.0f})
        {
            animator->Play(0, 0, normalized);
            animator->SetSpeed(0.0f);
            m_Clock.Advance(1.0 / 60.0);
            PlayerLoop();
            const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
            EXPECT_EQ(state.m_Loop, false);
            EXPECT_NEAR(state.m_Length, c.length, 1e-6f);
            const Vector3f& expected = normalized == 0.0f ? c.start : c.end;
            if (AudioSource* source = gameObject->QueryComponent<AudioSource>())
                EXPECT_NEAR(source->GetVolume(), expected.x, 1e-5f) << "at " << normalized;
            else
            {
                const Vector3f scale = gameObject->GetComponentTransform().GetLocalScale();
                EXPECT_NEAR(scale.x, expected.x, 1e-5f) << "at " << normalized;
                EXPECT_NEAR(scale.y, expected.y, 1e-5f) << "at " << normalized;
                EXPECT_NEAR(scale.z, expected.z, 1e-5f) << "at " << normalized;
            }
        }
    }
}

// The blend drives the background colour controller's field: its binding names the game's class by
// its script asset.
TEST_F(GameAssetsFolder, TheBackgroundBlendBindsTheControllersField)
{
    ASSERT_TRUE(StartPlayer());
    LoadSharedAssets();
    AnimationClip* clip = Loaded<AnimationClip>(ClassID_AnimationClip, "Background Blend");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->GetLength(), kBackgroundBlendLength, 1e-6f);
    const auto& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].classID, ClassID_MonoBehaviour);
    EXPECT_EQ(bindings[0].attribute, kinetra::CRC32("gameOverPercent"));
    EXPECT_EQ(bindings[0].path, 0u);
    MonoScript* script = dynamic_pptr_cast<MonoScript>(bindings[0].script);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptClassName(), "BackgroundColorController");
    EXPECT_EQ(script->GetNameSpace(), "Tandrel");
    EXPECT_NE(script->GetClass(), nullptr);
}

// The built-in skin loads as a script component of the GUISkin script, enabled on load (its look-up
// is built), each style with its background among the skin's textures and the built-in font.
TEST_F(GameAssetsFolder, TheBuiltinSkinLoadsWithItsStylesBackgroundsAndTheBuiltinFont)
{
    namespace QE = QuarnEngine;
    ASSERT_TRUE(StartPlayer());
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    MonoBehaviour* component = GetDefaultSkin(0);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component, resources.GetResource(ClassID_MonoBehaviour, "GameSkin/GameSkin.guiskin"));
    ScriptingObject* instance = component->GetInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(oxbind_object_get_class(reinterpret_cast<OxbindObject*>(instance)), QE::GUISkin::StaticClass());
    Oxbind::Ref<QE::GUISkin> skin = Oxbind::Ref<QE::GUISkin>::FromObject(instance);
    EXPECT_NE(skin->styles, nullptr) << "OnEnable builds the look-up when the skin loads";
    EXPECT_EQ(QE::GUIUtility::GetDefaultSkin().Get(), skin.Get());
    ASSERT_NE(skin->get_font(), nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObject*>(skin->get_font().Get())),
              resources.GetResource(ClassID_Font, "Arial.ttf")->GetInstanceID());
    ASSERT_NE(skin->get_customStyles(), nullptr);
    EXPECT_EQ(skin->get_customStyles()->get_Length(), 0);
    EXPECT_EQ(skin->get_settings()->get_cursorFlashSpeed(), -1.0f);

    const struct
    {
        const char* style;
        const char* normal; // built-in texture, null: none
        const char* hover;
        int paddingLeft, paddingTop;
    } cases[] = {
        {"box", "GameSkin/box.png", nullptr, 6, 4},
        {"BUTTON", "GameSkin/button.png", "GameSkin/button hover.png", 8, 4},
        {"toggle", "GameSkin/toggle.png", "GameSkin/toggle hover.png", 15, 3},
        {"label", nullptr, nullptr, 6, 4},
        {"textArea", "GameSkin/textfield.png", "GameSkin/textfield hover.png", 3, 3},
        {"window", "GameSkin/window.png", nullptr, 8, 20},
        {"verticalSliderThumb", "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", 0, 7},
        {"horizontalScrollbarThumb", "GameSkin/horizontal scrollbar thumb.png", nullptr, 6, 0},
        {"scrollView", nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        Oxbind::Ref<QE::GUIStyle> style = skin->FindStyle(System::String::New(c.style));
        ASSERT_NE(style, nullptr);
        const ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        const auto texture = [&resources](const char* name) {
            return name != nullptr ? resources.GetResource(ClassID_Texture2D, name) : nullptr;
        };
        EXPECT_EQ(static_cast<Object*>(static_cast<Texture2D*>(native.m_Normal.m_Background)), texture(c.normal));
        EXPECT_EQ(static_cast<Object*>(static_cast<Texture2D*>(native.m_Hover.m_Background)), texture(c.hover));
        EXPECT_EQ(native.m_Padding.m_Left, c.paddingLeft);
        EXPECT_EQ(native.m_Padding.m_Top, c.paddingTop);
        if (Texture2D* background = native.m_Normal.m_Background)
        {
            EXPECT_EQ(background->GetDataWidth(), 12);
        }
    }
}

// Two builds write the same bytes, the built-in resources too.
TEST(GameAssetsBuild, TwoBuildsWriteTheSameFiles)
{
    AddModuleClassRegistration(&RegisterAnimationClasses);
    TempFolder folder;
    for (const char* build : {"a", "b"})
    {
        const std::string path = folder / build;
        ASSERT_TRUE(WriteDataFolder(path, [path](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddAssetsScene(writer, files);
            if (!WriteBuiltinResources(path))
                std::abort();
        }));
    }
    for (const std::string name : {"mainData", "sharedassets0.assets", kBuiltinResourcesFileName})
    {
        const std::vector<char> a = FileBytes(folder / ("a/" + name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == FileBytes(folder / ("b/" + name))) << name << " differs between the two builds";
    }

    // The clips keep their WAV images inline, in the order they were made: 16-bit mono PCM that
    // sounds, never clips and ends in silence (the music loops without a click).
    const std::vector<char> shared = FileBytes(folder / "a/sharedassets0.assets");
    const std::string image(shared.begin(), shared.end());
    size_t at = 0;
    for (const auto& c : kSounds)
    {
        SCOPED_TRACE(c.name);
        at = image.find("RIFF", at);
        ASSERT_NE(at, std::string::npos);
        const auto byte = [&image](size_t i) { return uint32_t(uint8_t(image[i])); };
        const auto word = [&](size_t i) { return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24; };
        const auto sample = [&](size_t i) { return int(int16_t(uint16_t(byte(i) | byte(i + 1) << 8))); };
        EXPECT_EQ(image.substr(at + 8, 8), "WAVEfmt ");
        EXPECT_EQ(word(at + 20), 0x00010001u); // PCM, mono
        EXPECT_EQ(word(at + 24), uint32_t(kGameAudioFrequency));
        EXPECT_EQ(word(at + 32), 0x00100002u); // 2 bytes a frame, 16 bits
        const uint32_t size = word(at + 40);
        EXPECT_EQ(size, uint32_t(std::lround(c.seconds * kGameAudioFrequency)) * 2);
        ASSERT_LE(at + 44 + size, image.size());
        int peak = 0;
        for (size_t i = at + 44; i < at + 44 + size; i += 2)
            peak = std::max(peak, std::abs(sample(i)));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32767);
        EXPECT_LT(std::abs(sample(at + 44 + size - 2)), 64);
        at += 44 + size;
    }
}
} // namespace
