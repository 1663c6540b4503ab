/*
 * Draws textures, synthesises tones and builds curves in memory, then hands the finished engine
 * objects to the file writer. AddGameAssets drives the steps: sprites first, then the backdrop
 * material that borrows the backdrop sprite's texture, then font, sounds and animations. The
 * helpers add an object after the ones it refers to, so a texture goes before its sprite, a shader
 * before its material and a clip before its controller. The GameAssets struct carries plain
 * pointers from step to step and out to the caller; it owns nothing. Shaders are shared by name
 * with those made earlier, so a shader already in memory is reused instead of written twice.
 */
#include "Tools/DataBuilder/GameAssets.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/CRC32.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// ---- Sprites

const ColorRGBAf kInk(0.16f, 0.16f, 0.18f, 1.0f);
const ColorRGBAf kBackdropShade(0.92f, 0.92f, 0.92f, 1.0f);

// Premultiplied, as the sprite shader blends (one, one minus source alpha).
ColorRGBA32 Premultiplied(const ColorRGBAf& color, float coverage)
{
    // Coverage is clamped here, so callers may pass a raw distance to an edge. Half coverage of an
    // opaque colour with red 0.16 gives alpha 0.5 and red 0.08.
    const float a = std::fmin(std::fmax(coverage, 0.0f), 1.0f) * color.a;
    return ColorRGBA32(ColorRGBAf(color.r * a, color.g * a, color.b * a, a));
}

// A readable RGBA texture without mipmaps whose texels the function gives (x, y from the bottom left).
Texture2D& NewTexture(const char* name, int width, int height, const std::function<ColorRGBA32(int, int)>& texel)
{
    Texture2D& texture = NewBuilderObject<Texture2D>(ClassID_Texture2D, name);
    // RGBA32 holds four bytes a texel in r, g, b, a order, which the offset and the four byte
    // writes below rely on. Another format here needs another loop.
    texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1);
    texture.SetIsReadable(true);
    texture.GetSettings().m_FilterMode = kTexFilterBilinear;
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
    uint8_t* data = texture.GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const ColorRGBA32 c = texel(x, y);
            // Rows are packed without padding: texel (2, 1) of a 4-wide texture starts at byte (1
            // * 4 + 2) * 4 = 24. The size_t casts keep the product out of int arithmetic.
            uint8_t* at = data + (size_t(y) * size_t(width) + size_t(x)) * 4;
            at[0] = c.r;
            at[1] = c.g;
            at[2] = c.b;
            at[3] = c.a;
        }
    return texture;
}

// The sprite covers the whole texture as a plain rectangle without a border. Its size in units is
// texels divided by pixelsToUnits, so 64 texels at 100 give 0.64 units. The pivot is a fraction of
// the rectangle, with (0, 0) at the bottom left.
Sprite& NewSprite(SerializedFileWriter& writer, int file, const char* name, Texture2D& texture, const Vector2f& pivot,
                  float pixelsToUnits)
{
    writer.AddObject(file, texture);
    Sprite& sprite = NewBuilderObject<Sprite>(ClassID_Sprite, name);
    sprite.Initialize(&texture, Rectf(0.0f, 0.0f, float(texture.GetDataWidth()), float(texture.GetDataHeight())), pivot,
                      pixelsToUnits, 0, kSpriteMeshTypeFullRect, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    writer.AddObject(file, sprite);
    return sprite;
}

// A solid square texture of four texels, shown as a sprite of one unit.
Sprite& NewSquareSprite(SerializedFileWriter& writer, int file, const char* name, const ColorRGBAf& color)
{
    Texture2D& texture = NewTexture(name, 4, 4, [&](int, int) { return Premultiplied(color, 1.0f); });
    return NewSprite(writer, file, name, texture, Vector2f(0.5f, 0.5f), 4.0f);
}

// ---- Shaders and materials

// A shader of the batch by name, else one made from the built-in text into the file.
Shader& FindOrAddShader(SerializedFileWriter& writer, int file, const char* shaderName, const char* resourceName)
{
    std::vector<Object*> shaders;
    // The search covers the shader objects in memory, not one file, so a match depends on the
    // shader steps having run before. A shader found here is returned as it is: its text is not
    // replaced and it is not added to the file again.
    Object::FindObjectsOfType(ClassID_Shader, &shaders, true);
    for (Object* object : shaders)
        if (std::string(object->GetName()) == shaderName)
            return *static_cast<Shader*>(object);
    Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    // The name is set by hand, and it is what the search above compares; a later call with the
    // same shaderName finds this object only because of it.
    shader.SetName(shaderName);
    shader.SetScriptDontDirty(GetBuiltinShaderText(resourceName));
    writer.AddObject(file, shader);
    return shader;
}

// Wraps a property name as the key type that the saved texture and colour maps are indexed with.
Lumaform::FastPropertyName PropertyName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}

// The shaders are written unparsed, so the saved properties are set directly rather than through the
// shader's declared ones.
Quarn::Material& NewMaterial(const char* name, Shader& shader, Texture* mainTexture)
{
    Quarn::Material& material = NewBuilderObject<Quarn::Material>(ClassID_Material, name);
    material.SetShader(&shader);
    // Indexing the map creates the entry when the material has none yet. The material is not added
    // to a file here: the caller does that, and can set further properties first, as the backdrop
    // does with its colour.
    material.GetWritableSavedProperties().m_TexEnvs[PropertyName("_MainTex")].m_Texture = PPtr<Texture>(mainTexture);
    return material;
}

// ---- Font

const int kGameFontSize = 48;

// The font file is read before any object is made, so a failed read returns false with nothing
// added and the four font fields still null.
bool AddFont(SerializedFileWriter& writer, int file, GameAssets& assets)
{
    std::vector<char> bytes;
    float ascent = 0.0f, lineSpacing = 0.0f;
    if (!ReadFontFile(kGameFontFile, kGameFontSize, bytes, ascent, lineSpacing))
        return false;
    // The font sizes and fills its glyph texture when it loads; an empty one is refused at upload.
    Texture2D& texture = NewBuilderObject<Texture2D>(ClassID_Texture2D, "Font Texture");
    texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1);
    // Alpha8 has one byte a texel, so this single write clears the whole 1 x 1 texture.
    texture.GetRawImageData()[0] = 0;
    writer.AddObject(file, texture);
    Shader& shader = FindOrAddShader(writer, file, "GUI/Text Shader", "Font.shader");
    Quarn::Material& material = NewMaterial("Font Material", shader, &texture);
    writer.AddObject(file, material);

    Font& font = NewBuilderObject<Font>(ClassID_Font, kGameFontName);
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(kGameFontSize);
    // Ascent and line spacing were read for kGameFontSize, the same size set above. Changing one
    // size without the other would misplace the lines of text.
    font.SetAscent(ascent);
    font.SetLineSpacing(lineSpacing);
    font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
    // The whole font file goes into the object, so the written asset carries the glyph outlines
    // itself and does not depend on the path the builder read.
    font.GetFontData().assign(bytes.begin(), bytes.end());
    font.SetTexture(&texture);
    font.SetMaterial(&material);
    writer.AddObject(file, font);
    assets.font = &font;
    assets.fontMaterial = &material;
    assets.fontTexture = &texture;
    assets.fontShader = &shader;
    return true;
}

// ---- Sounds

// A mono 16-bit PCM WAV file image of the samples (in [-1, 1]).
std::vector<uint8_t> WavImage(const std::vector<float>& samples)
{
    // WAV numbers are little-endian, so put emits the lowest byte first whatever the host's byte
    // order. A clip of 0.3 s has 6615 samples: 13230 data bytes, a RIFF size of 13266 and 13274
    // bytes in total.
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    const auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kGameAudioFrequency, 4);
    // Bytes a second, then bytes a frame, then bits a sample. These follow from one channel of two
    // bytes, so stereo or another sample width changes them together with dataSize.
    put(kGameAudioFrequency * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataSize, 4);
    for (float sample : samples)
    {
        // Render adds overlapping notes without a limit. Unclamped, a sum of 1.2 would become
        // 39320, which reads back as -26216 in 16 bits: a loud click instead of a flat peak.
        const float clamped = std::fmin(std::fmax(sample, -1.0f), 1.0f);
        // The mask keeps the two's complement low half: -1 becomes -32767, or 0x8001, stored as
        // bytes 01 80. Scaling by 32767 keeps both signs in range.
        put(uint32_t(int32_t(std::lround(clamped * 32767.0f))) & 0xffffu, 2);
    }
    return bytes;
}

struct Note
{
    float start;     // seconds
    float length;    // seconds
    float frequency; // at the start, Hz
    // A factor of 1 holds the pitch, 2 rises an octave and 0.5 falls one; it must be positive for
    // the power in Render.
    float glide;     // frequency factor reached at the note's end
    float amplitude;
};

// Sine notes with a 5 ms attack and an exponential fade that reaches silence at each note's end, so
// the music loops without a click.
std::vector<float> Render(const std::vector<Note>& notes, float length)
{
    // The clip length alone sets the buffer size. Notes are added on top of each other in it, and
    // time no note covers stays silent.
    std::vector<float> samples(size_t(std::lround(length * float(kGameAudioFrequency))), 0.0f);
    for (const Note& note : notes)
    {
        const size_t first = size_t(std::lround(note.start * float(kGameAudioFrequency)));
        const size_t count = size_t(std::lround(note.length * float(kGameAudioFrequency)));
        double phase = 0.0;
        // The second condition cuts a note that runs past the end of the clip. A note that rounds
        // to zero samples skips the loop, so the division by count never sees zero.
        for (size_t i = 0; i < count && first + i < samples.size(); ++i)
        {
            const double t = double(i) / double(kGameAudioFrequency);
            const double u = double(i) / double(count);
            // The glide is even in pitch rather than in Hz: 330 Hz with a factor of 2 passes about
            // 467 Hz halfway and approaches 660 Hz at the end.
            const double frequency = double(note.frequency) * std::pow(double(note.glide), u);
            // Phase is summed step by step because the frequency changes within a note; computing
            // the sine from frequency times t would give a wrong pitch during a glide.
            phase += 2.0 * M_PI * frequency / double(kGameAudioFrequency);
            const double attack = std::fmin(t / 0.005, 1.0);
            // The exponential alone would still be at about 0.018 at the end, an audible step; the
            // factor (1 - u) brings it down to zero.
            const double fade = std::exp(-4.0 * u) * (1.0 - u);
            samples[first + i] += float(double(note.amplitude) * attack * fade * std::sin(phase));
        }
    }
    return samples;
}

// The length is given apart from the notes and must reach the end of the last one, or its tail is
// cut. "Game Over" shows the sum: its second note starts at 0.18 s and lasts 0.45 s, hence 0.63 s.
AudioClip& NewSound(SerializedFileWriter& writer, int file, const char* name, const std::vector<Note>& notes, float length)
{
    const std::vector<uint8_t> wav = WavImage(Render(notes, length));
    AudioClip& clip = NewBuilderObject<AudioClip>(ClassID_AudioClip, name);
    // 2D, decompressed on load; the builder has no sound system, so the kit sound is made in the player.
    clip.SetAudioData(wav.data(), unsigned(wav.size()), false, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                      AudioKit::SOUND_FORMAT_PCM16);
    writer.AddObject(file, clip);
    return clip;
}

void AddSounds(SerializedFileWriter& writer, int file, GameAssets& assets)
{
    assets.startSound = &NewSound(writer, file, "Start", {{0.0f, 0.12f, 523.25f, 1.0f, 0.5f}, {0.1f, 0.2f, 783.99f, 1.0f, 0.5f}}, 0.3f);
    assets.launchSound = &NewSound(writer, file, "Launch", {{0.0f, 0.15f, 330.0f, 2.0f, 0.6f}}, 0.15f);
    assets.bounceSound = &NewSound(writer, file, "Bounce", {{0.0f, 0.08f, 440.0f, 1.0f, 0.7f}}, 0.08f);
    assets.barSound = &NewSound(writer, file, "Bar", {{0.0f, 0.06f, 220.0f, 0.8f, 0.6f}}, 0.06f);
    assets.gameOverSound =
        &NewSound(writer, file, "Game Over", {{0.0f, 0.2f, 392.0f, 1.0f, 0.5f}, {0.18f, 0.45f, 261.63f, 0.5f, 0.5f}}, 0.63f);
    // Two bars of eighth notes over A minor, C major, F major and E major, 4 s.
    const float chords[4][3] = {{220.0f, 261.63f, 329.63f},
                                {261.63f, 329.63f, 392.0f},
                                {174.61f, 220.0f, 261.63f},
                                {164.81f, 207.65f, 246.94f}};
    std::vector<Note> melody;
    for (int bar = 0; bar < 4; ++bar)
    {
        // A bass note an octave below the chord's first tone, held for most of the bar: 110 Hz in
        // the first bar.
        melody.push_back({float(bar), 0.9f, chords[bar][0] * 0.5f, 1.0f, 0.25f});
        for (int step = 0; step < 8; ++step)
        {
            // Steps 0 to 7 take chord tones 0, 1, 2, 1, 0, 1, 2, 1, so the index stays within the
            // three tones. Doubled, the first bar runs 440, 523, 659, 523 Hz.
            const int degree = step % 4 == 3 ? 1 : step % 4;
            melody.push_back({float(bar) + 0.125f * float(step), 0.12f, chords[bar][degree] * 2.0f, 1.0f, 0.18f});
        }
    }
    // The last melody note starts at 3.875 s and ends at 3.995 s, inside the 4 s clip, so no note
    // is cut where the music loops.
    assets.music = &NewSound(writer, file, "Music", melody, 4.0f);
}

// ---- Animations

Keyframe FlatKey(float time, float value)
{
    // Zero slopes on both sides make the curve level at the key, which gives Ease its soft start
    // and stop.
    Keyframe key(time, value);
    key.inSlope = 0.0f;
    key.outSlope = 0.0f;
    return key;
}

// From one value to another with flat ends (an ease in and out).
AnimationCurve Ease(float from, float to, float length)
{
    // Between two flat keys the curve follows 3s² - 2s³ of the way. From 1 to 0 it is at about
    // 0.84 after a quarter of the length and at 0.5 halfway. The length must be above zero, or
    // both keys fall on the same time.
    AnimationCurve curve;
    curve.AddKey(FlatKey(0.0f, from));
    curve.AddKey(FlatKey(length, to));
    return curve;
}

ClipBuilder::Binding ScaleBinding(const Vector3f& from, const Vector3f& to, float length)
{
    ClipBuilder::Binding binding;
    binding.binding.path = 0; // the animator's own object
    binding.binding.attribute = 3; // local scale
    binding.binding.classID = ClassID_Transform;
    // Scale is bound as a whole, so it needs its three curves in x, y, z order, even for an axis
    // whose value does not change.
    for (int axis = 0; axis < 3; ++axis)
        binding.curves.push_back(ClipBuilder::Curve{Ease(from[axis], to[axis], length), -1});
    return binding;
}

ClipBuilder::Binding FloatFieldBinding(int classID, const char* field, Object* script, float from, float to, float length)
{
    ClipBuilder::Binding binding;
    binding.binding.path = 0;
    // The field is identified by the hash of its name, so the spelling must match the serialized
    // field exactly. A misspelt name still hashes to a number, and nothing here reports it.
    binding.binding.attribute = kinetra::CRC32(field);
    binding.binding.classID = uint16_t(classID);
    // Null for an engine class such as AudioSource. For a MonoBehaviour the class ID is the same
    // whatever the script, so the script asset tells which one the field belongs to.
    binding.binding.script = PPtr<Object>(script);
    binding.curves.push_back(ClipBuilder::Curve{Ease(from, to, length), -1});
    return binding;
}

// A clip over [0, length] and a controller of one state playing it, not looping, both named `name`.
GameAnimation NewAnimation(SerializedFileWriter& writer, int file, const char* name, const ClipBuilder::Binding& binding,
                           float length)
{
    AnimationClip& clip = NewBuilderObject<AnimationClip>(ClassID_AnimationClip, name);
    ClipBuilder::Settings settings;
    settings.startTime = 0.0f;
    // The callers pass the same length constant to the binding and to this function; if they
    // differed, the clip would stop before its last key or run on past it.
    settings.stopTime = length;
    // A failed build is logged and the work goes on: clip and controller are still added and
    // returned, so a non-null pointer does not show that the build succeeded.
    if (!ClipBuilder::BuildInto(clip, {binding}, settings))
        ErrorString(Format("Could not build the animation clip '%s'", name));
    writer.AddObject(file, clip);

    AnimatorController& controller = NewBuilderObject<AnimatorController>(ClassID_AnimatorController, name);
    if (!ControllerBuilder::BuildInto(controller, ControllerBuilder::OneState(name, PPtr<AnimationClip>(&clip))))
        ErrorString(Format("Could not build the animator controller '%s'", name));
    writer.AddObject(file, controller);
    return {&clip, &controller};
}

void AddAnimations(SerializedFileWriter& writer, const DataFolderFiles& files, GameAssets& assets)
{
    const int file = files.sharedAssets;
    const Vector3f one(1.0f, 1.0f, 1.0f);
    // The shape starts wide and low and eases to scale 1, so an animator left on the last frame
    // shows the ball undistorted. Z stays at 1 in the scale clips here.
    assets.ballSquash = NewAnimation(writer, file, "Ball Squash", ScaleBinding(Vector3f(1.25f, 0.8f, 1.0f), one, kBallSquashLength),
                                     kBallSquashLength);
    assets.bar = NewAnimation(writer, file, "Bar Lower", ScaleBinding(one, Vector3f(1.0f, 0.0f, 1.0f), kBarLowerLength), kBarLowerLength);
    assets.scorePop = NewAnimation(writer, file, "Score Pop", ScaleBinding(Vector3f(1.4f, 1.4f, 1.0f), one, kScorePopLength),
                                   kScorePopLength);
    assets.tutorialText = NewAnimation(writer, file, "Tutorial Text", ScaleBinding(Vector3f(0.0f, 0.0f, 1.0f), one, kTutorialTextLength),
                                       kTutorialTextLength);
    assets.tapHint = NewAnimation(writer, file, "Tap Hint", ScaleBinding(one, Vector3f(0.0f, 0.0f, 1.0f), kTapHintLength), kTapHintLength);
    assets.musicVolume = NewAnimation(writer, file, "Music",
                                      FloatFieldBinding(ClassID_AudioSource, "m_Volume", nullptr, kMusicPlayVolume,
                                                        kMusicGameOverVolume, kMusicFadeLength),
                                      kMusicFadeLength);
    // The script asset must exist before the binding below can refer to it. It goes into
    // "mainData" while the clip goes into the shared assets, so that reference crosses files.
    MonoScript& script = AddScriptAsset(writer, files.mainData, "BackgroundColorController", "Tandrel", kTandrelAssemblyName);
    assets.backgroundColorScript = &script;
    assets.backgroundBlend = NewAnimation(writer, file, "Background Blend",
                                          FloatFieldBinding(ClassID_MonoBehaviour, "gameOverPercent", &script, 0.0f, 1.0f,
                                                            kBackgroundBlendLength),
                                          kBackgroundBlendLength);
}
} // namespace

GameAssets AddGameAssets(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    GameAssets assets;
    const int file = files.sharedAssets;

    // The ball: a disc of 62 pixels in a 64-pixel texture at 100 pixels a unit, edges smoothed over a pixel.
    Texture2D& ballTexture = NewTexture("Ball", 64, 64, [](int x, int y) {
        // The half texel moves the sample to the texel's centre, and 32 is the middle of the
        // texture, so the disc comes out symmetric.
        const float dx = float(x) + 0.5f - 32.0f, dy = float(y) + 0.5f - 32.0f;
        // Coverage is 1 up to 30.5 texels from the centre, 0.5 at 31 and 0 from 31.5. The
        // outermost texels, such as (63, 32) at a distance of about 31.504, stay transparent, so
        // clamped sampling has no ink to smear outwards.
        return Premultiplied(kInk, 31.0f + 0.5f - std::sqrt(dx * dx + dy * dy));
    });
    assets.ballSprite = &NewSprite(writer, file, "Ball", ballTexture, Vector2f(0.5f, 0.5f), 100.0f);
    // The closed border: 80 x 4 texels at 16 a unit, 5 x 0.25 units, standing on its pivot.
    Texture2D& barTexture = NewTexture("Closed Border", 80, 4, [](int, int) { return Premultiplied(kInk, 1.0f); });
    // With the pivot on the bottom edge, the "Bar Lower" clip's vertical scale shrinks the strip
    // down to its base; a centred pivot would make it close towards its middle.
    assets.barSprite = &NewSprite(writer, file, "Closed Border", barTexture, Vector2f(0.5f, 0.0f), 16.0f);
    assets.wallSprite = &NewSquareSprite(writer, file, "Wall", kInk);
    assets.backdropSprite = &NewSquareSprite(writer, file, "Backdrop", kBackdropShade);

    Shader& diffuse = FindOrAddShader(writer, file, "Diffuse", "Normal-Diffuse.shader");
    // NewSquareSprite returns just the sprite, so the texture is fetched back from it. This is why
    // the sprite has to be made before the material.
    Texture2D* backdropTexture = assets.backdropSprite->GetRenderDataForPlayMode().texture;
    Quarn::Material& backdrop = NewMaterial("Backdrop", diffuse, backdropTexture);
    backdrop.GetWritableSavedProperties().m_Colors[PropertyName("_Color")] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    writer.AddObject(file, backdrop);
    assets.backdropMaterial = &backdrop;

    // The result is not needed: after a failed read the font fields stay null, and sounds and
    // animations are still added. Code using the font must allow for null.
    AddFont(writer, file, assets);
    AddSounds(writer, file, assets);
    AddAnimations(writer, files, assets);
    return assets;
}
