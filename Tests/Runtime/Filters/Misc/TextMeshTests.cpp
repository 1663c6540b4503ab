// The text mesh: where generated vertices land for each anchor and alignment, the setters' change
// checks, handing the mesh to a mesh renderer, awakening on inactive game objects, the missing font
// and the stored form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

namespace
{
using Quarn::GameObject;
using QuarnTest::FontFixture;

class TextMeshTest : public FontFixture
{
protected:
    std::vector<int> ClassIDs() const override
    {
        return {ClassID_Texture,   ClassID_Texture2D,    ClassID_Material, ClassID_Font,     ClassID_GameObject,
                ClassID_Transform, ClassID_MeshRenderer, ClassID_Mesh,     ClassID_TextMesh, ClassID_Renderer, ClassID_Component};
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        FontFixture::TearDown();
    }

    // A static font of two glyphs, 'A' and 'B', 8 pixels wide, 10 high, at pixel scale 0.5.
    Font& GlyphFont()
    {
        Font& font = NewFont();
        font.SetFontSize(10);
        font.SetLineSpacing(12.0F);
        font.SetAscent(8.0F);
        font.SetPixelScale(0.5F);
        for (unsigned ch : {unsigned('A'), unsigned('B')})
        {
            Font::CharacterInfo info;
            info.index = ch;
            info.uv = Rectf(0.0F, 0.0F, 0.5F, 0.5F);
            info.vert = Rectf(0.0F, 0.0F, 8.0F, -10.0F);
            info.width = 9.0F;
            font.GetCharacterRects().push_back(info);
        }
        font.CacheRects();
        return font;
    }

    // A text mesh on an active game object with a mesh renderer.
    TextMesh& NewTextMesh(Font& font, const char* text)
    {
        GameObject& gameObject = NewGameObject("Label");
        AddComponentOfClass(gameObject, ClassID_MeshRenderer);
        TextMesh& textMesh = AddComponentOfClass<TextMesh>(gameObject, ClassID_TextMesh);
        textMesh.SetFont(&font);
        textMesh.SetText(text);
        return textMesh;
    }

    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(size_t(mesh.GetVertexCount()));
        if (!positions.empty())
            mesh.ExtractVertexArray(positions.data());
        return positions;
    }
};

TEST_F(TextMeshTest, GeneratedVerticesLandByAnchorAlignmentSizeAndOffset)
{
    Font& font = GlyphFont();
    const struct
    {
        int anchor, alignment;
        // The anchor's offset as factors of w and h, added to (x, -y) before scaling by e.
        float wFactor, hFactor;
    } cases[] = {
        {0, 0, 0.0F, 0.0F},  // UpperLeft, Left
        {8, 0, -1.0F, 1.0F}, // LowerRight, Left: (e(x - w), e(h - y))
        {4, 0, -0.5F, 0.5F}, // MiddleCenter, Left
        {1, 1, -0.5F, 0.0F}, // UpperCenter, Center: the alignment's correction cancels the anchor's
        {2, 2, -1.0F, 0.0F}, // UpperRight, Right
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " alignment " << c.alignment);
        TextMesh& textMesh = NewTextMesh(font, "AB\nA");
        textMesh.SetAnchor(c.anchor);
        textMesh.SetAlignment(c.alignment);
        textMesh.SetOffsetZ(0.25F);
        textMesh.SetCharacterSize(3.0F);
        const float e = 3.0F * 0.5F;

        TextMeshGenerator2& generated = TextMeshGenerator2::Get(UTF16String("AB\nA"), &font, c.anchor, c.alignment, 0.0F, 4.0F,
                                                                1.0F, true, false, ColorRGBA32(255, 255, 255, 255), 0, 0);
        ASSERT_NE(generated.GetMesh(), nullptr);
        const std::vector<Vector3f> source = Positions(*generated.GetMesh());
        const float w = generated.GetRect().width, h = generated.GetRect().height;
        ASSERT_GT(w, 0.0F);
        // The correction of lines the generator centres on x = 0 or ends there.
        const float lineShift = c.alignment == 1 ? 0.5F * w : c.alignment == 2 ? w : 0.0F;

        const std::vector<Vector3f> placed = Positions(*textMesh.GetMesh());
        ASSERT_EQ(placed.size(), source.size());
        ASSERT_FALSE(placed.empty());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const Vector3f& v = source[i];
            EXPECT_NEAR(placed[i].x, e * (v.x + lineShift + c.wFactor * w), 1e-4F) << i;
            EXPECT_NEAR(placed[i].y, e * (c.hFactor * h - v.y), 1e-4F) << i;
            EXPECT_NEAR(placed[i].z, e * v.z + 0.25F, 1e-4F) << i;
        }
        // The bounds follow the placed text, not the generator's.
        const AABB bounds = textMesh.GetMesh()->GetBounds();
        float minX = placed[0].x, maxX = placed[0].x;
        for (const Vector3f& p : placed)
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        EXPECT_NEAR(bounds.GetMin().x, minX, 1e-4F);
        EXPECT_NEAR(bounds.GetMax().x, maxX, 1e-4F);
    }
}

// A setter with the stored value must not rebuild: the test empties the mesh and sees it stay so.
TEST_F(TextMeshTest, SettersRebuildOnlyForChangedValues)
{
    Font& font = GlyphFont();
    Font& other = GlyphFont();
    TextMesh& textMesh = NewTextMesh(font, "AB");
    textMesh.SetFontStyle(0);
    textMesh.SetCharacterSize(2.0F);
    textMesh.SetColor(ColorRGBA32(10, 20, 30, 40));
    Mesh& mesh = *textMesh.GetMesh();
    const int built = mesh.GetVertexCount();
    ASSERT_GT(built, 0);

    const struct
    {
        const char* name;
        void (*same)(TextMesh&, Font&);
        void (*changed)(TextMesh&, Font&);
    } cases[] = {
        {"text", [](TextMesh& t, Font&) { t.SetText("AB"); }, [](TextMesh& t, Font&) { t.SetText("BA"); }},
        {"font", [](TextMesh& t, Font&) { t.SetFont(t.GetFontReference()); },
         [](TextMesh& t, Font& f) { t.SetFont(t.GetFontReference().GetInstanceID() == f.GetInstanceID() ? PPtr<Font>() : PPtr<Font>(&f)); }},
        {"style", [](TextMesh& t, Font&) { t.SetFontStyle(0); }, [](TextMesh& t, Font&) { t.SetFontStyle(1 - t.GetFontStyle()); }},
        {"size", [](TextMesh& t, Font&) { t.SetCharacterSize(t.GetCharacterSize()); },
         [](TextMesh& t, Font&) { t.SetCharacterSize(t.GetCharacterSize() + 1.0F); }},
        {"colour", [](TextMesh& t, Font&) { t.SetColor(t.GetColor()); },
         [](TextMesh& t, Font&) { t.SetColor(ColorRGBA32(t.GetColor().r, t.GetColor().g, t.GetColor().b, uint8_t(t.GetColor().a + 1))); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mesh.Clear(false);
        c.same(textMesh, other);
        EXPECT_EQ(mesh.GetVertexCount(), 0) << "rebuilt for an unchanged value";
        c.changed(textMesh, other);
        EXPECT_GT(mesh.GetVertexCount(), 0) << "not rebuilt for a changed value";
    }
    m_Log->Clear();
}

TEST_F(TextMeshTest, MeshGoesToRendererAddedLaterAndInactiveObjectsWaitUntilApplied)
{
    Font& font = GlyphFont();
    GameObject& gameObject = NewGameObject("Label");
    TextMesh& textMesh = AddComponentOfClass<TextMesh>(gameObject, ClassID_TextMesh);
    textMesh.SetFont(&font);
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
    EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), textMesh.GetMesh()->GetInstanceID());

    // Awakened on an inactive game object: no mesh is made or handed over.
    GameObject& hidden = NewGameObject("Hidden", nullptr, false);
    MeshRenderer& hiddenRenderer = AddComponentOfClass<MeshRenderer>(hidden, ClassID_MeshRenderer);
    TextMesh& hiddenText = *static_cast<TextMesh*>(Object::Produce(ClassID_TextMesh, 0, kMemBaseObject, kObjectCreateLocked));
    hiddenText.Reset();
    hidden.AddComponentInternal(&hiddenText);
    hiddenText.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(hiddenRenderer.GetSharedMesh().IsNull());
    hiddenText.SetFont(&font);
    hiddenText.SetText("A");
    EXPECT_EQ(hiddenRenderer.GetSharedMesh().GetInstanceID(), hiddenText.GetMesh()->GetInstanceID())
        << "applied on a setter call";
    EXPECT_GT(hiddenText.GetMesh()->GetVertexCount(), 0);

    // Destroying the text mesh destroys its mesh.
    const int meshID = textMesh.GetMesh()->GetInstanceID();
    DestroyObjectHighLevel(&textMesh, false);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(meshID), nullptr);
}

TEST_F(TextMeshTest, FontRefreshesRebuildEveryTextMesh)
{
    Font& font = GlyphFont();
    TextMesh& first = NewTextMesh(font, "A");
    TextMesh& second = NewTextMesh(font, "B");
    first.GetMesh()->Clear(false);
    second.GetMesh()->Clear(false);
    ApplyToMeshes();
    EXPECT_GT(first.GetMesh()->GetVertexCount(), 0);
    EXPECT_GT(second.GetMesh()->GetVertexCount(), 0);
}

TEST_F(TextMeshTest, WithoutAnyFontTheMeshIsEmptyAndTheFaultLoggedOnce)
{
    // The engine has no built-in resources: no default font either.
    TextMesh& textMesh = AddComponentOfClass<TextMesh>(NewGameObject("Label"), ClassID_TextMesh);
    textMesh.SetText("A");
    textMesh.SetText("B");
    EXPECT_EQ(textMesh.GetFont(), nullptr);
    EXPECT_EQ(textMesh.GetMesh()->GetVertexCount(), 0);
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("TextMesh has no font and the built-in font could not be loaded."));
}

// A made and reset text mesh's stored fields, each the default of its table; a later Reset gives
// back the six layout fields only and keeps the text, font size, style, rich text and colour.
TEST_F(TextMeshTest, ResetGivesTheLayoutFieldsTheirDefaultsAndTheFactoryTheRest)
{
    TextMesh& textMesh = *static_cast<TextMesh*>(Object::Produce(ClassID_TextMesh, 0, kMemBaseObject, kObjectCreateLocked));
    textMesh.Reset();
    auto expectStored = [&](const std::string& text, int fontSize, int fontStyle, bool richText, uint32_t color) {
        StoredBytes expected;
        expected.Int32(0).Int32(0); // game object
        // text, offset z, character size, line spacing, anchor, alignment, tab size.
        expected.String(text).Float(0).Float(1).Float(1).Int16(0).Int16(0).Float(4);
        // font size, font style, rich text, font, colour.
        expected.Int32(fontSize).Int32(fontStyle).Byte(richText ? 1 : 0).Align();
        expected.Int32(0).Int32(0);
        expected.UInt32(color);
        const dynamic_array<uint8_t> written = WrittenBytes(textMesh);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
                  std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));
    };
    expectStored("", 0, 0, true, 0xFFFFFFFFu);

    textMesh.SetText("kept");
    textMesh.SetOffsetZ(3);
    textMesh.SetCharacterSize(2);
    textMesh.SetLineSpacing(2);
    textMesh.SetAnchor(4);
    textMesh.SetAlignment(1);
    textMesh.SetTabSize(8);
    textMesh.SetFontSize(12);
    textMesh.SetFontStyle(1);
    textMesh.SetRichText(false);
    textMesh.SetColor(ColorRGBA32(1, 2, 3, 4));
    textMesh.Reset();
    m_Log->Clear();
    expectStored("kept", 12, 1, false, 0x04030201u);
    DestroySingleObject(&textMesh);
}

TEST_F(TextMeshTest, StoredFormIsVersionThreeWithThe32BitColour)
{
    TextMesh& textMesh = *static_cast<TextMesh*>(Object::Produce(ClassID_TextMesh, 0, kMemBaseObject, kObjectCreateLocked));
    textMesh.Reset();
    textMesh.SetAnchor(8);
    textMesh.SetAlignment(2);
    textMesh.SetOffsetZ(0.5F);
    textMesh.SetLineSpacing(1.25F);
    textMesh.SetTabSize(2.0F);
    textMesh.SetFontSize(24);
    textMesh.SetRichText(false);
    // Without a font the setters build an empty mesh and log it; the stored values are what counts.
    textMesh.SetFont(PPtr<Font>(4242));
    textMesh.SetText("Score: 42");
    textMesh.SetFontStyle(3);
    textMesh.SetCharacterSize(1.5F);
    textMesh.SetColor(ColorRGBA32(1, 2, 3, 4));
    m_Log->Clear();

    TypeTree tree;
    GenerateTypeTree(textMesh, &tree);
    EXPECT_EQ(tree.m_Version, 3);
    const std::vector<std::pair<std::string, int>> expectedFields = {
        {"m_GameObject", 65}, {"m_Text", 0},    {"m_OffsetZ", 0},   {"m_CharacterSize", 0}, {"m_LineSpacing", 0},
        {"m_Anchor", 0},     {"m_Alignment", 0}, {"m_TabSize", 0},  {"m_FontSize", 0},      {"m_FontStyle", 0},
        {"m_RichText", 0},   {"m_Font", 0},     {"m_Color", 0}};
    EXPECT_EQ(StoredFields(textMesh), expectedFields);
    const TypeTree& color = tree.m_Children.back();
    EXPECT_STREQ(color.m_Type.c_str(), "ColorRGBA");
    ASSERT_EQ(color.m_Children.size(), 1u);
    EXPECT_STREQ(color.m_Children.front().m_Name.c_str(), "rgba");
    EXPECT_STREQ(color.m_Children.front().m_Type.c_str(), "unsigned int");

    StoredBytes expected;
    expected.Int32(0).Int32(0); // game object
    expected.String("Score: 42").Float(0.5F).Float(1.5F).Float(1.25F).Int16(8).Int16(2).Float(2.0F);
    expected.Int32(24).Int32(3).Byte(0).Align();
    expected.Int32(4242).Int32(0);
    expected.UInt32(0x04030201u);
    const dynamic_array<uint8_t> written = WrittenBytes(textMesh);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    TextMesh& copy = *static_cast<TextMesh*>(Object::Produce(ClassID_TextMesh, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&copy, written);
    const dynamic_array<uint8_t> again = WrittenBytes(copy);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(written.begin(), written.end()));
    DestroySingleObject(&textMesh);
    DestroySingleObject(&copy);
}
} // namespace
