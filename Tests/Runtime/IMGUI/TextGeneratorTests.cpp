// The layout generator over a fake font (advance 10, line spacing 20, ascent 16, glyphs hanging
// from the pen): quads per position, wrapping, tabs, alignment, bounds, images, materials, the
// baseline of larger sizes, the height limit; and the script side's generator with best fit.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/TextGenerator.h"
#include "Tests/Runtime/IMGUI/TextTestPrinters.h"
#include "Tests/Support/FakeTextFont.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using QuarnTest::FakeTextFont;
using QuarnTest::FakeTextFontMetrics;

// The generator arguments the tests vary. The defaults lay text out at the font's own size,
// left-aligned, without wrapping and without a height limit.
struct LayoutOptions
{
    int size = 0;
    // 0 turns wrapping off; a positive width is the limit at which lines break.
    float width = 0.0F;
    float height = FLT_MAX;
    int alignment = kLeft;
    // Counted in spaces: with an advance of 10, the default puts a stop every 40 units. Zero or
    // less makes a tab advance like one space.
    int tabSize = 4;
    // Rounds advances and kerning to whole units.
    bool pixelCorrect = false;
    // Goes on laying out lines past the height limit; the text is still reported as not fitting.
    bool generateOutOfBounds = false;
    float scale = 1.0F;
};

// One generation, kept for inspection.
struct Layout
{
    // The generator is given the address of this object's vertex array and fills it during the two
    // calls below. Moving a Layout would leave the generator with the address of the old array.
    // Setup has to run first, because it sizes the arrays that ProcessString writes.
    Layout(const UTF16String& text, ITextFont& font, const LayoutOptions& o = LayoutOptions())
        : vertices(kMemTempAlloc)
        , generator(std::make_unique<NativeTextGenerator>(text, &font, ColorRGBA32(255, 255, 255, 255), o.size,
                                                          Vector2f(o.width, o.height), true, 0, 1.0F, o.alignment, o.tabSize,
                                                          o.pixelCorrect, o.scale, o.generateOutOfBounds, &vertices))
    {
        setupFits = generator->Setup();
        fits = generator->ProcessString();
    }
    // The converted text ends with this constructor, so the tests read only generated results
    // afterwards.
    Layout(const char* text, ITextFont& font, const LayoutOptions& o = LayoutOptions()) : Layout(UTF16String(text), font, o) {}

    // First vertex of quad k (the top-left corner of a glyph).
    Vector3f Corner(int k) const { return vertices[size_t(4 * k)].position; }
    // A position that draws nothing still gets its quad, with all four corners on one point. That
    // keeps quad k matched to character k.
    bool Collapsed(int k) const
    {
        for (int v = 1; v < 4; ++v)
            if (!(vertices[size_t(4 * k + v)].position == vertices[size_t(4 * k)].position))
                return false;
        return true;
    }
    // Copied into a plain vector so that it can be compared with an expected list and printed on
    // failure.
    std::vector<int> LineStarts() const
    {
        return std::vector<int>(generator->GetLineStarts().begin(), generator->GetLineStarts().end());
    }

    // Declared before the generator, so the array is constructed before it is used and destroyed
    // after the generator.
    UIVertexArray vertices;
    std::unique_ptr<NativeTextGenerator> generator;
    // False when not even the first line fits the height; fits, by contrast, covers the whole
    // text.
    bool setupFits = false;
    bool fits = false;
};

// The string is read as UTF-8, so c has to be an ASCII character for count to equal the number of
// units.
UTF16String Repeated(char c, int count)
{
    return UTF16String(std::string(size_t(count), c).c_str());
}

TEST(NativeTextGenerator, LaysOutQuadsLinesAndBounds)
{
    FakeTextFont font;
    struct Case
    {
        const char* name;
        const char* text;
        LayoutOptions options;
        std::vector<int> lineStarts;
        // Measured from the alignment point, so centred text of width 50 starts at −25 and
        // right-aligned text at −50. A space that ends a wrapped line does not count towards the
        // width.
        Rectf bounds;
        // (quad, x, y) of glyph corners, and quads collapsed at the pen.
        std::vector<std::array<float, 3>> corners;
        std::vector<int> collapsed;
    };
    // At 10 per character "hello " fills 60 exactly and "w" would pass it, so the line breaks
    // before position 6.
    LayoutOptions wrap60;
    wrap60.width = 60;
    LayoutOptions centred60 = wrap60;
    centred60.alignment = kCenter;
    LayoutOptions right60 = wrap60;
    right60.alignment = kRight;
    // Three characters take 30 and a fourth would reach 40, past 35, so a word without spaces
    // breaks at 3 and at 6.
    LayoutOptions wrap35;
    wrap35.width = 35;
    // Not even one character fits. The first line stays empty and "a" goes to the second, so both
    // lines start at position 0 and the height is 40.
    LayoutOptions wrap5;
    wrap5.width = 5;
    LayoutOptions tabs0;
    tabs0.tabSize = 0;
    LayoutOptions tabsNegative;
    tabsNegative.tabSize = -3;
    const Case cases[] = {
        {"the space before a wrap stays on the first line, collapsed at the pen", "hello world", wrap60, {0, 6}, Rectf(0, 0, 50, 40),
         {{0, 0, 0}, {4, 40, 0}, {6, 0, 20}, {10, 40, 20}, {11, 50, 20}}, {5, 11}},
        // Each line is 50 wide without the space: both shift by half of that.
        {"centred lines", "hello world", centred60, {0, 6}, Rectf(-25, 0, 50, 40), {{0, -25, 0}, {5, 25, 0}, {6, -25, 20}}, {5}},
        {"right-aligned lines", "hello world", right60, {0, 6}, Rectf(-50, 0, 50, 40), {{0, -50, 0}, {6, -50, 20}}, {}},
        {"a word wider than the limit breaks before the first character past it", "abcdefgh", wrap35, {0, 3, 6},
         Rectf(0, 0, 30, 60), {{2, 20, 0}, {3, 0, 20}, {6, 0, 40}, {7, 10, 40}}, {}},
        {"a first character wider than the limit leaves an empty first line", "a", wrap5, {0, 0}, Rectf(0, 0, 10, 40),
         {{0, 0, 20}}, {}},
        {"the empty text is one empty line", "", LayoutOptions(), {0}, Rectf(0, 0, 0, 20), {}, {0}},
        {"a tab goes to the next stop of four spaces", "a\tb", LayoutOptions(), {0}, Rectf(0, 0, 50, 20), {{2, 40, 0}}, {1}},
        {"a tab on a stop goes one whole stop further", "abcd\tx", LayoutOptions(), {0}, Rectf(0, 0, 90, 20), {{5, 80, 0}}, {4}},
        {"tab size 0 advances like a space", "a\tb", tabs0, {0}, Rectf(0, 0, 30, 20), {{2, 20, 0}}, {1}},
        {"a negative tab size too", "a\tb", tabsNegative, {0}, Rectf(0, 0, 30, 20), {{2, 20, 0}}, {1}},
        {"line breaks", "ab\nc", LayoutOptions(), {0, 3}, Rectf(0, 0, 20, 40), {{1, 10, 0}, {3, 0, 20}}, {2, 4}},
        {"tag characters draw nothing", "<b>x</b>y", LayoutOptions(), {0}, Rectf(0, 0, 20, 20), {{3, 0, 0}, {8, 10, 0}},
         {0, 1, 2, 4, 5, 6, 7}},
        {"tags that do not nest are drawn as text", "<b><i>x</b></i>", LayoutOptions(), {0}, Rectf(0, 0, 150, 20),
         {{0, 0, 0}, {1, 10, 0}, {6, 60, 0}, {14, 140, 0}}, {15}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Layout layout(c.text, font, c.options);
        EXPECT_TRUE(layout.fits);
        // One position per UTF-16 unit plus one for the end of the text: "hello world" has 11
        // units and so 12 quads, 48 vertices. The empty text still has one.
        const int positions = UTF16String(c.text).length + 1;
        EXPECT_EQ(layout.generator->GetVertexCount(), 4 * positions);
        EXPECT_EQ(layout.LineStarts(), c.lineStarts);
        EXPECT_EQ(layout.generator->GetBounds(), c.bounds);
        for (const auto& corner : c.corners)
        {
            // The quad number shares a float array with its coordinates, hence the casts back to
            // int.
            SCOPED_TRACE(int(corner[0]));
            EXPECT_EQ(layout.Corner(int(corner[0])), Vector3f(corner[1], corner[2], 0));
        }
        for (int k : c.collapsed)
            EXPECT_TRUE(layout.Collapsed(k)) << "quad " << k;
    }
}

TEST(NativeTextGenerator, RecordsCursorPositionsAndWidthsAndZeroesTagCharacters)
{
    FakeTextFont font;
    // A generation before leaves its memory to be reused.
    Layout(Repeated('x', 64), font);
    LayoutOptions wrap60;
    wrap60.width = 60;
    const Layout layout("<b>x</b> hey world", font, wrap60);
    const dynamic_array<Vector2f>& cursors = layout.generator->GetCursorPositions();
    const dynamic_array<float>& widths = layout.generator->GetCharWidths();
    // 18 characters and the end position. "w" is character 13: the text before it is 60 wide
    // without its tags, so "w" would pass the limit and starts the second line.
    ASSERT_EQ(cursors.size(), 19u);
    // Positions inside tags must be written as zero; skipped ones would show what the earlier
    // generation left in the reused memory.
    for (int tag : {0, 1, 2, 4, 5, 6, 7})
    {
        EXPECT_EQ(cursors[size_t(tag)], Vector2f(0, 0)) << tag;
        EXPECT_EQ(widths[size_t(tag)], 0.0F) << tag;
    }
    EXPECT_EQ(cursors[3], Vector2f(0, 0));
    EXPECT_EQ(widths[3], 10.0F);
    EXPECT_EQ(cursors[8], Vector2f(10, 0));
    EXPECT_EQ(widths[8], 10.0F) << "a space's advance";
    // "world" wraps and its cursors move with it.
    EXPECT_EQ(cursors[13], Vector2f(0, 20));
    // The end position has a cursor as well, after the five characters of "world".
    EXPECT_EQ(cursors[18], Vector2f(50, 20));
}

TEST(NativeTextGenerator, TwentyThousandCharactersLayOutTheFirst16382)
{
    FakeTextFont font;
    const Layout layout(Repeated('x', 20000), font);
    // With the end position this makes 16383 quads and 65532 vertices, so the highest vertex
    // number, 65531, still fits a 16-bit index.
    EXPECT_EQ(layout.generator->GetMaxChars(), 16382);
    EXPECT_EQ(layout.generator->GetVertexCount(), 4 * 16383);
    EXPECT_EQ(layout.generator->GetCursorPositions().size(), 16383u);
    const dynamic_array<uint16_t>& indices = layout.generator->GetIndices(0);
    // The end position draws nothing and has no indices. The last drawn quad is therefore 16381,
    // and the entry checked next names its fourth corner.
    EXPECT_EQ(indices.size(), 6u * 16382u);
    EXPECT_EQ(indices[indices.size() - 2], 4 * 16381 + 3);
    // The bounds cover only the characters laid out: 16382 × 10.
    EXPECT_EQ(layout.generator->GetBounds().width, 163820.0F);
}

TEST(NativeTextGenerator, KerningPixelSnappingAndScale)
{
    FakeTextFont font;
    font.AddKerning('A', 'V', -2.5F);
    // The pair moves "V" from 10 to 7.5. "V" followed by "A" is not listed, so the third letter
    // comes a full advance later, at 17.5.
    EXPECT_EQ(Layout("AVA", font).Corner(1).x, 7.5F);
    EXPECT_EQ(Layout("AVA", font).Corner(2).x, 17.5F) << "kerning only for listed pairs";
    LayoutOptions snapped;
    snapped.pixelCorrect = true;
    // Snapping turns the kerning of −2.5 into −2, which puts "V" at 10 − 2 = 8.
    EXPECT_EQ(Layout("AV", font, snapped).Corner(1).x, 8.0F) << "floor(-2.5 + 0.5)";

    FakeTextFontMetrics fractional;
    fractional.advance = 10.4F;
    FakeTextFont narrow(fractional);
    EXPECT_EQ(Layout("ab", narrow).Corner(1).x, 10.4F);
    EXPECT_EQ(Layout("ab", narrow, snapped).Corner(1).x, 10.0F);

    FakeTextFontMetrics scaling;
    // The fake font follows the requested size only when it is dynamic; its metrics hold at size
    // 16.
    scaling.dynamic = true;
    FakeTextFont dynamicFont(scaling);
    LayoutOptions scaled;
    scaled.size = 16;
    scaled.scale = 1.5F;
    const Layout large("ab", dynamicFont, scaled);
    // The advance grows with the size, 10 × 24 ÷ 16 = 15, and the line height likewise, 20 × 24 ÷
    // 16 = 30.
    EXPECT_EQ(large.Corner(1).x, 15.0F) << "size 16 × 1.5 = 24";
    EXPECT_EQ(large.generator->GetBounds().height, 30.0F);
    // A size tag is scaled once, by the parser: its line is as high as size 15 (10 × 1.5).
    const Layout small("<size=10>ab</size>", dynamicFont, scaled);
    EXPECT_EQ(small.generator->GetFormat()[0].size, 15);
    EXPECT_EQ(small.generator->GetBounds().height, 18.75F);
}

TEST(NativeTextGenerator, ImagesTakeTheQuadOfTheirTagsLastCharacter)
{
    FakeTextFont font;
    const Layout image("a<quad width=0.5 height=1 y=0.25>b", font);
    // The tag covers positions 1 to 32; its last one draws the image, 16 high (the ascent at the
    // font's size) and 8 wide.
    const int quad = 32;
    const UI::UIVertex* v = &image.vertices[size_t(4 * quad)];
    // The corners run top left, top right, bottom right, bottom left, with y growing downward.
    EXPECT_EQ(v[0].position, Vector3f(10, 0, 0));
    EXPECT_EQ(v[1].position, Vector3f(18, 0, 0));
    EXPECT_EQ(v[2].position, Vector3f(18, 16, 0));
    EXPECT_EQ(v[3].position, Vector3f(10, 16, 0));
    // The texture's y runs the other way: the top corners take y + height = 1.25 and the bottom
    // ones y = 0.25.
    EXPECT_EQ(v[0].uv0, Vector2f(0, 1.25F));
    EXPECT_EQ(v[2].uv0, Vector2f(0.5F, 0.25F));
    // The pen moves on by the image's width, so "b" starts at 10 + 8 = 18.
    EXPECT_EQ(image.Corner(33), Vector3f(18, 0, 0));
    EXPECT_TRUE(image.Collapsed(31));
    const dynamic_array<uint16_t>& indices = image.generator->GetIndices(0);
    // Six indices each for "a", the image and "b"; the other positions of the tag add none.
    ASSERT_EQ(indices.size(), 18u);
    // Entry 6 is the first of the second drawn quad, and a quad's index list begins with its
    // corner 1.
    EXPECT_EQ(indices[6], 4 * quad + 1);

    // Unreadable or degenerate parameters give an image of no width: the pen stays finite.
    for (const char* text : {"<quad width=0 height=0>b", "<quad x=nan y=nan width=nan height=nan>b", "<quad width=inf height=1>b",
                             "<quad height=-0>b"})
    {
        SCOPED_TRACE(text);
        const Layout degenerate(text, font);
        // The position of "b"; the image's quad is the one before it. "b" at 0 and bounds of one
        // character show that the image took no room.
        const int last = UTF16String(text).length - 1;
        EXPECT_EQ(degenerate.Corner(last), Vector3f(0, 0, 0));
        const Rectf bounds = degenerate.generator->GetBounds();
        EXPECT_EQ(bounds, Rectf(0, 0, 10, 20));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(degenerate.vertices[size_t(4 * (last - 1) + k)].uv0.x));
    }
}

TEST(NativeTextGenerator, MaterialsSelectIndexListsAndANinthBecomesMaterialZero)
{
    FakeTextFont font;
    const Layout two("a<material=2>b</material>", font);
    // The count is the highest material used plus one, so material 1 has a list although nothing
    // uses it.
    EXPECT_EQ(two.generator->GetMaterialCount(), 3);
    EXPECT_EQ(two.generator->GetIndices(0).size(), 6u);
    EXPECT_TRUE(two.generator->GetIndices(1).empty());
    ASSERT_EQ(two.generator->GetIndices(2).size(), 6u);
    // "b" is position 13, after "a" and the 12 characters of the tag; the third index of a quad is
    // its corner 0.
    EXPECT_EQ(two.generator->GetIndices(2)[2], 4 * 13);

    // Valid numbers are 0 to 7, so 9, −1 and 8 all fall outside.
    for (const char* text : {"<material=9>x</material>", "<material=-1>x</material>", "<quad material=8>x"})
    {
        SCOPED_TRACE(text);
        // Has to exist before the layout is built, because the warning is logged during that
        // construction.
        LogCapture log;
        const Layout layout(text, font);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Only 8 materials are allowed per TextMesh."});
        EXPECT_TRUE(log.HasEntry("Only 8 materials are allowed per TextMesh.", kWarning));
        EXPECT_EQ(layout.generator->GetMaterialCount(), 1);
        // The replacement is stored in the format record itself, so the text is drawn with
        // material 0 and no list past the limit is touched.
        EXPECT_EQ(layout.generator->GetFormat()[0].material, 0);
        EXPECT_FALSE(layout.generator->GetIndices(0).empty());
    }
}

TEST(NativeTextGenerator, LargerSizesSitOnTheLinesBaseline)
{
    FakeTextFontMetrics metrics;
    metrics.dynamic = true;
    FakeTextFont font(metrics);
    LayoutOptions size32;
    size32.size = 32;
    // Line height 40 is size 32: the glyphs move down by the ascent × (32 ÷ 16 − 1); cursors stay.
    const Layout large("ab\nc", font, size32);
    // The ascent at size 16 is 16, so the shift is 16 × (32 ÷ 16 − 1) = 16. The second line starts
    // at 40 and its glyph sits at 56, while its cursor stays at 40.
    EXPECT_EQ(large.Corner(0), Vector3f(0, 16, 0));
    EXPECT_EQ(large.Corner(3), Vector3f(0, 56, 0));
    EXPECT_EQ(large.generator->GetCursorPositions()[3], Vector2f(0, 40));
    EXPECT_EQ(Layout("ab\nc", font).Corner(3), Vector3f(0, 20, 0));

    const Layout mixed("a\n<size=32>b</size>\nc", font);
    EXPECT_EQ(mixed.Corner(0), Vector3f(0, 0, 0));
    EXPECT_EQ(mixed.Corner(11), Vector3f(0, 36, 0));
    EXPECT_EQ(mixed.Corner(20), Vector3f(0, 60, 0));

    // A wrapped line sits where the same line ended by a line break does: the shift follows the
    // finished line's height, not the next one's.
    LayoutOptions wrap50;
    // At size 32 "aa" is 40 wide and the space brings it to 50, so the first "b" passes the limit
    // and wraps. Both texts then have their second line at position 19.
    wrap50.width = 50;
    const Layout wrapped("<size=32>aa</size> bb", font, wrap50);
    const Layout broken("<size=32>aa</size>\nbb", font, wrap50);
    EXPECT_EQ(wrapped.LineStarts(), broken.LineStarts());
    for (int quad : {9, 10, 19, 20})
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(wrapped.vertices[size_t(4 * quad + v)].position, broken.vertices[size_t(4 * quad + v)].position)
                << "quad " << quad;
    EXPECT_EQ(wrapped.Corner(9), Vector3f(0, 16, 0));
}

TEST(NativeTextGenerator, TheHeightLimitStopsLayoutOrMarksTheTextAsNotFitting)
{
    FakeTextFont font;
    struct Case
    {
        const char* name;
        const char* text;
        float width;
        bool outOfBounds;
        int vertices;
        std::vector<int> lineStarts;
    };
    // The limit of 40 holds two lines of 20. In the first row "a", "b" and the two line breaks are
    // written, 4 quads or 16 vertices; with out-of-bounds lines the third line and the end
    // position make 6 quads. In the tab row the tab still gets its quad, "c" does not.
    const Case cases[] = {
        {"a third line is not laid out", "a\nb\nc", 0, false, 16, {0, 2}},
        {"out of bounds it is, and the text still does not fit", "a\nb\nc", 0, true, 24, {0, 2, 4}},
        {"a wrap into the third line stops before its character", "ab cd ef", 25, false, 24, {0, 3}},
        {"a tab that breaks into the third line stops", "a\nbb\tc", 25, false, 20, {0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayoutOptions options;
        options.width = c.width;
        options.height = 40;
        options.generateOutOfBounds = c.outOfBounds;
        const Layout layout(c.text, font, options);
        // Setup fails only when the first line is already too high, as with the limit of 19 at the
        // end of this test; a later line that does not fit shows up in ProcessString.
        EXPECT_TRUE(layout.setupFits);
        EXPECT_FALSE(layout.fits);
        EXPECT_EQ(layout.generator->GetVertexCount(), c.vertices);
        EXPECT_EQ(layout.LineStarts(), c.lineStarts);
        // Every index names a vertex that was written.
        for (int m = 0; m < kMaxTextMaterials; ++m)
            for (uint16_t index : layout.generator->GetIndices(m))
                EXPECT_LT(int(index), layout.generator->GetVertexCount());
    }
    LayoutOptions tooLow;
    tooLow.height = 19;
    EXPECT_FALSE(Layout("a", font, tooLow).setupFits);
}

TEST(NativeTextGenerator, HostileTextsWriteOnlyInsideTheSizedArrays)
{
    FakeTextFont fixedFont;
    // Gives the texts with "m" a character the font has no glyph for.
    fixedFont.SetMissing('m');
    FakeTextFontMetrics scaling;
    scaling.dynamic = true;
    FakeTextFont dynamicFont(scaling);
    const char* const utf8Texts[] = {
        "<b>unbalanced", "</i>x<i>", "<b><i>x</b></i>", "<size=-5>a</size>", "<size=99999999>a b</size>", "<material=9>a</material>",
        "<quad width=0 height=0>", "<quad x=nan y=nan width=nan height=nan>", "<quad size=20", "<quad>", "<color=#zzz>x</color>",
        "a\tb\t\tc", "<<<<b>>>></b>", "m m\tm\n\n", "<size=4096>ab cd</size>", "<quad width=1e30 height=1e-30>x",
        "x <material=7>y <quad material=3 width=2>z</material>"};
    std::vector<UTF16String> texts;
    for (const char* text : utf8Texts)
        texts.emplace_back(text);
    // Surrogates without their partner cannot come out of the UTF-8 constructor, so these units
    // are passed directly with their length.
    const UTF16 surrogates[] = {0xD800, 'a', 0xDC00, 0xDBFF, 0xFFFF, '<', 0xDFFF};
    texts.emplace_back(surrogates, 7);

    // Every quad, index and bound lies inside what Setup sized, and nothing is NaN.
    auto check = [](const Layout& layout) {
        // ASSERT macros return from the function they stand in, so they need this void lambda, and
        // a failure ends the check of one layout while the loops go on.
        const int written = layout.generator->GetVertexCount();
        // Checked first, because the loops below read the arrays up to this count.
        ASSERT_LE(written, 4 * (layout.generator->GetMaxChars() + 1));
        for (int v = 0; v < written; ++v)
        {
            const Vector3f& p = layout.vertices[size_t(v)].position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << v;
        }
        for (int m = 0; m < kMaxTextMaterials; ++m)
            for (uint16_t index : layout.generator->GetIndices(m))
                ASSERT_LT(int(index), written);
        const Rectf bounds = layout.generator->GetBounds();
        ASSERT_TRUE(std::isfinite(bounds.width) && std::isfinite(bounds.height));
    };
    LayoutOptions options;
    options.height = 50;
    // Captures the material warnings that some of these texts log.
    const LogCapture quiet;
    // Each font and text meets 54 combinations of options. The tab size 1 << 30 is there for
    // overflow: multiplied by an advance of 10 it passes the range of a 32-bit int.
    for (FakeTextFont* font : {&fixedFont, &dynamicFont})
        for (const UTF16String& text : texts)
            for (float width : {0.0F, 1.0F, 30.0F})
                for (int alignment : {kLeft, kCenter, kRight})
                    for (int tabSize : {0, 4, 1 << 30})
                        for (bool outOfBounds : {false, true})
                        {
                            // The texts are iterated by reference, so the pointer difference gives
                            // the index. A text with lone surrogates could not be printed well
                            // itself.
                            SCOPED_TRACE(testing::Message() << "text " << (&text - texts.data()) << ", width " << width
                                                            << ", alignment " << alignment << ", tab size " << tabSize);
                            options.width = width;
                            options.alignment = alignment;
                            options.tabSize = tabSize;
                            options.generateOutOfBounds = outOfBounds;
                            // Tied to one alignment, which covers snapping on and off without
                            // another loop.
                            options.pixelCorrect = alignment == kCenter;
                            check(Layout(text, *font, options));
                        }

    // The script side's generator over the same texts, searching sizes.
    for (FakeTextFont* font : {&fixedFont, &dynamicFont})
        for (const char* text : utf8Texts)
        {
            SCOPED_TRACE(text);
            ScriptingTextGenerator generator;
            // Best fit searches from 1 to 300 in a box of 30 × 50, so every text is laid out at
            // several sizes before the result is checked.
            generator.GetStringRenderInfo(text, font, ColorRGBA32(255, 255, 255, 255), 0, 1.0F, 0, true, true, 1, 300,
                                          kVerticalTruncate, kHorizontalWrap, true, kMiddleCenter, Vector2f(30, 50),
                                          Vector2f(0.5F, 0.5F), false);
            ASSERT_TRUE(generator.m_Valid);
            ASSERT_EQ(size_t(generator.m_VertexCount), generator.m_Vertices.size());
            for (const UI::UIVertex& vertex : generator.m_Vertices)
                ASSERT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y));
        }
}

// ---- The script side's generator ---------------------------------------------------------------

struct RenderRequest
{
    std::string text = "ab";
    int fontSize = 0;
    bool bestFit = false;
    // The range of the size search, which matters when bestFit is set.
    int minSize = 10;
    int maxSize = 40;
    int vertical = kVerticalTruncate;
    int horizontal = kHorizontalWrap;
    bool updateBounds = false;
    int anchor = kUpperLeft;
    // 40 high is exactly two lines of the fake font at its own size.
    Vector2f extents = Vector2f(100, 40);
    // The pivot is the origin of the coordinates, with y upward: (0, 1) is the top left corner, so
    // text at the upper left starts at (0, 0).
    Vector2f pivot = Vector2f(0, 1);
    bool outOfBounds = false;
};

// Keeps the colour, a line spacing of 1 and the other shared arguments in one place, so a test
// sets only the fields it is about.
void Render(ScriptingTextGenerator& generator, ITextFont* font, const RenderRequest& r)
{
    generator.GetStringRenderInfo(r.text, font, ColorRGBA32(255, 255, 255, 255), r.fontSize, 1.0F, 0, true, r.bestFit, r.minSize,
                                  r.maxSize, r.vertical, r.horizontal, r.updateBounds, r.anchor, r.extents, r.pivot,
                                  r.outOfBounds);
}

TEST(ScriptingTextGenerator, PlacesTheTextInItsExtentsWithYUpward)
{
    FakeTextFont font;
    struct Case
    {
        const char* name;
        int anchor;
        Vector2f pivot;
        Vector2f firstCorner;
    };
    // "ab" is 20 × 20 in extents of 100 × 40.
    const Case cases[] = {
        {"upper left, pivot at the top left", kUpperLeft, Vector2f(0, 1), Vector2f(0, 0)},
        {"upper left, pivot in the middle", kUpperLeft, Vector2f(0.5F, 0.5F), Vector2f(-50, 20)},
        {"middle centre", kMiddleCenter, Vector2f(0.5F, 0.5F), Vector2f(-10, 10)},
        {"lower right", kLowerRight, Vector2f(0.5F, 0.5F), Vector2f(30, 0)},
        {"no anchor counts as upper left", 12, Vector2f(0, 1), Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingTextGenerator generator;
        RenderRequest request;
        request.anchor = c.anchor;
        request.pivot = c.pivot;
        Render(generator, &font, request);
        ASSERT_TRUE(generator.m_Valid);
        // Three quads: "a", "b" and the end position.
        EXPECT_EQ(generator.m_VertexCount, 12);
        EXPECT_EQ(generator.m_Vertices.size(), 12u);
        EXPECT_EQ(generator.m_Vertices[0].position, Vector3f(c.firstCorner.x, c.firstCorner.y, 0));
        // Corner 2 is the glyph's bottom right. It lies 10 to the right and, because y points
        // upward here, 16 below the first corner.
        EXPECT_EQ(generator.m_Vertices[2].position, Vector3f(c.firstCorner.x + 10, c.firstCorner.y - 16, 0));
        EXPECT_EQ(generator.m_Characters[0].cursorPos, c.firstCorner);
        EXPECT_EQ(generator.m_Characters[1].charWidth, 10.0F);
        EXPECT_EQ(generator.m_RectExtents, Vector2f(100, 40));
        ASSERT_EQ(generator.m_Lines.size(), 1u);
        EXPECT_EQ(generator.m_Lines[0].height, 20);
    }

    ScriptingTextGenerator grown;
    RenderRequest overflow;
    overflow.text = "abc\nd";
    overflow.vertical = kVerticalOverflow;
    overflow.horizontal = kHorizontalOverflow;
    // Replaces the requested 5 × 5 by the size of the text: "abc" is 30 wide and two lines are 40
    // high. Both overflow modes are on, so the small box neither wraps nor cuts.
    overflow.updateBounds = true;
    overflow.extents = Vector2f(5, 5);
    Render(grown, &font, overflow);
    EXPECT_EQ(grown.m_RectExtents, Vector2f(30, 40));
    EXPECT_EQ(grown.m_Lines.size(), 2u);
}

TEST(ScriptingTextGenerator, ALinesHeightIsItsIntegerPartSaturated)
{
    FakeTextFont font;
    // Past the int range the nearest limit.
    const struct
    {
        float lineSpacing;
        int height;
    } cases[] = {{1.0F, 20}, {2.5F, 50}, {1e30F, INT32_MAX}, {-1e30F, INT32_MIN}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lineSpacing);
        ScriptingTextGenerator generator;
        generator.GetStringRenderInfo("ab", &font, ColorRGBA32(255, 255, 255, 255), 0, c.lineSpacing, 0, true, false, 10, 40,
                                      kVerticalOverflow, kHorizontalOverflow, false, kUpperLeft, Vector2f(100, 40), Vector2f(0, 1),
                                      false);
        ASSERT_TRUE(generator.m_Valid);
        ASSERT_EQ(generator.m_Lines.size(), 1u);
        EXPECT_EQ(generator.m_Lines[0].height, c.height);
    }
}

TEST(ScriptingTextGenerator, TruncatesToTheLinesThatFitAndHangsTooLowTextFromTheTop)
{
    FakeTextFont font;
    ScriptingTextGenerator generator;
    RenderRequest request;
    request.text = "a\nb\nc";
    Render(generator, &font, request);
    EXPECT_TRUE(generator.m_Valid);
    EXPECT_EQ(generator.m_Lines.size(), 2u);
    EXPECT_EQ(generator.m_VertexCount, 16) << "no quads for the third line";
    // Only the vertices and lines are cut: all five characters and the end position keep an entry.
    EXPECT_EQ(generator.m_Characters.size(), 6u);
    // Quad 2 is "b", the first character of the second line, at −20 because y points upward.
    EXPECT_EQ(generator.m_Vertices[8].position, Vector3f(0, -20, 0));

    // Not one line fits: no vertices, no lines, and a middle anchor hangs from the top.
    request.text = "ab";
    // The same generator is used again, so the lines and vertices of the first request have to be
    // cleared. Centring a line of 20 in a height of 10 would put its top at 5, above the box.
    request.extents = Vector2f(100, 10);
    request.anchor = kMiddleLeft;
    Render(generator, &font, request);
    EXPECT_TRUE(generator.m_Valid);
    EXPECT_EQ(generator.m_VertexCount, 0);
    EXPECT_TRUE(generator.m_Lines.empty());
    EXPECT_EQ(generator.m_Characters[0].cursorPos, Vector2f(0, 0));
}

TEST(ScriptingTextGenerator, BestFitFindsTheLargestSizeThatFits)
{
    FakeTextFontMetrics metrics;
    metrics.advance = 8;
    metrics.lineSpacing = 20;
    metrics.dynamic = true;
    FakeTextFont font(metrics);
    struct Case
    {
        const char* name;
        const char* text;
        Vector2f extents;
        int minSize;
        bool outOfBounds;
        int size;
    };
    // At 12 the second text has 10 characters of 6 per line and two lines of 15; at 13 only 9 fit,
    // which makes three lines of 16.25, past 40. In the last two rows size 10 needs 3 × 12.5 =
    // 37.5, while 11 would need 41.25.
    const Case cases[] = {
        // 4 × size ÷ 2 ≤ 60: 30; one line of 1.25 × size ≤ 40 allows 32.
        {"searching upward from a start that fits", "abcd", Vector2f(60, 40), 10, false, 30},
        // Two wrapped lines of 10 characters at 12; three lines from 13 on.
        {"searching downward from a start that does not fit", "abcdefghijklmnopqrst", Vector2f(60, 40), 10, false, 12},
        {"no size fits: the start size", "abcd", Vector2f(5, 5), 10, false, 14},
        // Three lines of 13 fit 40 (snapped 12.5); of 14 they do not, whether or not lines past
        // the limit are generated.
        {"line breaks past the height", "a\nb\nc", Vector2f(100, 40), 8, false, 10},
        {"line breaks past the height, generated out of bounds", "a\nb\nc", Vector2f(100, 40), 8, true, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingTextGenerator generator;
        RenderRequest request;
        request.text = c.text;
        // The search starts at this size and moves up or down from it; it is also the answer when
        // nothing fits.
        request.fontSize = 14;
        request.bestFit = true;
        request.extents = c.extents;
        request.minSize = c.minSize;
        request.outOfBounds = c.outOfBounds;
        Render(generator, &font, request);
        EXPECT_TRUE(generator.m_Valid);
        EXPECT_EQ(generator.m_FontSizeUsedForBestFit, c.size);
    }
}

TEST(ScriptingTextGenerator, ANullFontLeavesItInvalid)
{
    ScriptingTextGenerator generator;
    // Set beforehand so that the false below can only come from the call.
    generator.m_Valid = true;
    Render(generator, nullptr, RenderRequest());
    EXPECT_FALSE(generator.m_Valid);
}
} // namespace
