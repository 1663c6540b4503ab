/*
 * Turns rich-text markup into a flat list of format changes and keeps the stack that applies them
 * during layout. GetFormatString looks for "<", lets GetTag recognise a name, and reads values
 * through GetParameter, ParseHTMLColor and ParseImageParameters, which share one position that
 * moves forward as text is consumed. ValidateFormat then checks the finished list, and a nesting
 * error empties it. FormatStack replays the records in order and relies on that check, since it
 * does not pair openings with closings itself.
 */
#include "Runtime/IMGUI/TextFormatting.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by TextFormattingTag, so the order must follow that enum. The names must be lower case:
// TagChar lowers the text's side of the comparison, not this one.
const char* const kFormattingTagStrings[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
// Ends at kTagQuad; GetFormatString handles the higher tag numbers before it indexes here.
const int kFormattingTagFlags[kTagQuad + 1] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage};

struct NamedColor
{
    const char* name;
    uint32_t rgb;
};
const NamedColor kFormattingHTMLColors[] = {
    {"red", 0xff0000},     {"cyan", 0x00ffff},   {"blue", 0x0000ff},      {"darkblue", 0x0000a0}, {"lightblue", 0xadd8e6},
    {"purple", 0x800080},  {"yellow", 0xffff00}, {"lime", 0x00ff00},      {"fuchsia", 0xff00ff},  {"white", 0xffffff},
    {"silver", 0xc0c0c0},  {"grey", 0x808080},   {"black", 0x000000},     {"orange", 0xffa500},   {"brown", 0xa52a2a},
    {"maroon", 0x800000},  {"green", 0x008000},  {"olive", 0x808000},     {"navy", 0x000080},     {"teal", 0x008080},
    {"aqua", 0x00ffff},    {"magenta", 0xff00ff},
};

// A code unit as the tag names see it: its low byte, ASCII capitals lowered.
inline char TagChar(UTF16 unit)
{
    const char c = char(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether the name is spelt at `at`, with at least one unit after it.
bool NameAt(const UTF16String& text, int at, const char* name, int nameLength)
{
    // GetTag and GetImageTag read the unit right after a matched name without a bounds test; this
    // rejection keeps that read inside the text.
    if (at + nameLength >= text.length)
        return false;
    for (int k = 0; k < nameLength; ++k)
        if (TagChar(text.text[at + k]) != name[k])
            return false;
    return true;
}

// Sizes from markup are kept within 1 to the largest size fonts rasterise; NaN gives 1.
int ClampTagSize(float size)
{
    if (!(size >= 1.0F))
        return 1;
    if (size > float(kMaxTextFontSize))
        return kMaxTextFontSize;
    return int(size);
}
} // namespace

FormatStack::FormatStack(ColorRGBA32 color, int size, int style) : m_Formats(kMemFont)
{
    m_Formats.push_back(Format{style, color, size, 0});
}

void FormatStack::PushFormat(const TextFormatChange& change)
{
    // A pop does not look at which format it closes; ValidateFormat has already matched the pairs.
    if (change.flags & kFormatPop)
    {
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    // A copy, not a reference, because push_back may move the array. Starting from the top makes
    // nested tags add up: from style 0, bold gives 1, italic inside it 3, and closing the italic
    // returns to 1.
    Format format = Top();
    if (change.flags & kFormatBold)
        format.style |= kFormatBold;
    if (change.flags & kFormatItalic)
        format.style |= kFormatItalic;
    if (change.flags & kFormatColor)
        format.color = change.color;
    if (change.flags & kFormatSize)
        format.size = change.size;
    if (change.flags & kFormatMaterial)
        format.material = change.material;
    m_Formats.push_back(format);
}

int GetTag(const UTF16String& text, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p + 1 >= text.length || text.text[p] != '<')
        return -1;
    closing = text.text[p + 1] == '/';
    const int nameStart = closing ? p + 2 : p + 1;
    // The unit after the name decides, so "b" is not found in a tag that starts with "bar". For a
    // closing bold tag at 0 the name starts at 2 and position ends at 3, on the ">". On failure
    // position is unchanged, and the caller goes on from the "<".
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        const char* name = kFormattingTagStrings[tag];
        const int nameLength = int(std::strlen(name));
        if (!NameAt(text, nameStart, name, nameLength))
            continue;
        const UTF16 next = text.text[nameStart + nameLength];
        if ((next == '=' && !closing) || (next == ' ' && tag == kTagQuad) || next == '>')
        {
            position = nameStart + nameLength;
            return tag;
        }
    }
    return -1;
}

int GetImageTag(const UTF16String& text, int& position)
{
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        const char* name = kFormattingTagStrings[tag];
        const int nameLength = int(std::strlen(name));
        if (NameAt(text, position, name, nameLength) && text.text[position + nameLength] == '=')
        {
            position += nameLength;
            return tag;
        }
    }
    return -1;
}

std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace)
{
    std::string value;
    if (position < text.length && text.text[position] == '=')
    {
        ++position;
        while (position < text.length && text.text[position] != '>' && !(stopAtSpace && text.text[position] == ' '))
            value.push_back(char(text.text[position++] & 0xFF));
    }
    // Quotes with nothing between them stay as they are, since the length must exceed 2.
    if (value.size() > 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseHTMLColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string hex = value;
        // Short forms double each digit: #f80 becomes #ff8800 and #f80c becomes #ff8800cc.
        if (hex.size() == 4 || hex.size() == 5)
        {
            hex = "#";
            for (size_t i = 1; i < value.size(); ++i)
                hex.append(2, value[i]);
        }
        // Six digits fill three bytes, so the alpha set here makes the colour opaque. Other
        // lengths keep the white set above.
        uint8_t bytes[4] = {255, 255, 255, 255};
        if (hex.size() == 7 || hex.size() == 9)
        {
            HexStringToBytes(hex.c_str() + 1, (hex.size() - 1) / 2, bytes);
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kFormattingHTMLColors)
        if (StrICmp(value.c_str(), named.name) == 0)
            return ColorRGBA32(uint8_t(named.rgb >> 16), uint8_t(named.rgb >> 8), uint8_t(named.rgb), 255);
    return color;
}

void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change)
{
    while (position < text.length && text.text[position] != '>')
    {
        float* rectField = nullptr;
        // Each round moves position, which ends the loop: GetImageTag steps over a name it knows,
        // and otherwise one unit is skipped. Values stop at a space, so x=0.5 width=0.25 reads as
        // two parameters.
        switch (GetImageTag(text, position))
        {
            case kTagColor:
                change.flags |= kFormatColor;
                change.color = ParseHTMLColor(GetParameter(text, position, true));
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                change.size = ClampTagSize(float(StringToInt(GetParameter(text, position, true))));
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.material = int(StringToInt(GetParameter(text, position, true)));
                break;
            case kTagX: rectField = &change.imageRect.x; break;
            case kTagY: rectField = &change.imageRect.y; break;
            case kTagWidth: rectField = &change.imageRect.width; break;
            case kTagHeight: rectField = &change.imageRect.height; break;
            case -1: ++position; break;
            default: break;
        }
        // sscanf leaves the field alone when it finds no number, so that side keeps its default
        // from the rectangle (0, 0, 1, 1).
        if (rectField != nullptr)
            std::sscanf(GetParameter(text, position, true).c_str(), "%f", rectField);
    }
}

bool ValidateFormat(const TextFormatChanges& changes)
{
    // Flags of the tags still open, innermost last. A closing must carry exactly the flags on top:
    // bold, italic, then closing bold fails, because italic is still the innermost.
    dynamic_array<int> open(kMemTempAlloc);
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatPop) == 0)
            open.push_back(change.flags);
        else if (open.empty() || open.back() != (change.flags & ~kFormatPop))
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}

void GetFormatString(const UTF16String& text, TextFormatChanges& changes, float scale)
{
    changes.resize_uninitialized(0);
    for (int p = 0; p < text.length; ++p)
    {
        if (text.text[p] != '<')
            continue;
        const int start = p;
        bool closing = false;
        const int tag = GetTag(text, p, closing);
        if (tag == -1)
            continue;
        TextFormatChange change;
        change.start = start;
        // A quad parameter's name used as a tag becomes a pop without a format flag. No opening
        // has flags 0, so ValidateFormat rejects the whole list.
        if (tag > kTagQuad)
            change.flags = kFormatPop;
        else if (closing)
            change.flags = kFormatPop | kFormattingTagFlags[tag];
        else
        {
            change.flags = kFormattingTagFlags[tag];
            switch (tag)
            {
                case kTagColor: change.color = ParseHTMLColor(GetParameter(text, p, false)); break;
                case kTagSize:
                    // Scaled here because best fit lays out the same text at several scales: size
                    // 15 at scale 0.5 is 7.5 and rounds to 8.
                    change.size = ClampTagSize(std::floor(float(StringToInt(GetParameter(text, p, false))) * scale + 0.5F));
                    break;
                case kTagMaterial: change.material = int(StringToInt(GetParameter(text, p, false))); break;
                case kTagQuad: ParseImageParameters(text, p, change); break;
                default: break;
            }
        }
        // p rests on the ">", hence the + 1: an opening bold tag at 0 leaves p at 2 and skips 3. A
        // parameter cut off by the end of the text leaves p at text.length, so skip reaches one
        // past the text; ApplyFormatChanges limits it.
        change.skip = p - start + 1;
        changes.push_back(change);
        if (tag == kTagQuad && !closing)
        {
            // An image never stays open.
            TextFormatChange end = change;
            // The copy keeps the flags the parameters added, which ValidateFormat needs for an
            // exact match. With the same start and no length it closes right after the opening, so
            // the quad's size and colour do not reach the text behind it.
            end.flags |= kFormatPop;
            end.skip = 0;
            changes.push_back(end);
        }
    }
    if (!ValidateFormat(changes))
        changes.resize_uninitialized(0);
}
