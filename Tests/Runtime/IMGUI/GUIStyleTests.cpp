// The style record's stored form, the choice of the state to draw, the placement of image and text,
// measuring with a bitmap font, the default fonts and the built-in skin slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUISkinDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"

namespace
{
using QuarnTest::BitmapFont;
using QuarnTest::SolidTexture;

// Fixture for the tests that need live fonts, textures or the global GUI state. The record and
// layout tests work on plain values and use no fixture.
class GUIStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>();
        EnsureTestTimeManager();
        InitGUIState();
    }
    void TearDown() override
    {
        // The GUI state and the cached text meshes go first, while the fonts and textures they
        // were made with still exist. The objects follow, and the engine goes last because the
        // other steps need it.
        CleanupGUIState();
        TextMeshGenerator2::Flush();
        DeleteAllObjects();
        m_Engine.reset();
    }
    static GUIContent Text(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

// ---- Stored form --------------------------------------------------------------------------------

GUIStyle FilledStyle()
{
    // Gives the members values that tell them apart, so a member stored in the wrong place shows
    // up in the tests that read the style or its bytes.
    GUIStyle style;
    style.m_Name = "button";
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // The pointers are made from bare instance ids. No such textures exist, and the tests
        // compare only the ids.
        style.GetState(i).m_Background = PPtr<Texture2D>(100 + i);
        style.GetState(i).m_TextColor = ColorRGBAf(0.1F * float(i), 0.5F, 0.25F, 1.0F);
    }
    RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    // Each offset starts one higher than the one before: the border is 1, 2, 3, 4 and the margin
    // 2, 3, 4, 5. Swapped sides or swapped offsets therefore change the result.
    for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
        *offsets[i] = RectOffset{i + 1, i + 2, i + 3, i + 4};
    style.m_Font = PPtr<Font>(321);
    style.m_Alignment = 4;
    // The two flags of a stored pair get opposite values, here and for the stretch flags, so
    // exchanging them is noticed.
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 2;
    style.m_ContentOffset = Vector2f(3.0F, -4.0F);
    // Not zero on purpose: reading back (0, 0) then shows that the clip offset was never stored.
    style.m_ClipOffset = Vector2f(7.0F, 8.0F);
    style.m_FixedWidth = 50.0F;
    style.m_FixedHeight = 22.5F;
    style.m_FontSize = 13;
    style.m_FontStyle = 3;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    return style;
}

TEST(GUIStyleRecord, WrittenAndReadBackItKeepsEveryMemberButTheClipOffset)
{
    GUIStyle written = FilledStyle();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        // The writer and its cache live in a scope of their own, so both are gone before the bytes
        // are read. CompleteWriting has to succeed first, or the array cannot be relied on.
        MemoryCacheWriter cache(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0, BuildTargetSelection()).InitWrite(cache);
        writer.Transfer(written, "style");
        ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    GUIStyle read;
    MemoryCacheReader cache(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cache, 0, bytes.size());
    reader.Transfer(read, "style");
    // The reader must end exactly at the last byte. A member read with the wrong size would leave
    // the two apart even where the values happen to match.
    EXPECT_EQ(reader.GetCachedReader().End(), bytes.size());

    EXPECT_EQ(read.m_Name, "button");
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        EXPECT_EQ(read.GetState(i).m_Background.GetInstanceID(), 100 + i);
        EXPECT_EQ(read.GetState(i).m_TextColor, written.GetState(i).m_TextColor);
    }
    const RectOffset* offsets[] = {&read.m_Border, &read.m_Margin, &read.m_Padding, &read.m_Overflow};
    // Only the first and last side are compared here; ItsBytesFollowTheStoredLayout checks all
    // four.
    for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
    {
        EXPECT_EQ(offsets[i]->m_Left, i + 1);
        EXPECT_EQ(offsets[i]->m_Bottom, i + 4);
    }
    EXPECT_EQ(read.m_Font.GetInstanceID(), 321);
    EXPECT_EQ(read.m_Alignment, 4);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_FALSE(read.m_RichText);
    EXPECT_EQ(read.m_TextClipping, 1);
    EXPECT_EQ(read.m_ImagePosition, 2);
    EXPECT_EQ(read.m_ContentOffset, Vector2f(3.0F, -4.0F));
    // The written style had (7, 8). The value here is the one a new style starts with.
    EXPECT_EQ(read.m_ClipOffset, Vector2f(0.0F, 0.0F));
    EXPECT_EQ(read.m_FixedWidth, 50.0F);
    EXPECT_EQ(read.m_FixedHeight, 22.5F);
    EXPECT_EQ(read.m_FontSize, 13);
    EXPECT_EQ(read.m_FontStyle, 3);
    EXPECT_FALSE(read.m_StretchWidth);
    EXPECT_TRUE(read.m_StretchHeight);
}

// Puts a node on one line as name, type, byte size and flags in hex, so whole levels of a tree can
// be compared as strings and a failure prints readable text. A size of -1 stands for a type whose
// size varies, such as a string.
std::string NodeLine(const TypeTree& node)
{
    // snprintf cuts a longer line at the buffer's end, which would show up as a failed comparison.
    char line[160];
    snprintf(line, sizeof(line), "%s %s %d 0x%x", node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize, unsigned(node.m_MetaFlag));
    return line;
}

// Lists the direct children only, in stored order. The layout test goes down to deeper levels by
// hand.
std::vector<std::string> ChildLines(const TypeTree& node)
{
    std::vector<std::string> lines;
    for (const TypeTree& child : node.m_Children)
        lines.push_back(NodeLine(child));
    return lines;
}

// The stored order, not the member order: the states normal to onFocused, the offsets border to
// overflow, size, style and alignment together; alignment marks after the name and the flag pairs.
TEST(GUIStyleRecord, ItsTypeTreeHasTheStoredLayout)
{
    GUIStyle style;
    TypeTree tree;
    // The proxy runs the style's own transfer code to record the names, types and sizes it visits,
    // so the tree follows any change to that code.
    ProxyTransfer proxy(tree, 0, &style, int(sizeof(style)));
    proxy.Transfer(style, "m_Style");
    EXPECT_EQ(NodeLine(tree), "m_Style GUIStyle -1 0x8000");
    std::vector<std::string> expected = {"m_Name string -1 0xc000"};
    // A state takes 24 bytes: 8 for the background pointer and 16 for the colour's four floats.
    for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
        expected.push_back(std::string(state) + " GUIStyleState 24 0x0");
    // Four ints of 4 bytes make 16.
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
        expected.push_back(std::string(offset) + " RectOffset 16 0x0");
    for (const char* line : {"m_Font PPtr<Font> 8 0x0", "m_FontSize int 4 0x0", "m_FontStyle int 4 0x0", "m_Alignment int 4 0x0",
                             "m_WordWrap bool 1 0x0", "m_RichText bool 1 0x4000", "m_TextClipping int 4 0x0",
                             "m_ImagePosition int 4 0x0", "m_ContentOffset Vector2f 8 0x200000", "m_FixedWidth float 4 0x0",
                             "m_FixedHeight float 4 0x0", "m_StretchWidth bool 1 0x0", "m_StretchHeight bool 1 0x4000"})
        expected.push_back(line);
    // The whole list is compared at once, so an added, missing or reordered member fails as well
    // as a changed one.
    EXPECT_EQ(ChildLines(tree), expected);

    const TypeTree& name = tree.m_Children.front();
    // A string is stored as an array node, which in turn holds a size and the element type.
    EXPECT_EQ(ChildLines(name), std::vector<std::string>{"Array Array -1 0x4001"});
    EXPECT_EQ(ChildLines(name.m_Children.front()), (std::vector<std::string>{"size int 4 0x1", "data char 1 0x1"}));

    const TypeTree& normal = *std::next(tree.m_Children.begin());
    EXPECT_EQ(ChildLines(normal), (std::vector<std::string>{"m_Background PPtr<Texture2D> 8 0x0", "m_TextColor ColorRGBA 16 0x200000"}));
    EXPECT_EQ(ChildLines(normal.m_Children.front()), (std::vector<std::string>{"m_FileID int 4 0x1", "m_PathID int 4 0x1"}));
    EXPECT_EQ(ChildLines(normal.m_Children.back()),
              (std::vector<std::string>{"r float 4 0x200001", "g float 4 0x200001", "b float 4 0x200001", "a float 4 0x200001"}));
    // Child 0 is the name and children 1 to 8 are the states, so child 9 is the border.
    const TypeTree& border = *std::next(tree.m_Children.begin(), 9);
    EXPECT_EQ(ChildLines(border), (std::vector<std::string>{"m_Left int 4 0x0", "m_Right int 4 0x0", "m_Top int 4 0x0", "m_Bottom int 4 0x0"}));
}

// A 5-byte name takes 3 bytes of padding and nothing more before the first state; each flag pair
// is padded to 4 bytes: 320 bytes in all.
TEST(GUIStyleRecord, ItsBytesFollowTheStoredLayout)
{
    GUIStyle style = FilledStyle();
    style.m_Name = "hello";
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cache(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0, BuildTargetSelection()).InitWrite(cache);
        writer.Transfer(style, "style");
        ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    // The name takes 4 + 5 + 3 = 12 bytes, the states 8 * 24 = 192, the offsets 4 * 16 = 64 and
    // the members from the font on 52, which adds up to 320.
    ASSERT_EQ(bytes.size(), 320u);
    // Copies the bytes out instead of casting the pointer, which avoids trouble with alignment and
    // aliasing.
    auto int32At = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    auto floatAt = [&](size_t at) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    EXPECT_EQ(int32At(0), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 4, 5), "hello");
    // The OR of the three padding bytes is 0 only if each of them is 0.
    EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // State 2, for example, starts at 12 + 48 = 60 with id 102, and its red value of 0.2
        // follows at 68, after the 8 bytes of the pointer.
        EXPECT_EQ(int32At(12 + 24 * size_t(i)), 100 + i) << i; // the background's instance id, then 0
        // Exact comparison works because the expected value is computed by the same expression as
        // in FilledStyle and the stored bits are copied unchanged.
        EXPECT_EQ(floatAt(12 + 24 * size_t(i) + 8), 0.1F * float(i)) << i;
    }
    // The offsets start at 204. The margin's top, with i 1 and side 2, is at 204 + 16 + 8 = 228
    // and holds 4.
    const size_t offsets = 12 + 8 * 24;
    for (int i = 0; i < GUIStyle::kOffsetCount; ++i)
        for (int side = 0; side < 4; ++side) // left, right, top, bottom
            EXPECT_EQ(int32At(offsets + 16 * size_t(i) + 4 * size_t(side)), i + 1 + side) << i << " " << side;
    // The font pointer starts at 268, and the positions below are counted from there.
    const size_t font = offsets + 4 * 16;
    EXPECT_EQ(int32At(font), 321);
    EXPECT_EQ(int32At(font + 8), 13);  // size
    EXPECT_EQ(int32At(font + 12), 3);  // style
    EXPECT_EQ(int32At(font + 16), 4);  // alignment
    // Flags and padding are read as one little-endian int: bytes 1, 0, 0, 0 give 1. Comparing the
    // whole int also proves that the padding is 0.
    EXPECT_EQ(int32At(font + 20), 1);  // word wrap on, rich text off, two bytes of padding
    EXPECT_EQ(int32At(font + 24), 1);  // text clipping
    EXPECT_EQ(int32At(font + 28), 2);  // image position
    EXPECT_EQ(floatAt(font + 32), 3.0F);
    EXPECT_EQ(floatAt(font + 36), -4.0F);
    EXPECT_EQ(floatAt(font + 40), 50.0F);
    EXPECT_EQ(floatAt(font + 44), 22.5F);
    // The first flag is off and the second on, so the bytes 0, 1, 0, 0 read as 0x100.
    EXPECT_EQ(int32At(font + 48), 0x100); // stretch width off, stretch height on, two bytes of padding
}

// A new style as a stored file holds it: no name, states without a background and with black text,
// offsets of 0, no font, size 0, normal, upper left, no wrap, rich text, no clipping, image left, no
// offset, no fixed size, stretching in width only.
TEST(GUIStyleRecord, ANewStyleWritesTheDefaults)
{
    GUIStyle style;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cache(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0, BuildTargetSelection()).InitWrite(cache);
        writer.Transfer(style, "style");
        ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    // Eight bytes fewer than the style named "hello": an empty name is only its length of 4 bytes
    // and needs no padding, so the states start at 4.
    ASSERT_EQ(bytes.size(), 312u);
    auto int32At = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    auto floatAt = [&](size_t at) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    EXPECT_EQ(int32At(0), 0) << "name";
    for (size_t i = 0; i < GUIStyle::kStateCount; ++i)
    {
        const size_t state = 4 + 24 * i;
        EXPECT_EQ(int32At(state), 0) << "background " << i;
        // The colour follows the 8 bytes of the background pointer. Only alpha is 1, which makes
        // the text opaque black.
        const float colour[] = {floatAt(state + 8), floatAt(state + 12), floatAt(state + 16), floatAt(state + 20)};
        EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 1})) << "text colour " << i;
    }
    const size_t offsets = 4 + 8 * 24;
    // Sixteen ints in a row: four sides for each of the four offsets.
    for (size_t at = offsets; at < offsets + 4 * 16; at += 4)
        EXPECT_EQ(int32At(at), 0) << "offset bytes at " << at;
    const size_t font = offsets + 4 * 16;
    // Positions count from the font, as in the test above. The two flag pairs differ: rich text is
    // the second flag of its pair and gives 0x100, while stretch width is the first of its pair
    // and gives 1.
    const struct
    {
        const char* what;
        size_t at;
        int32_t value;
    } ints[] = {{"font", font, 0},           {"size", font + 8, 0},
                {"font style", font + 12, 0}, {"alignment", font + 16, 0},
                {"word wrap off, rich text on", font + 20, 0x100}, {"text clipping", font + 24, 0},
                {"image position", font + 28, 0}, {"stretch width on, height off", font + 48, 1}};
    for (const auto& i : ints)
        EXPECT_EQ(int32At(i.at), i.value) << i.what;
    // Four floats: the content offset's x and y, then the fixed width and height.
    for (size_t at = font + 32; at < font + 48; at += 4)
        EXPECT_EQ(floatAt(at), 0.0F) << "content offset and fixed size at " << at;
}

// ---- The state to draw ----------------------------------------------------------------------------

TEST_F(GUIStyleTest, TheStateToDrawFollowsTheFlagsAndWhichBackgroundsResolve)
{
    // One texture serves all states, because the choice depends on whether a background resolves
    // and not on which one it is.
    Texture2D& texture = SolidTexture(1, 1);
    GUIState& state = GetGUIState();
    struct Case
    {
        const char* name;
        std::vector<int> usable; // state indices with a background
        bool enabled, isHover, isActive, on, focus;
        int expected;            // state index drawn
    };
    // The names follow the indices of GetState: the four plain states first, then the same four
    // for "on".
    enum { N, H, A, F, ON, OH, OA, OF };
    // An enabled style looks for active, which also needs hover, before focus, and focus before
    // plain hover. A candidate without a background is passed over, ending at on-normal if "on" is
    // set and that has a background, else at normal. A disabled style considers only the last two.
    // Normal is returned even without a background, so there is always a state to draw.
    const Case cases[] = {
        {"no backgrounds: normal, whatever the flags", {}, true, true, true, true, true, N},
        {"no backgrounds, disabled", {}, false, true, false, false, false, N},
        {"hover", {N, H}, true, true, false, false, false, H},
        {"hover without its background", {N}, true, true, false, false, false, N},
        {"active needs hover too", {N, H, A}, true, false, true, false, false, N},
        {"active and hover", {N, H, A}, true, true, true, false, false, A},
        {"active wins over focus", {N, H, A, F}, true, true, true, false, true, A},
        {"focus", {N, H, F}, true, false, false, false, true, F},
        {"focus without its background shows hover", {N, H}, true, false, false, false, true, H},
        {"on and hover", {N, ON, OH}, true, true, false, true, false, OH},
        {"on without a candidate", {N, ON}, true, false, false, true, false, ON},
        {"on without on-normal", {N}, true, true, false, true, false, N},
        {"disabled and on: on-normal", {N, ON, OH}, false, true, false, true, false, ON},
        {"disabled and on without on-normal", {N, OH}, false, true, false, true, false, N},
        {"disabled ignores hover", {N, H}, false, true, false, false, false, N},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        for (int index : c.usable)
            style.GetState(index).m_Background = &texture;
        // The flag lives in the shared GUI state, so each case sets it, including those that want
        // it on.
        state.m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        const GUIStyleState* chosen = style.GetGUIStyleState(state, c.isHover, c.isActive, c.on, c.focus);
        // Addresses are compared: the result has to be the style's own state and not a copy with
        // equal values.
        EXPECT_EQ(chosen, &style.GetState(c.expected)) << c.name;
    }
}

// ---- Placing image and text -----------------------------------------------------------------------

TEST(GUIStyleLayout, ImageAndTextArePlacedInTheContentRectangle)
{
    struct Case
    {
        const char* name;
        Rectf area;
        Vector2f image, text;
        int position, alignment;
        Vector2f offset;
        Rectf expectImage, expectText;
        float width, height;
    };
    // Alignment counts through a 3 x 3 grid from upper left, 0, to lower right, 8. In the first
    // case the 66 pixels of content start at (100 - 66) / 2 = 17, and the text at 34, one past the
    // image's right edge. The fourth centres each part by itself: the image at 10 + (100 - 20) / 2
    // = 50, the text at 10 + (100 - 40) / 2 = 40. In the fifth the offset moves the text to 100 -
    // 30 + 5 = 75 and 50 - 20 - 2 = 28 but leaves the size alone.
    const Case cases[] = {
        {"image left of text, centred", Rectf(0, 0, 100, 40), {16, 16}, {50, 20}, kImageLeft, 4, {0, 0},
         Rectf(17, 12, 16, 16), Rectf(34, 10, 50, 20), 66, 20},
        {"text 50 in 40 scales the image to 0", Rectf(0, 0, 40, 40), {16, 16}, {50, 20}, kImageLeft, 0, {0, 0},
         Rectf(0, 0, 0, 0), Rectf(0, 0, 50, 20), 50, 20},
        {"image only 64 x 32 in 32 x 32", Rectf(0, 0, 32, 32), {64, 32}, {0, 0}, kImageOnly, 0, {0, 0},
         Rectf(0, 0, 32, 16), Rectf(0, 0, 0, 0), 32, 16},
        {"image above text", Rectf(10, 10, 100, 100), {20, 10}, {40, 20}, kImageAbove, 1, {0, 0},
         Rectf(50, 10, 20, 10), Rectf(40, 20, 40, 20), 40, 30},
        {"text only, lower right, offset", Rectf(0, 0, 100, 50), {20, 20}, {30, 20}, kTextOnly, 8, {5, -2},
         Rectf(0, 0, 0, 0), Rectf(75, 28, 30, 20), 30, 20},
        {"unknown position", Rectf(0, 0, 100, 50), {20, 20}, {30, 20}, 7, 0, {0, 0},
         Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), 0, 0},
    };
    for (const Case& c : cases)
    {
        // The outputs start with values no case expects, so one that is left unwritten fails. An
        // unknown position has to set them to 0 as well.
        Rectf image(9, 9, 9, 9), text(9, 9, 9, 9);
        float w = -1.0F, h = -1.0F;
        GUIStyle::CalcContentRects(c.area, c.image, c.text, image, text, w, h, c.position, c.alignment, c.offset);
        EXPECT_EQ(image, c.expectImage) << c.name << ": image " << image.x << "," << image.y << " " << image.width << "x" << image.height;
        EXPECT_EQ(text, c.expectText) << c.name << ": text " << text.x << "," << text.y << " " << text.width << "x" << text.height;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
}

// ---- Measuring ------------------------------------------------------------------------------------

TEST_F(GUIStyleTest, CalcSizeAndHeightMeasureTheContentWithPadding)
{
    Font& font = BitmapFont();
    GUIStyle style;
    style.m_Font = &font;
    style.m_Padding = RectOffset{2, 2, 3, 3};
    const Vector2f empty = style.CalcSize(GUIContent());
    // Empty content still counts as one line: 20 + 3 + 3 = 26 high, with only the padding of 2 + 2
    // as width.
    EXPECT_EQ(empty, Vector2f(4.0F, 26.0F));
    // The test font is 10 pixels wide per character, so five characters and the padding give 50 +
    // 4 = 54.
    EXPECT_EQ(style.CalcSize(Text("abcde")), Vector2f(54.0F, 26.0F));
    // The line height leaves out the padding.
    EXPECT_FLOAT_EQ(style.GetLineHeight(), 20.0F);

    style.m_FixedWidth = 50.0F;
    // Ten characters would need 104 pixels. The fixed width replaces the sum, padding included,
    // and without wrapping the height stays at one line.
    EXPECT_EQ(style.CalcSize(Text("abcdefghij")), Vector2f(50.0F, 26.0F));
    style.m_FixedHeight = 30.0F;
    EXPECT_EQ(style.CalcSize(Text("abc")), Vector2f(50.0F, 30.0F));
    // The fixed height wins in CalcHeight too, whatever width is passed in.
    EXPECT_FLOAT_EQ(style.CalcHeight(Text("abc"), 100.0F), 30.0F);

    // A fixed size of 0 means that none is set, so the content is measured again.
    style.m_FixedWidth = style.m_FixedHeight = 0.0F;
    style.m_WordWrap = true;
    // "aaaa bbbb" wraps at 4 + 40 + ... : two lines in 50 - 4 pixels.
    EXPECT_FLOAT_EQ(style.CalcHeight(Text("aaaa bbbb"), 50.0F), 46.0F);
    // With 196 pixels of room the same text stays on one line.
    EXPECT_FLOAT_EQ(style.CalcHeight(Text("aaaa bbbb"), 200.0F), 26.0F);
}

TEST_F(GUIStyleTest, CalcSizeAndHeightCombineTextAndImageByImagePosition)
{
    // Text "abc" is 30 x 20; the image is narrower but taller, so sums and maxima differ.
    Font& font = BitmapFont();
    Texture2D& image = SolidTexture(8, 30);
    GUIStyle style;
    style.m_Font = &font;
    style.m_Padding = RectOffset{2, 2, 3, 3};
    struct Case
    {
        const char* name;
        int position;
        const char* text;
        bool withImage;
        Vector2f size;
        float height;
    };
    // With padding of 4 across and 6 down, image left gives 30 + 8 + 4 = 42 by max(20, 30) + 6 =
    // 36, and image above gives max(30, 8) + 4 = 34 by 20 + 30 + 6 = 56. The last two cases show
    // that the one-line minimum for empty content does not apply to an image-only style.
    const Case cases[] = {
        {"image left", kImageLeft, "abc", true, {42, 36}, 36},
        {"image above", kImageAbove, "abc", true, {34, 56}, 56},
        {"image only ignores the text", kImageOnly, "abc", true, {12, 36}, 36},
        {"text only ignores the image", kTextOnly, "abc", true, {34, 26}, 26},
        {"unknown position measures nothing", 7, "abc", true, {4, 6}, 6},
        {"empty content is one line high", kImageLeft, "", false, {4, 26}, 26},
        {"empty image-only content has no height", kImageOnly, "", false, {4, 6}, 6},
    };
    for (const Case& c : cases)
    {
        style.m_ImagePosition = c.position;
        GUIContent content = Text(c.text);
        if (c.withImage)
            content.m_Image = &image;
        EXPECT_EQ(style.CalcSize(content), c.size) << c.name;
        // At a width of 200 nothing is squeezed, so the height agrees with the one from CalcSize.
        EXPECT_FLOAT_EQ(style.CalcHeight(content, 200.0F), c.height) << c.name;
    }
}

TEST_F(GUIStyleTest, CalcMinMaxWidthLeavesWrappedTextRoomDownTo32Pixels)
{
    Font& font = BitmapFont();
    Texture2D& image = SolidTexture(8, 4);
    GUIStyle style;
    style.m_Font = &font;
    struct Case
    {
        const char* name;
        bool wrap;
        int position;
        bool withImage;
        const char* text;
        float minimum, maximum;
    };
    // The maximum is the width on one line. With wrapping the minimum is held at 32 unless the
    // text is narrower, as "ab" is with 20. An image on the left adds its 8 to both, giving 32 + 8
    // = 40 and 100 + 8 = 108; an image above takes the larger of the two widths.
    const Case cases[] = {
        {"one word of 20 px", true, kImageLeft, false, "ab", 20, 20},
        {"100 px of text", true, kImageLeft, false, "abcdefghij", 32, 100},
        {"no wrap", false, kImageLeft, false, "abcdefghij", 100, 100},
        {"image left adds its width", true, kImageLeft, true, "abcdefghij", 40, 108},
        {"image above takes the larger", false, kImageAbove, true, "a", 10, 10},
        {"image only measures the text but takes the image", false, kImageOnly, true, "abcdefghij", 8, 8},
    };
    for (const Case& c : cases)
    {
        style.m_WordWrap = c.wrap;
        style.m_ImagePosition = c.position;
        GUIContent content = Text(c.text);
        if (c.withImage)
            content.m_Image = &image;
        float minimum = -1.0F, maximum = -1.0F;
        style.CalcMinMaxWidth(content, &minimum, &maximum);
        EXPECT_EQ(minimum, c.minimum) << c.name;
        EXPECT_EQ(maximum, c.maximum) << c.name;
    }
    style.m_Padding = RectOffset{3, 4, 0, 0};
    style.m_FixedWidth = 0.0F;
    float minimum = 0.0F, maximum = 0.0F;
    // The loop leaves the style on image only, which would ignore the text measured next.
    style.m_ImagePosition = kImageLeft;
    style.CalcMinMaxWidth(Text("ab"), &minimum, &maximum);
    // Two characters and the side padding: 20 + 3 + 4 = 27.
    EXPECT_EQ(minimum, 27.0F);
    style.m_FixedWidth = 45.0F;
    style.CalcMinMaxWidth(Text("ab"), &minimum, &maximum);
    // A fixed width becomes both limits as it stands, without the padding of 7 on top.
    EXPECT_EQ(minimum, 45.0F);
    EXPECT_EQ(maximum, 45.0F);
}

TEST_F(GUIStyleTest, OnlyAStyleWithItsOwnFontPassesItsSizeToTheMinMaxMeasure)
{
    // The font is not dynamic: a size override reaching the text-mesh cache is reported there.
    const std::vector<std::string> kOverride = {"Font size and style overrides are only supported for dynamic fonts."};
    Font& font = BitmapFont();
    // The borrowed style has no font of its own and falls back to this one. The default is global
    // and outlasts the style.
    GUIStyle::SetDefaultFont(&font);
    GUIStyle borrowed;
    borrowed.m_FontSize = 30;
    const GUIContent content = Text("abc");
    {
        // The capture ends with this block, so the later one starts without the message expected
        // here.
        LogCapture log;
        float minimum = 0.0F, maximum = 0.0F;
        borrowed.CalcMinMaxWidth(content, &minimum, &maximum);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{}) << "size 0 without a font of its own";
        // Three characters of 10 pixels, unscaled; that the font size is also 30 plays no part.
        EXPECT_EQ(maximum, 30.0F);
        borrowed.CalcSize(content);
        EXPECT_EQ(log.Messages(), kOverride) << "CalcSize asks for the style's size";
    }
    GUIStyle own = borrowed;
    own.m_Font = &font;
    // Another alignment makes this a different request from the CalcSize call above, whose cached
    // text mesh might otherwise answer without logging again.
    own.m_Alignment = 1;
    LogCapture log;
    float minimum = 0.0F, maximum = 0.0F;
    own.CalcMinMaxWidth(content, &minimum, &maximum);
    EXPECT_EQ(log.Messages(), kOverride) << "its own font takes its size";
    // The font is destroyed in TearDown, so the global default must not keep pointing at it. The
    // test without a builtin font also needs the default to be unset.
    GUIStyle::SetDefaultFont(nullptr);
}

TEST_F(GUIStyleTest, TheCursorPositionMovesWithTheContentOffset)
{
    Font& font = BitmapFont();
    GUIStyle style;
    style.m_Font = &font;
    const GUIContent content = Text("abcd");
    const Rectf rect(0.0F, 0.0F, 200.0F, 40.0F);
    // Index 2 lies after two characters of 10 pixels, which gives the x of 20 checked at the end.
    const Vector2f plain = style.GetCursorPixelPosition(rect, content, 2);
    style.m_ContentOffset = Vector2f(5.0F, 0.0F);
    const Vector2f moved = style.GetCursorPixelPosition(rect, content, 2);
    // The difference is compared, so only the effect of the offset counts: x moves by 5 and y
    // stays.
    EXPECT_FLOAT_EQ(moved.x - plain.x, 5.0F);
    EXPECT_FLOAT_EQ(moved.y, plain.y);
    EXPECT_FLOAT_EQ(plain.x, 20.0F);
}

TEST_F(GUIStyleTest, WithoutABuiltinFontTheStyleLogsAPlainMessage)
{
    GUIStyle style;
    LogCapture log;
    // Neither the style nor the default provides a font, so the lookup ends in null with one plain
    // log entry, not a warning or an error.
    EXPECT_EQ(style.GetCurrentFont(), nullptr);
    ASSERT_EQ(log.Messages(), std::vector<std::string>{"Couldn't load default font or font material!"});
    EXPECT_EQ(log.Entries()[0].type, LogType_Log);
    // Measured after the log has been compared, so anything this call logs does not count. Without
    // a font the height is 0.
    EXPECT_EQ(style.GetLineHeight(), 0.0F);
}

TEST_F(GUIStyleTest, EveryDefaultSkinModeGivesTheBuiltinSkin)
{
    // A script component stands in the built-in list's skin row, under the id the list reserves.
    const int skinID = QuarnTest::BuiltinSkinID();
    ASSERT_NE(skinID, 0);
    // The object is created under the reserved id itself, so looking up the builtin skin by that
    // id finds it.
    Object* skin = Object::Produce(ClassID_MonoBehaviour, skinID, kMemBaseObject, kObjectCreateLocked);
    ASSERT_NE(skin, nullptr);

    // Both sides are compared as Object pointers, the type Produce returns.
    EXPECT_EQ(static_cast<Object*>(GetBuiltinSkin(0)), skin);
    EXPECT_EQ(static_cast<Object*>(GetDefaultSkin(0)), skin);
    EXPECT_EQ(static_cast<Object*>(GetDefaultSkin(1)), skin);
    EXPECT_EQ(static_cast<Object*>(GetDefaultSkin(2)), skin);
    // Only mode 0 has a builtin skin of its own. GetDefaultSkin still answers modes 1 and 2 with
    // the skin of mode 0, as checked above, so callers get a skin in each of the three modes.
    EXPECT_EQ(GetBuiltinSkin(1), nullptr);
    EXPECT_EQ(GetBuiltinSkin(2), nullptr);
}
} // namespace
