// QuarnEngine.TextGenerator, TextGenerationSettings and the text enumerations: the canvas's text
// layout. The engine lays the text out (Runtime/IMGUI/TextGenerator); the script side decides when a
// layout may be reused: only while the string and the compared settings stay the same.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/UIVertex.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Font;

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3
};

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1
};

enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1
};

struct TextGenerationSettings
{
    Ref<Font> font;
    Color color;
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds = false;

    // Colours equal as 8-bit channels, spacing and vectors within Mathf.Approximately, the font by
    // engine-object equality; generateOutOfBounds compared as well.
    bool Equals(const TextGenerationSettings& other) const;

    OXBIND_STRUCT(TextGenerationSettings)

private:
    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
};

class TextGenerator : public System::Object, public System::IDisposable
{
    OXBIND_CLASS(TextGenerator, System::Object)
public:
    using VertexList = System::Collections::Generic::List<UIVertex>;
    using CharacterList = System::Collections::Generic::List<UICharInfo>;
    using LineList = System::Collections::Generic::List<UILineInfo>;

    TextGenerator() : TextGenerator(50) {}
    explicit TextGenerator(int32_t initialCapacity);

    // IDisposable.Dispose: releases the native generator (once).
    void Dispose() override;
    // Releases the native generator, then the base finaliser runs whatever the release does.
    void Finalize() override;

    // Lays out only when the string or a compared setting changed since the last layout.
    bool Populate(Ref<System::String> str, TextGenerationSettings settings);
    // Both wrap modes Overflow.
    float GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings);
    // Vertical Overflow; the horizontal mode stays the caller's.
    float GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings);
    // The next Populate lays out again.
    void Invalidate() { m_HasGenerated = false; }

    // Fetched once per layout; the same list object every time.
    Ref<VertexList> get_verts();
    Ref<CharacterList> get_characters();
    Ref<LineList> get_lines();
    void GetVertices(Ref<VertexList> vertices);
    void GetCharacters(Ref<CharacterList> characters);
    void GetLines(Ref<LineList> lines);
    Ref<Oxbind::Array<UIVertex>> GetVerticesArray();
    Ref<Oxbind::Array<UICharInfo>> GetCharactersArray();
    Ref<Oxbind::Array<UILineInfo>> GetLinesArray();
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    int32_t get_fontSizeUsedForBestFit();
    // Characters with a quad of their own: one quad per character after the first four vertices.
    int32_t get_characterCountVisible();

    // The native generator; owned.
    void* m_Ptr = nullptr;

private:
    void Init();
    void Dispose_cpp();
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    bool PopulateAlways(Ref<System::String> str, TextGenerationSettings settings);
    bool Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float lineSpacing, FontStyle style,
                           bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                           VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds,
                           TextAnchor anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds);
    bool Populate_Internal_cpp(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float lineSpacing,
                               FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
                               int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
                               TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
    // The internal calls: the layout with the colour by reference, and the lists filled natively.
    static bool INTERNAL_CALL_Populate_Internal_cpp(Ref<TextGenerator> self, Ref<System::String> str, Ref<Font> font, Color& color,
                                                    int32_t fontSize, float lineSpacing, FontStyle style, bool richText,
                                                    bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                                    int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
                                                    TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                                                    bool generateOutOfBounds);
    void GetVerticesInternal(Ref<System::Object> vertices);
    void GetCharactersInternal(Ref<System::Object> characters);
    void GetLinesInternal(Ref<System::Object> lines);

    Ref<System::String> m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    bool m_LastValid = false;
    Ref<VertexList> m_Verts;
    Ref<CharacterList> m_Characters;
    Ref<LineList> m_Lines;
    bool m_CachedVerts = false;
    bool m_CachedCharacters = false;
    bool m_CachedLines = false;
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::FontStyle)
OXBIND_ENUM(QuarnEngine::TextAnchor)
OXBIND_ENUM(QuarnEngine::HorizontalWrapMode)
OXBIND_ENUM(QuarnEngine::VerticalWrapMode)
