// Rich-text tags into format changes (positions, lengths, flags, parameters, nesting), colours and
// the UTF-16 text buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/TextUtil.h"

namespace
{
// The part of a format change that the tag table compares; colours, sizes, materials and image
// rectangles have tests of their own.
struct ExpectedChange
{
    // Counted in UTF-16 units of the whole text, tags included: in "<b>x</b>" the closing tag
    // starts at 4.
    int start;
    // The number of characters the tag itself takes up, 0 for the record that closes an image.
    int skip;
    // One bit per kind of format. A closing record repeats the opening one's bits and adds 0x8000.
    int flags;
};

std::vector<ExpectedChange> Summaries(const TextFormatChanges& changes)
{
    std::vector<ExpectedChange> out;
    for (const TextFormatChange& c : changes)
        out.push_back({c.start, c.skip, c.flags});
    return out;
}

// EXPECT_EQ on vectors compares elements with this operator. It is found through the argument's
// namespace, so it has to stay in the same namespace as the struct.
bool operator==(const ExpectedChange& a, const ExpectedChange& b)
{
    return a.start == b.start && a.skip == b.skip && a.flags == b.flags;
}

// googletest calls this to print a mismatch. The flags appear in hex as in the table, and the
// stream is set back to decimal because later output shares it.
void PrintTo(const ExpectedChange& c, std::ostream* os)
{
    *os << "(" << c.start << ", " << c.skip << ", 0x" << std::hex << c.flags << std::dec << ")";
}

// The UTF-16 text is a temporary that ends with the call, so the returned changes have to stand
// without it. The scale multiplies sizes given in tags.
TextFormatChanges Parse(const char* text, float scale = 1.0F)
{
    TextFormatChanges changes;
    GetFormatString(UTF16String(text), changes, scale);
    return changes;
}

TEST(TextFormatting, TagsBecomeChangesCoveringTheirCharacters)
{
    struct Case
    {
        const char* text;
        std::vector<ExpectedChange> changes;
    };
    // Tag names match in either case. In the second row "a" is 0, <B> covers 1 to 3, <i> 4 to 6,
    // "x" is 7, </i> covers 8 to 11 and </B> 12 to 15, which gives the four start and skip pairs.
    const Case cases[] = {
        {"<b>x</b>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"a<B><i>x</i></B>", {{1, 3, 0x1}, {4, 3, 0x2}, {8, 4, 0x8002}, {12, 4, 0x8001}}},
        {"<color=#f00>x</color>", {{0, 12, 0x4}, {13, 8, 0x8004}}},
        {"<size=20>x</size><material=1>y</material>", {{0, 9, 0x8}, {10, 7, 0x8008}, {17, 12, 0x10}, {30, 11, 0x8010}}},
        // An image never stays open: its closing record follows at once, covering nothing.
        {"a<quad>b", {{1, 6, 0x20}, {1, 0, 0x8020}}},
        // Improper nesting, unclosed tags and parameter names used as tags drop every format.
        {"<b><i>x</b></i>", {}},
        {"<b>x", {}},
        {"x</b>", {}},
        {"<b>a</b><x>", {}},
        // Not tags: a closing tag with a value, a name that runs to the end, unknown names.
        {"</color=red>x", {}},
        {"<b", {}},
        {"<bold>x</bold>", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Summaries(Parse(c.text)), c.changes);
    }
}

TEST(TextFormatting, ParametersOfColourSizeMaterialAndQuad)
{
    const TextFormatChanges colour = Parse("<color=Red>x</color>");
    ASSERT_EQ(colour.size(), 2u);
    EXPECT_EQ(colour[0].color, ColorRGBA32(255, 0, 0, 255));

    // The parser applies the scale itself: 20 × 1.5 = 30.
    EXPECT_EQ(Parse("<size=20>x</size>", 1.5F)[0].size, 30);
    EXPECT_EQ(Parse("<material=3>x</material>")[0].material, 3);
    EXPECT_EQ(Parse("<color=\"#00ff00\">x</color>")[0].color, ColorRGBA32(0, 255, 0, 255)) << "quotes are removed";

    const TextFormatChanges quad = Parse("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>");
    ASSERT_EQ(quad.size(), 2u);
    // Size and material set their own flags beside the image flag, while the rectangle's x, y,
    // width and height set none.
    EXPECT_EQ(quad[0].flags, kFormatImage | kFormatSize | kFormatMaterial);
    EXPECT_EQ(quad[0].material, 1);
    EXPECT_EQ(quad[0].size, 20);
    EXPECT_EQ(quad[0].imageRect, Rectf(0.5F, 0, 0.5F, 1));
    // The whole tag is 54 characters long, from "<" to ">". The closing record repeats the flags
    // and rectangle but skips nothing, so those characters are not counted twice.
    EXPECT_EQ(quad[0].skip, 54);
    EXPECT_EQ(quad[1].flags, kFormatImage | kFormatSize | kFormatMaterial | kFormatPop);
    EXPECT_EQ(quad[1].skip, 0);
    EXPECT_EQ(quad[1].imageRect, quad[0].imageRect);
}

TEST(TextFormatting, SizesOutsideOneToTheLargestFontSizeAreClamped)
{
    struct Case
    {
        const char* text;
        float scale;
        int size;
    };
    // The upper limit applies after scaling: 3000 at scale 2 asks for 6000 and gets the largest
    // size. A value that is not a number ends at the lower limit, 1.
    const Case cases[] = {
        {"<size=-5>x</size>", 1.0F, 1},
        {"<size=0>x</size>", 1.0F, 1},
        {"<size=99999999>x</size>", 1.0F, kMaxTextFontSize},
        {"<size=3000>x</size>", 2.0F, kMaxTextFontSize},
        {"<size=abc>x</size>", 1.0F, 1},
        {"<quad size=-7>", 1.0F, 1},
        {"<quad size=99999999>", 1.0F, kMaxTextFontSize},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const TextFormatChanges changes = Parse(c.text, c.scale);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes[0].size, c.size);
    }
}

TEST(TextFormatting, HTMLColoursByNameAndHexForm)
{
    struct Case
    {
        const char* value;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Three or four hex digits are doubled, so "a" becomes 0xaa, and a missing alpha is 255. Five
    // digits, a lone "#", an unknown name and an empty value give white. Names match whole and in
    // either case, so "reddish" is not red.
    const Case cases[] = {
        {"#f00", ColorRGBA32(255, 0, 0, 255)},
        {"#f00a", ColorRGBA32(255, 0, 0, 0xaa)},
        {"#f00ab", white},
        {"#12345678", ColorRGBA32(0x12, 0x34, 0x56, 0x78)},
        {"#A0b0C0", ColorRGBA32(0xa0, 0xb0, 0xc0, 255)},
        {"#", white},
        {"Red", ColorRGBA32(255, 0, 0, 255)},
        {"ORANGE", ColorRGBA32(0xff, 0xa5, 0x00, 255)},
        {"magenta", ColorRGBA32(0xff, 0x00, 0xff, 255)},
        {"darkblue", ColorRGBA32(0, 0, 0xa0, 255)},
        {"reddish", white},
        {"", white},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseHTMLColor(c.value), c.color);
    }
}

TEST(TextFormatting, TheTwentyTwoColourNames)
{
    const struct
    {
        const char* name;
        uint32_t rgb;
    } names[] = {
        {"red", 0xff0000},    {"cyan", 0x00ffff},   {"blue", 0x0000ff},    {"darkblue", 0x0000a0}, {"lightblue", 0xadd8e6},
        {"purple", 0x800080}, {"yellow", 0xffff00}, {"lime", 0x00ff00},    {"fuchsia", 0xff00ff},  {"white", 0xffffff},
        {"aqua", 0x00ffff},   {"silver", 0xc0c0c0}, {"grey", 0x808080},    {"black", 0x000000},    {"orange", 0xffa500},
        {"brown", 0xa52a2a},  {"maroon", 0x800000}, {"green", 0x008000},   {"olive", 0x808000},    {"navy", 0x000080},
        {"teal", 0x008080},   {"magenta", 0xff00ff},
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.name);
        // Each cast to uint8_t keeps the low eight bits after the shift: 0xffa500 splits into
        // 0xff, 0xa5 and 0x00. Alpha is always opaque.
        const ColorRGBA32 expected(uint8_t(n.rgb >> 16), uint8_t(n.rgb >> 8), uint8_t(n.rgb), 255);
        EXPECT_EQ(ParseHTMLColor(n.name), expected);
    }
}

TEST(TextFormatting, FormatStackPushesCopiesOfTheTopAndNeverPopsTheBase)
{
    FormatStack stack(ColorRGBA32(1, 2, 3, 4), 16, 0);
    TextFormatChange bold;
    bold.flags = kFormatBold;
    TextFormatChange red;
    red.flags = kFormatColor | kFormatSize;
    red.color = ColorRGBA32(255, 0, 0, 255);
    red.size = 30;
    stack.PushFormat(bold);
    stack.PushFormat(red);
    // The second push set only colour and size, so the bold style copied from the entry below is
    // still there.
    EXPECT_EQ(stack.Top().style, kFormatBold);
    EXPECT_EQ(stack.Top().color, red.color);
    EXPECT_EQ(stack.Top().size, 30);

    TextFormatChange pop;
    pop.flags = kFormatPop;
    // Pops go through PushFormat too, told apart by their flag. Two pushes meet four pops: the
    // last two find only the base entry and must leave it in place.
    for (int i = 0; i < 4; ++i)
        stack.PushFormat(pop);
    EXPECT_EQ(stack.Top().style, 0);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(stack.Top().size, 16);
}

TEST(UTF16String, DecodesCopiesAndComparesByUnits)
{
    // "é€" and a character outside the basic plane: 2 + 3 + 4 bytes, 1 + 1 + 2 units.
    const UTF16String decoded("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    ASSERT_EQ(decoded.length, 4);
    EXPECT_EQ(decoded.text[0], 0xE9);
    EXPECT_EQ(decoded.text[1], 0x20AC);
    // The character U+1D11E does not fit one unit and becomes the surrogate pair 0xD834, 0xDD1E.
    EXPECT_EQ(decoded.text[2], 0xD834);
    EXPECT_EQ(decoded.text[3], 0xDD1E);
    EXPECT_TRUE(decoded.owns);

    // Empty, null and undecodable input all end in the same state: length 0, no buffer and nothing
    // to free.
    for (const char* empty : {"", static_cast<const char*>(nullptr), "\xFF\xFE"})
    {
        const UTF16String e(empty);
        EXPECT_EQ(e.length, 0);
        EXPECT_EQ(e.text, nullptr);
        EXPECT_FALSE(e.owns);
    }

    UTF16String copy(decoded);
    // Different pointers show that the copy has its own buffer, so either string can be destroyed
    // first.
    EXPECT_NE(copy.text, decoded.text);
    EXPECT_TRUE(copy == decoded);
    // Copying a string onto itself must keep its text; releasing the old buffer before reading the
    // source would lose it.
    copy.CopyString(copy);
    EXPECT_TRUE(copy == decoded);
    // The first three units match, so only the length tells these apart; the next array has equal
    // length and differs in its last unit.
    const UTF16 shorter[] = {0xE9, 0x20AC, 0xD834};
    EXPECT_FALSE(UTF16String(shorter, 3) == decoded);
    const UTF16 other[] = {0xE9, 0x20AC, 0xD834, 0xDD1F};
    EXPECT_FALSE(UTF16String(other, 4) == decoded);
    copy.CopyString(UTF16String());
    EXPECT_EQ(copy.length, 0);
    EXPECT_TRUE(copy == UTF16String(""));
}
} // namespace
