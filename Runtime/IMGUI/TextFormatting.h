#pragma once
// Rich-text markup: the tags b, i, color, size, material and quad found in a text become format
// changes, each naming the position and length of its tag and the format it opens or closes. The
// tags stay in the text; layout skips their characters and applies the changes through a format
// stack. A text whose tags do not nest properly gets no formats at all.

#include <string>

#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

enum TextFormatFlags
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000,
};

enum
{
    // Text meshes draw with at most this many materials (one index list each).
    kMaxTextMaterials = 8,
    // Sizes from tags and quads are kept within 1 to this: no glyph larger than the largest font
    // texture (4096 texels a side) can be rasterised.
    kMaxTextFontSize = 4096,
};

// Tag numbers: the first six are tags, the others names of quad parameters.
enum TextFormattingTag
{
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};

struct TextFormatChange
{
    int start = 0;   // position of the tag's "<"
    int skip = 0;    // code units the tag occupies (0 for the closing record of a quad)
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;
    int material = 0;
    Rectf imageRect = Rectf(0, 0, 1, 1);
    int flags = 0;
};

typedef dynamic_array<TextFormatChange> TextFormatChanges;

// The formats in effect while a text is laid out: the base format at the bottom, one entry per open tag.
class FormatStack
{
public:
    struct Format
    {
        int style;
        ColorRGBA32 color;
        int size;
        int material;
    };

    FormatStack(ColorRGBA32 color, int size, int style);

    // A closing change pops (never the base format); any other pushes a copy of the top with the
    // change's bold, italic, colour, size and material applied.
    void PushFormat(const TextFormatChange& change);
    const Format& Top() const { return m_Formats.back(); }

private:
    dynamic_array<Format> m_Formats;
};

// Fills the list with the text's format changes; size tags are scaled by `scale`. An improperly
// nested text gives an empty list.
void GetFormatString(const UTF16String& text, TextFormatChanges& changes, float scale);

// The tag at `position` ("<name" or "</name"): its number, with `position` moved just past the name
// and `closing` set; -1 when there is none.
int GetTag(const UTF16String& text, int& position, bool& closing);
// "name=" at `position` for any of the names: its number with `position` on the "="; else -1.
int GetImageTag(const UTF16String& text, int& position);
// The value after the "=" at `position` up to ">", the end or (when asked) a space, where
// `position` ends; quotes around it are removed.
std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace);
// A colour name (any case) or #rgb, #rgba, #rrggbb, #rrggbbaa; anything else gives white.
ColorRGBA32 ParseHTMLColor(const std::string& value);
// The parameters of a quad tag from `position` to its ">".
void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change);
// Whether openings and closings nest properly.
bool ValidateFormat(const TextFormatChanges& changes);
