/*
 * Lays out text through native calls and remembers the last request, so that asking again with an
 * equal string and equal settings costs only a comparison. A new request replaces unsupported font
 * overrides, passes down a chain of forwarding methods to the native call, and marks the three
 * result lists as stale. Those lists are refilled when next read, while extents and counts are
 * asked from the native side each time. The generator holds one layout at a time, and measuring a
 * preferred width or height replaces it like any other request.
 */
#include "Scripts/QuarnEngine/TextGenerator.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::Font;
using QuarnEngine::FontStyle;
using QuarnEngine::HorizontalWrapMode;
using QuarnEngine::Mathf;
using QuarnEngine::Rect;
using QuarnEngine::TextAnchor;
using QuarnEngine::TextGenerationSettings;
using QuarnEngine::TextGenerator;
using QuarnEngine::UICharInfo;
using QuarnEngine::UILineInfo;
using QuarnEngine::UIVertex;
using QuarnEngine::Vector2;
using QuarnEngine::VerticalWrapMode;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Gets the raw pointer that the internal call expects by casting down in two steps, from the plain
// object to the engine's Object and then to Font. The casts make no run-time check and rely on the
// Ref's type; a null pointer stays null through both.
Font* Raw(const Ref<Font>& font)
{
    return static_cast<Font*>(static_cast<QuarnEngine::Object*>(font.GetObject()));
}

// Gives the untyped array from an internal call its element type. Nothing here compares T with the
// actual elements, so each caller must name the type that its internal call produces.
template<class T>
Ref<Array<T>> WrapArray(System::Array* array)
{
    return Ref<Array<T>>::FromObject(reinterpret_cast<System::Object*>(array));
}
} // namespace

// ---- TextGenerationSettings ----------------------------------------------------------------------
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    // Comparing after the conversion to Color32 means that two colours count as equal when they
    // convert to the same four channels, even if their original components differ slightly.
    const Color32 a = Color32::op_Implicit(left);
    const Color32 b = Color32::op_Implicit(right);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Both components are compared with a tolerance, so tiny rounding differences in extents or pivot
// don't cause a new layout.
bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Populate uses this to decide whether the last layout can be reused, so every field of the
// settings has to take part. A field added to the struct but not compared here would let Populate
// return the old layout after that field changed. Line spacing is compared with a tolerance, and
// fonts with the engine's own object equality.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // generateOutOfBounds changes the layout too: a settings change of that flag alone lays out again.
    return CompareColors(color, other.color) && fontSize == other.fontSize && resizeTextMinSize == other.resizeTextMinSize &&
           resizeTextMaxSize == other.resizeTextMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           QuarnEngine::Object::op_Equality(font, other.font) && generateOutOfBounds == other.generateOutOfBounds;
}

// ---- TextGenerator -------------------------------------------------------------------------------
TextGenerator::TextGenerator(int32_t initialCapacity)
    : m_Verts(Oxbind::New<VertexList>((initialCapacity + 1) * 4)),
      m_Characters(Oxbind::New<CharacterList>(initialCapacity + 1)),
      m_Lines(Oxbind::New<LineList>(20))
{
    // The lists are created before the native side is set up. Their sizes leave room for one
    // character more than asked: an initialCapacity of 10 gives 44 vertices, at four per
    // character, and 11 characters. The line list takes 20 whatever the argument.
    Init();
}

void TextGenerator::Init()
{
    ICalls::TextGenerator_Init(this);
}

void TextGenerator::Dispose_cpp()
{
    ICalls::TextGenerator_Dispose_cpp(this);
}

void TextGenerator::Dispose()
{
    Dispose_cpp();
}

// Releases the native side through Dispose, then lets the base class finalize.
void TextGenerator::Finalize()
{
    // Plays the part of a finally block: the destructor runs when the scope is left, so the base
    // finalizer is called after Dispose even if Dispose throws.
    struct BaseFinalizer
    {
        TextGenerator* self;
        // The qualified name is essential. A plain self->Finalize() would find TextGenerator's own
        // method and recurse.
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    Dispose();
}

// Returns whether the layout is valid, from memory if the request equals the last one. The
// comparison uses the settings as the caller passed them, before any validation.
bool TextGenerator::Populate(Ref<String> str, TextGenerationSettings settings)
{
    if (m_HasGenerated && String::Equals(str, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

// Lays out unconditionally and records the request for later calls to Populate.
bool TextGenerator::PopulateAlways(Ref<String> str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // Clearing the flags doesn't empty the lists. They keep the old layout's contents until the
    // matching getter is next called.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The settings are stored as given, not as validated. Suppose a non-dynamic font comes with
    // fontSize 14: the layout runs with 0, but 14 is remembered. If 0 were stored, the same
    // request would never compare equal, and each call would lay out and log the warning again.
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    m_LastValid = Populate_Internal(str, s.font, s.color, s.fontSize, s.lineSpacing, s.fontStyle, s.richText, s.resizeTextForBestFit,
                                    s.resizeTextMinSize, s.resizeTextMaxSize, s.verticalOverflow, s.horizontalOverflow,
                                    s.updateBounds, s.textAnchor, s.generationExtents, s.pivot, s.generateOutOfBounds);
    return m_LastValid;
}

// Works on its own copy, so the caller's settings keep their values. Settings with a dynamic font
// come back untouched.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    // The null test must come first, since it guards the get_dynamic call. A missing font is then
    // treated like a non-dynamic one and loses its overrides as well.
    if (QuarnEngine::Object::op_Inequality(settings.font, nullptr) && settings.font->get_dynamic())
        return settings;
    // A size of 0 together with the Normal style counts as no override, so such settings pass
    // without a warning. If either differs, both are reset.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        QuarnEngine::Debug::LogWarning("Font size and style overrides are only supported for dynamic fonts."_s);
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    // Checked separately from the size and style, so one request can log both warnings. The
    // minimum and maximum sizes are left in place.
    if (settings.resizeTextForBestFit)
    {
        QuarnEngine::Debug::LogWarning("BestFit is only suppoerted for dynamic fonts."_s);
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// First link of the forwarding chain: turns the wrap modes into integers and splits the two
// vectors into single floats.
bool TextGenerator::Populate_Internal(Ref<String> str, Ref<Font> font, Color color, int32_t fontSize, float lineSpacing, FontStyle style,
                                      bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                      VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds,
                                      TextAnchor anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds)
{
    // The vertical mode goes before the horizontal one, here and in every later link. Once both
    // are int32_t the compiler can't notice a swap.
    return Populate_Internal_cpp(str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize,
                                 resizeTextMaxSize, static_cast<int32_t>(verticalOverFlow), static_cast<int32_t>(horizontalOverflow),
                                 updateBounds, anchor, extents.x, extents.y, pivot.x, pivot.y, generateOutOfBounds);
}

// Takes the colour by value, which gives the next link a named variable to bind its reference to.
// That copy lives until the native call has returned.
bool TextGenerator::Populate_Internal_cpp(Ref<String> str, Ref<Font> font, Color color, int32_t fontSize, float lineSpacing,
                                          FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow,
                                          bool updateBounds, TextAnchor anchor, float extentsX, float extentsY, float pivotX,
                                          float pivotY, bool generateOutOfBounds)
{
    return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit,
                                               resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds,
                                               anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}

// Last link of the chain. It is handed the generator as an explicit argument, unwraps the
// references into raw pointers and passes the colour by address.
bool TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(Ref<TextGenerator> self, Ref<String> str, Ref<Font> font, Color& color,
                                                        int32_t fontSize, float lineSpacing, FontStyle style, bool richText,
                                                        bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                                        int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
                                                        TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                                                        bool generateOutOfBounds)
{
    return ICalls::TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        self.Get(), str.Get(), Raw(font), &color, fontSize, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize,
        resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY,
        generateOutOfBounds);
}

// Measures by doing a full layout with overflow allowed both ways, so neither wrapping nor
// truncation limits the width. The changes apply to a local copy of the settings, but the
// generator afterwards holds this measuring layout: vertices read next belong to it, until
// Populate runs again with the settings meant for display.
float TextGenerator::GetPreferredWidth(Ref<String> str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    // The result is read from rectExtents, so the bounds are requested whatever the caller had
    // set.
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_width();
}

// Unlike the width, this keeps the caller's horizontalOverflow, so text that wraps is measured
// with its line breaks. Only the vertical limit is lifted.
float TextGenerator::GetPreferredHeight(Ref<String> str, TextGenerationSettings settings)
{
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_height();
}

// Fills the list at the first read after a layout and returns it directly on later reads. It is
// the same list object each time, so a caller who keeps it will see its contents change once a
// later layout has been read.
Ref<TextGenerator::VertexList> TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        m_CachedVerts = true;
    }
    return m_Verts;
}

// Has its own flag, so reading characters does not fetch vertices or lines.
Ref<TextGenerator::CharacterList> TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

// Follows the same pattern with the line list and its flag.
Ref<TextGenerator::LineList> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

// Fills a list that the caller owns. The cached list and its flag are not touched, and the native
// side is asked on every call.
void TextGenerator::GetVertices(Ref<VertexList> vertices)
{
    GetVerticesInternal(vertices);
}

void TextGenerator::GetCharacters(Ref<CharacterList> characters)
{
    GetCharactersInternal(characters);
}

void TextGenerator::GetLines(Ref<LineList> lines)
{
    GetLinesInternal(lines);
}

// The list travels as a plain object, so its element type is not visible in the native call's
// signature. The public overload above accepts only the matching list type.
void TextGenerator::GetVerticesInternal(Ref<System::Object> vertices)
{
    ICalls::TextGenerator_GetVerticesInternal(this, vertices.GetObject());
}

void TextGenerator::GetCharactersInternal(Ref<System::Object> characters)
{
    ICalls::TextGenerator_GetCharactersInternal(this, characters.GetObject());
}

void TextGenerator::GetLinesInternal(Ref<System::Object> lines)
{
    ICalls::TextGenerator_GetLinesInternal(this, lines.GetObject());
}

// Returns an array obtained from the native side at each call, bypassing the cached list
// altogether.
Ref<Array<UIVertex>> TextGenerator::GetVerticesArray()
{
    return WrapArray<UIVertex>(ICalls::TextGenerator_GetVerticesArray(this));
}

Ref<Array<UICharInfo>> TextGenerator::GetCharactersArray()
{
    return WrapArray<UICharInfo>(ICalls::TextGenerator_GetCharactersArray(this));
}

Ref<Array<UILineInfo>> TextGenerator::GetLinesArray()
{
    return WrapArray<UILineInfo>(ICalls::TextGenerator_GetLinesArray(this));
}

// Describes the latest layout, so it has to be read after Populate, as the two preferred-size
// methods do.
Rect TextGenerator::get_rectExtents()
{
    return ICalls::TextGenerator_get_rectExtents(this);
}

int32_t TextGenerator::get_vertexCount()
{
    return ICalls::TextGenerator_get_vertexCount(this);
}

int32_t TextGenerator::get_characterCount()
{
    return ICalls::TextGenerator_get_characterCount(this);
}

int32_t TextGenerator::get_lineCount()
{
    return ICalls::TextGenerator_get_lineCount(this);
}

int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return ICalls::TextGenerator_get_fontSizeUsedForBestFit(this);
}

// Derives the count from vertices, taking four per character and leaving out the last four.
int32_t TextGenerator::get_characterCountVisible()
{
    if (String::IsNullOrEmpty(m_LastString))
        return 0;
    // With 24 vertices this gives (24 - 4) / 4 = 5. With none it would give -1, which Max raises
    // to 0.
    const int32_t quads = Mathf::Max(0, (get_vertexCount() - 4) / 4);
    // The string length caps the result: 5 quads for a string of 3 units give 3.
    return Mathf::Min(m_LastString->get_Length(), quads);
}

// ---- Records -------------------------------------------------------------------------------------
OXBIND_DEFINE_ENUM(QuarnEngine, FontStyle)
{
    // Each name is bound to its C++ enumerator rather than to a literal number, so the values come
    // from the enum's definition alone.
    c.Value("Normal", FontStyle::Normal);
    c.Value("Bold", FontStyle::Bold);
    c.Value("Italic", FontStyle::Italic);
    c.Value("BoldAndItalic", FontStyle::BoldAndItalic);
}

OXBIND_DEFINE_ENUM(QuarnEngine, TextAnchor)
{
    c.Value("UpperLeft", TextAnchor::UpperLeft);
    c.Value("UpperCenter", TextAnchor::UpperCenter);
    c.Value("UpperRight", TextAnchor::UpperRight);
    c.Value("MiddleLeft", TextAnchor::MiddleLeft);
    c.Value("MiddleCenter", TextAnchor::MiddleCenter);
    c.Value("MiddleRight", TextAnchor::MiddleRight);
    c.Value("LowerLeft", TextAnchor::LowerLeft);
    c.Value("LowerCenter", TextAnchor::LowerCenter);
    c.Value("LowerRight", TextAnchor::LowerRight);
}

OXBIND_DEFINE_ENUM(QuarnEngine, HorizontalWrapMode)
{
    // Both wrap enums have a value named Overflow, but they are separate types, and
    // Populate_Internal converts each to an integer of its own.
    c.Value("Wrap", HorizontalWrapMode::Wrap);
    c.Value("Overflow", HorizontalWrapMode::Overflow);
}

OXBIND_DEFINE_ENUM(QuarnEngine, VerticalWrapMode)
{
    c.Value("Truncate", VerticalWrapMode::Truncate);
    c.Value("Overflow", VerticalWrapMode::Overflow);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, TextGenerationSettings)
void TextGenerationSettings::Bind(ClassBuilder<TextGenerationSettings>& c)
{
    // Covers the same fields that Equals compares; a new setting has to be added in both places.
    c.Field("font", &TextGenerationSettings::font);
    c.Field("color", &TextGenerationSettings::color);
    c.Field("fontSize", &TextGenerationSettings::fontSize);
    c.Field("lineSpacing", &TextGenerationSettings::lineSpacing);
    c.Field("richText", &TextGenerationSettings::richText);
    c.Field("fontStyle", &TextGenerationSettings::fontStyle);
    c.Field("textAnchor", &TextGenerationSettings::textAnchor);
    c.Field("resizeTextForBestFit", &TextGenerationSettings::resizeTextForBestFit);
    c.Field("resizeTextMinSize", &TextGenerationSettings::resizeTextMinSize);
    c.Field("resizeTextMaxSize", &TextGenerationSettings::resizeTextMaxSize);
    c.Field("updateBounds", &TextGenerationSettings::updateBounds);
    c.Field("verticalOverflow", &TextGenerationSettings::verticalOverflow);
    c.Field("horizontalOverflow", &TextGenerationSettings::horizontalOverflow);
    c.Field("generationExtents", &TextGenerationSettings::generationExtents);
    c.Field("pivot", &TextGenerationSettings::pivot);
    c.Field("generateOutOfBounds", &TextGenerationSettings::generateOutOfBounds);
    c.Method("Equals", &TextGenerationSettings::Equals);
    // The two helpers are bound as private, while Equals is public.
    c.Method("CompareColors", &TextGenerationSettings::CompareColors, Access::Private);
    c.Method("CompareVector2", &TextGenerationSettings::CompareVector2, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngine, TextGenerator)
void TextGenerator::Bind(ClassBuilder<TextGenerator>& c)
{
    // The class is bound as implementing IDisposable, though its Dispose method is bound as
    // private.
    c.Implements<System::IDisposable>();
    // All fields are marked as not serialized: they hold per-instance working state, the memory of
    // the last request and cached results.
    c.Field("m_Ptr", &TextGenerator::m_Ptr, Access::Internal).NotSerialized();
    c.Field("m_LastString", &TextGenerator::m_LastString, Access::Private).NotSerialized();
    c.Field("m_LastSettings", &TextGenerator::m_LastSettings, Access::Private).NotSerialized();
    c.Field("m_HasGenerated", &TextGenerator::m_HasGenerated, Access::Private).NotSerialized();
    c.Field("m_LastValid", &TextGenerator::m_LastValid, Access::Private).NotSerialized();
    // The three lists are read-only because the constructor creates them once and the getters
    // refill those same objects.
    c.Field("m_Verts", &TextGenerator::m_Verts, Access::Private).NotSerialized().ReadOnly();
    c.Field("m_Characters", &TextGenerator::m_Characters, Access::Private).NotSerialized().ReadOnly();
    c.Field("m_Lines", &TextGenerator::m_Lines, Access::Private).NotSerialized().ReadOnly();
    c.Field("m_CachedVerts", &TextGenerator::m_CachedVerts, Access::Private).NotSerialized();
    c.Field("m_CachedCharacters", &TextGenerator::m_CachedCharacters, Access::Private).NotSerialized();
    c.Field("m_CachedLines", &TextGenerator::m_CachedLines, Access::Private).NotSerialized();
    // WrapperlessIcall marks the members whose body is a single internal call. Methods that only
    // forward to another method, such as Populate_Internal_cpp, go without it.
    c.Method("Init", &TextGenerator::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Dispose_cpp", &TextGenerator::Dispose_cpp, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Dispose", &TextGenerator::Dispose, Access::Private);
    c.Method("Populate", &TextGenerator::Populate);
    c.Method("PopulateAlways", &TextGenerator::PopulateAlways, Access::Private);
    c.Method("ValidatedSettings", &TextGenerator::ValidatedSettings, Access::Private);
    c.Method("Populate_Internal", &TextGenerator::Populate_Internal, Access::Private);
    c.Method("Populate_Internal_cpp", &TextGenerator::Populate_Internal_cpp, Access::Private);
    c.Method("INTERNAL_CALL_Populate_Internal_cpp", &TextGenerator::INTERNAL_CALL_Populate_Internal_cpp, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("GetPreferredWidth", &TextGenerator::GetPreferredWidth);
    c.Method("GetPreferredHeight", &TextGenerator::GetPreferredHeight);
    c.Method("Invalidate", &TextGenerator::Invalidate);
    c.Property("verts", &TextGenerator::get_verts);
    c.Property("characters", &TextGenerator::get_characters);
    c.Property("lines", &TextGenerator::get_lines);
    c.Method("GetVertices", &TextGenerator::GetVertices);
    c.Method("GetCharacters", &TextGenerator::GetCharacters);
    c.Method("GetLines", &TextGenerator::GetLines);
    c.Method("GetVerticesInternal", &TextGenerator::GetVerticesInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetCharactersInternal", &TextGenerator::GetCharactersInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetLinesInternal", &TextGenerator::GetLinesInternal, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetVerticesArray", &TextGenerator::GetVerticesArray).Attribute<WrapperlessIcall>();
    c.Method("GetCharactersArray", &TextGenerator::GetCharactersArray).Attribute<WrapperlessIcall>();
    c.Method("GetLinesArray", &TextGenerator::GetLinesArray).Attribute<WrapperlessIcall>();
    // For these properties the attribute belongs on the accessor, since the getter is what makes
    // the internal call.
    c.Property("rectExtents", &TextGenerator::get_rectExtents).AccessorAttribute<WrapperlessIcall>();
    c.Property("vertexCount", &TextGenerator::get_vertexCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("characterCount", &TextGenerator::get_characterCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("lineCount", &TextGenerator::get_lineCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("fontSizeUsedForBestFit", &TextGenerator::get_fontSizeUsedForBestFit).AccessorAttribute<WrapperlessIcall>();
    // Has no such attribute because its value is computed in C++ from the last string and the
    // vertex count.
    c.Property("characterCountVisible", &TextGenerator::get_characterCountVisible);
}
