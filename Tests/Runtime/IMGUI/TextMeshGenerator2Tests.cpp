// The cache of laid-out text meshes: matching requests, collection by frame, flushing, overrides on
// fonts of one size, placement in a rectangle and the mesh each entry keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Runtime/IMGUI/TextTestPrinters.h"
#include "Tests/Support/FakeTextFont.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"

namespace
{
using QuarnTest::FakeTextFont;
using QuarnTest::FakeTextFontMetrics;

// The cache under test is static, so the fixture empties it after each test. A test changes the
// fields it cares about in a Request, which by default asks for "ab", and passes it with a font to
// the fixture's Get. Two results with the same address mean that the cache found an entry, and
// GetEntryCount tells whether one was added or removed. Age is counted in frames, which a test
// moves by calling Frame.
const ColorRGBA32 kWhite(255, 255, 255, 255);

// The alignment defaults to kLeft, so changing the anchor alone leaves the lines left-aligned; a
// test sets kAuto to let the alignment follow the anchor.
struct Request
{
    const char* text = "ab";
    int anchor = kUpperLeft;
    int alignment = kLeft;
    float wrapWidth = 0;
    float tabSize = 4;
    float lineSpacing = 1;
    bool richText = true;
    bool pixelCorrect = false;
    ColorRGBA32 color = kWhite;
    int fontSize = 0;
    int fontStyle = 0;
};

class TextMeshCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>();
        EnsureTestTimeManager();
    }
    void TearDown() override
    {
        // Entries own Mesh objects, so they have to go while the engine holding those objects
        // still exists.
        TextMeshGenerator2::Flush();
        m_Engine.reset();
    }

    static TextMeshGenerator2& Get(ITextFont* font, const Request& r = Request())
    {
        return TextMeshGenerator2::Get(UTF16String(r.text), font, r.anchor, r.alignment, r.wrapWidth, r.tabSize, r.lineSpacing,
                                       r.richText, r.pixelCorrect, r.color, r.fontSize, r.fontStyle);
    }
    // Time and frame number move together: Frame(10) sets 0.2 seconds and frame 10.
    static void Frame(int frame) { SetTestClock(0.02 * frame, frame); }

    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_F(TextMeshCache, EqualRequestsShareOneEntryLaidOutOnce)
{
    FakeTextFont font;
    TextMeshGenerator2& first = Get(&font);
    const int layouts = font.GetCacheCalls();
    EXPECT_GT(layouts, 0);
    EXPECT_EQ(&Get(&font), &first);
    EXPECT_EQ(font.GetCacheCalls(), layouts) << "found, not laid out again";
    EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 1);

    struct Case
    {
        const char* name;
        Request request;
    };
    Request red;
    red.color = ColorRGBA32(255, 0, 0, 255);
    Request otherText;
    otherText.text = "abc";
    Request wrapped;
    wrapped.wrapWidth = 15;
    Request centred;
    centred.alignment = kCenter;
    Request plain;
    plain.richText = false;
    const Case misses[] = {{"another colour", red}, {"another text", otherText}, {"another width", wrapped},
                           {"another alignment", centred}, {"no rich text", plain}};
    // Starts at the one entry behind first. Each miss adds one, so the five cases expect counts 2
    // to 6.
    int entries = 1;
    for (const Case& c : misses)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NE(&Get(&font, c.request), &first);
        EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), ++entries);
    }
    FakeTextFont otherFont;
    EXPECT_NE(&Get(&otherFont), &first);

    // No anchor matches an entry of any anchor and alignment; alignment 3 takes the anchor's column.
    Request lowerRight;
    lowerRight.anchor = kLowerRight;
    lowerRight.alignment = kAuto;
    TextMeshGenerator2& anchored = Get(&font, lowerRight);
    EXPECT_EQ(anchored.GetAlignment(), kRight);
    Request right = lowerRight;
    right.alignment = kRight;
    EXPECT_EQ(&Get(&font, right), &anchored);
    // first is aligned kLeft and anchored is kRight, yet the kRight here does not pick anchored:
    // without an anchor the alignment is not compared and the earliest match wins.
    Request none;
    none.anchor = kDontCare;
    none.alignment = kRight;
    EXPECT_EQ(&Get(&font, none), &first) << "the first entry of the same text and settings";
}

TEST_F(TextMeshCache, EntriesUnusedForMoreThanFiveFramesAreCollected)
{
    FakeTextFont font;
    Frame(10);
    Get(&font);
    EXPECT_EQ(Get(&font).GetLastUsedFrame(), 10);
    // The loop must not call Get, which would renew the last used frame. Ages 1 to 5 stay; at
    // frame 16 the age is 6 and the entry goes.
    for (int frame = 11; frame <= 15; ++frame)
    {
        Frame(frame);
        TextMeshGenerator2::GarbageCollect();
        EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 1) << frame;
    }
    Frame(16);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0);

    // Later entries keep their order when an earlier one goes.
    Frame(20);
    Request a, b, c;
    a.text = "a", b.text = "b", c.text = "c";
    Get(&font, a);
    Get(&font, b);
    TextMeshGenerator2& kept = Get(&font, c);
    Frame(26);
    // Renews a and c at frame 26. b was last used at frame 20, so at age 6 it alone is collected.
    Get(&font, a);
    Get(&font, c);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 2);
    EXPECT_EQ(&Get(&font, c), &kept);
}

TEST_F(TextMeshCache, FlushDestroysEveryEntryAndItsMesh)
{
    FakeTextFont font;
    // IDs are kept instead of pointers: after the flush a Mesh pointer would dangle, while an ID
    // can still be looked up and gives null.
    std::vector<int> meshes;
    for (const char* text : {"a", "b", "c"})
    {
        Request r;
        r.text = text;
        Mesh* mesh = Get(&font, r).GetMesh();
        ASSERT_NE(mesh, nullptr);
        meshes.push_back(mesh->GetInstanceID());
    }
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0);
    for (int id : meshes)
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
}

TEST_F(TextMeshCache, SizeAndStyleOverridesNeedADynamicFont)
{
    const char* warning = "Font size and style overrides are only supported for dynamic fonts.";
    FakeTextFont fixed;
    Request large;
    large.fontSize = 20;
    large.fontStyle = 1;
    LogCapture log;
    TextMeshGenerator2& entry = Get(&fixed, large);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{warning});
    EXPECT_TRUE(log.HasEntry(warning, kWarning));
    EXPECT_EQ(entry.GetFontSize(), 0);
    EXPECT_EQ(entry.GetFontStyle(), 0);
    // The entry stores size and style 0, so requests with and without the overrides both find it,
    // and neither logs again.
    EXPECT_EQ(&Get(&fixed, large), &entry);
    EXPECT_EQ(&Get(&fixed), &entry) << "laid out at the font's own size";
    EXPECT_EQ(log.EntryCount(), 1u) << "once, for the entry made";

    FakeTextFontMetrics scaling;
    scaling.dynamic = true;
    FakeTextFont dynamicFont(scaling);
    TextMeshGenerator2& scaled = Get(&dynamicFont, large);
    EXPECT_EQ(scaled.GetFontSize(), 20);
    EXPECT_NE(&Get(&dynamicFont), &scaled);
    // The same text is 20 × 20 at the font's own size, so size 20 scales width and height alike by
    // 1.25.
    EXPECT_EQ(scaled.GetRect(), Rectf(0, 0, 25, 25));
    EXPECT_EQ(log.EntryCount(), 1u);
}

TEST_F(TextMeshCache, PlacesTheTextAndItsCursorsInARectangleByAnchor)
{
    FakeTextFont font;
    struct Case
    {
        const char* name;
        int anchor;
        bool pixelCorrect;
        Rectf rect;
        Vector2f offset;
    };
    // "ab" is 20 × 20.
    const Case cases[] = {
        {"upper left", kUpperLeft, false, Rectf(100, 50, 200, 40), Vector2f(100, 50)},
        {"middle centre", kMiddleCenter, false, Rectf(100, 50, 200, 40), Vector2f(200, 60)},
        {"lower right", kLowerRight, false, Rectf(100, 50, 200, 40), Vector2f(300, 70)},
        {"middle centre, unsnapped", kMiddleCenter, false, Rectf(0, 0, 101, 41), Vector2f(50.5F, 10.5F)},
        {"middle centre, snapped", kMiddleCenter, true, Rectf(0, 0, 101, 41), Vector2f(51, 11)},
        {"no anchor is kept as upper left", kDontCare, false, Rectf(100, 50, 200, 40), Vector2f(100, 50)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Request r;
        r.anchor = c.anchor;
        r.alignment = kAuto;
        r.pixelCorrect = c.pixelCorrect;
        TextMeshGenerator2& entry = Get(&font, r);
        // x is the anchor's column in the rectangle, y the top of the text. Middle centre: x = 100
        // + 200 / 2 = 200, y = 50 + (40 - 20) / 2 = 60. Snapping takes the halves up, 50.5 to 51
        // and 10.5 to 11.
        EXPECT_EQ(entry.GetTextOffset(c.rect), c.offset);
        const float line = entry.GetAlignment() == kCenter ? -10.0F : entry.GetAlignment() == kRight ? -20.0F : 0.0F;
        // Positions outside the text are clamped: -5 gives the start of the line and 99 its end,
        // two advances of 10 further on.
        EXPECT_EQ(entry.GetCursorPosition(c.rect, -5), Vector2f(c.offset.x + line, c.offset.y));
        EXPECT_EQ(entry.GetCursorPosition(c.rect, 1), Vector2f(c.offset.x + line + 10, c.offset.y));
        EXPECT_EQ(entry.GetCursorPosition(c.rect, 99), Vector2f(c.offset.x + line + 20, c.offset.y));
    }
}

TEST_F(TextMeshCache, EntriesKeepAnInterleavedMeshWithOneSubMeshPerMaterial)
{
    FakeTextFont font;
    Request r;
    // Tags count as characters: 12 for the opening one put x at position 12, and 11 for the
    // closing one put y at 24. With four vertices a character, x starts at vertex 48 and y at 96.
    r.text = "<material=2>x</material>y";
    r.color = ColorRGBA32(10, 20, 30, 40);
    TextMeshGenerator2& entry = Get(&font, r);
    Mesh* mesh = entry.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), Object::kHideAndDontSave);
    EXPECT_EQ(mesh->GetAvailableChannels(), 13u);
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetStream(0).stride, 24);
    EXPECT_EQ(mesh->GetVertexCount(), 4 * 26);
    EXPECT_EQ(mesh->GetVertexColorsSwizzled(), gGraphicsCaps.needsBGRAVertexColors);

    // Material 2 needs sub-meshes 0 to 2, so the unused material 1 keeps an empty one. Six indices
    // make the two triangles of one quad; tag characters have vertices but no indices.
    ASSERT_EQ(mesh->GetSubMeshCount(), 3);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 0u);
    EXPECT_EQ(mesh->GetSubMesh(2).indexCount, 6u);
    const uint16_t* xIndices = mesh->GetSubMeshBuffer16(2);
    EXPECT_THAT(std::vector<uint16_t>(xIndices, xIndices + 6), testing::ElementsAre(49, 50, 48, 50, 51, 48));

    // "y" (position 24) and its colour and texture coordinates, y growing downward.
    const StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    const StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    const StrideIterator<Vector2f> uvs = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    // The second glyph starts one advance in, as the tags take no width. Vertices 96 and 98 are
    // opposite corners of its quad.
    EXPECT_EQ(positions[96], Vector3f(10, 0, 0));
    EXPECT_EQ(positions[98], Vector3f(20, 16, 0));
    EXPECT_EQ(colors[97], r.color);
    EXPECT_EQ(uvs[96], Vector2f(0, 1));
    EXPECT_EQ(uvs[98], Vector2f(1, 0));

    EXPECT_EQ(entry.GetRect(), Rectf(0, 0, 20, 20));
    EXPECT_EQ(mesh->GetBounds().GetCenter(), Vector3f(10, 10, 0));
    EXPECT_EQ(mesh->GetBounds().GetExtent(), Vector3f(10, 10, 0));
}

TEST_F(TextMeshCache, WithoutAnyFontAnEntryHasNoMesh)
{
    // No built-in font is registered here.
    TextMeshGenerator2& entry = Get(nullptr);
    EXPECT_EQ(entry.GetMesh(), nullptr);
    // With no text laid out the cursor stays at the rectangle's corner, even for position 1.
    EXPECT_EQ(entry.GetCursorPosition(Rectf(5, 6, 0, 0), 1), Vector2f(5, 6));
    EXPECT_EQ(&Get(nullptr), &entry);
}
} // namespace
