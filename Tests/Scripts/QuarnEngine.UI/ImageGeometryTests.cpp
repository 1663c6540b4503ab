// An image's vertices for its four drawing types, and the raycast coordinate mapping, from plain
// sprite and rect records.
#include <array>
#include <cmath>
#include <vector>

#include "Scripts/QuarnEngine.UI/UI/Internal/ImageGeometry.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using namespace QuarnEngine;
using namespace QuarnEngine::UI;
using namespace QuarnEngine::UI::ImageGeometry;

// One emitted quad: its four corners and coordinates in emission order.
struct Quad
{
    // Corner order is lower-left, upper-left, upper-right, lower-right, as ExpectWhole spells it
    // out.
    Vector2 pos[4];
    Vector2 uv[4];
    // Compares corners 0 and 2 only. They are opposite corners of a rectangle, so this is its true
    // minimum even when the quad is mirrored. A piece cut into a triangle can have a corner
    // outside these bounds and needs its corners checked one by one.
    Vector2 Min() const { return Vector2(std::fmin(pos[0].x, pos[2].x), std::fmin(pos[0].y, pos[2].y)); }
    Vector2 Max() const { return Vector2(std::fmax(pos[0].x, pos[2].x), std::fmax(pos[0].y, pos[2].y)); }
};

// Holds the input builders and Run, which turns one DrawingInput into quads. The usual order in a
// test is Input, then WithBorder if wanted, then the type and fill fields, then Run.
class ImageGeometryTest : public UIScriptTest
{
protected:
    // A sprite of w x h pixels over its whole texture, 1 pixel per unit, drawn in (x, y, rw, rh).
    static DrawingInput Input(float w, float h, Rect rect)
    {
        DrawingInput in;
        in.sprite.shown = true;
        in.sprite.rect = Rect(0.0f, 0.0f, w, h);
        in.sprite.outerUV = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
        // Without a border the inner coordinates equal the outer ones. WithBorder narrows them.
        in.sprite.innerUV = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
        in.rect = rect;
        in.pivot = Vector2(0.5f, 0.5f);
        in.color = Color32(10, 20, 30, 40);
        return in;
    }

    // Border components are left, bottom, right, top in sprite pixels. Call it after the sprite
    // rect is final, because the inner coordinates are derived from its size: a border of 10 on 30
    // pixels gives 1/3 to 2/3. The plain division by the size is right only for a sprite that
    // covers its whole texture, as Input builds it.
    static void WithBorder(DrawingInput& in, Vector4 border)
    {
        in.sprite.border = border;
        const Vector2 size = in.sprite.rect.get_size();
        in.sprite.innerUV = Vector4(border.x / size.x, border.y / size.y, 1.0f - border.z / size.x, 1.0f - border.w / size.y);
    }

    // Generates into a fresh vertex list, checks what all vertices share, and regroups them by
    // fours. It uses EXPECT throughout because a function that returns a value cannot hold the
    // fatal ASSERT macros.
    std::vector<Quad> Run(const DrawingInput& in)
    {
        Ref<VertexList> list = Oxbind::New<VertexList>();
        // The four scratch rows belong to the fixture and serve every call. The quads returned are
        // copies, so an earlier result stays valid after the next Run.
        Generate(*list, in, Scratch{m_Scratch[0], m_Scratch[1], m_Scratch[2], m_Scratch[3]});
        EXPECT_EQ(0, list->get_Count() % 4);
        std::vector<Quad> quads(static_cast<size_t>(list->get_Count() / 4));
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            const UIVertex v = list->get_Item(i);
            EXPECT_EQ(0.0f, v.position.z);
            // Input gives red and alpha different values (10 and 40), so mixing up these two
            // channels would show.
            EXPECT_EQ(in.color.r, v.color.r);
            EXPECT_EQ(in.color.a, v.color.a);
            EXPECT_EQ(UIVertex::simpleVert.normal.z, v.normal.z);
            EXPECT_EQ(UIVertex::simpleVert.tangent.w, v.tangent.w);
            // Vertex 6, for example, is corner 2 of quad 1.
            quads[static_cast<size_t>(i / 4)].pos[i % 4] = Vector2(v.position.x, v.position.y);
            quads[static_cast<size_t>(i / 4)].uv[i % 4] = v.uv0;
        }
        return quads;
    }

    Vector2 m_Scratch[4][4];
};

// Checks the extent only, not the corner order, with a tolerance of 1e-4 for sizes that come out
// of a scaling.
void ExpectBounds(const Quad& quad, float x0, float y0, float x1, float y1)
{
    EXPECT_NEAR(x0, quad.Min().x, 1e-4f);
    EXPECT_NEAR(y0, quad.Min().y, 1e-4f);
    EXPECT_NEAR(x1, quad.Max().x, 1e-4f);
    EXPECT_NEAR(y1, quad.Max().y, 1e-4f);
}

// Exactly the quad (x0, y0)-(x1, y1) in the order lower-left, upper-left, upper-right, lower-right.
void ExpectWhole(const Quad& quad, float x0, float y0, float x1, float y1)
{
    const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int k = 0; k < 4; ++k)
    {
        // EXPECT_FLOAT_EQ allows 4 units in the last place, which leaves practically no slack
        // where the expected value is 0.
        EXPECT_FLOAT_EQ(corners[k].x, quad.pos[k].x) << "corner " << k;
        EXPECT_FLOAT_EQ(corners[k].y, quad.pos[k].y) << "corner " << k;
    }
}

TEST_F(ImageGeometryTest, SimpleQuadKeepsAspectAndPadding)
{
    DrawingInput in = Input(100.0f, 50.0f, Rect(-50.0f, -50.0f, 100.0f, 100.0f));
    std::vector<Quad> quads = Run(in);
    ASSERT_EQ(1u, quads.size());
    // Without preserveAspect the 2:1 sprite is stretched over the square rect.
    ExpectWhole(quads[0], -50.0f, -50.0f, 50.0f, 50.0f);
    EXPECT_EQ(Vector2(0.0f, 1.0f), quads[0].uv[1]);
    EXPECT_EQ(Vector2(1.0f, 0.0f), quads[0].uv[3]);

    // The sprite's ratio of 2 keeps the width of 100 and cuts the height to 50. The centred pivot
    // splits the spare 50 evenly, so y runs from -25 to 25.
    in.preserveAspect = true;
    quads = Run(in);
    ExpectWhole(quads[0], -50.0f, -25.0f, 50.0f, 25.0f);
    // A tall sprite shrinks the width instead, about the pivot.
    in.sprite.rect = Rect(0.0f, 0.0f, 50.0f, 100.0f);
    // Ratio 0.5 keeps the height and cuts the width to 50. A pivot x of 0 holds the left edge, so
    // x runs from -50 to 0.
    in.pivot = Vector2(0.0f, 0.5f);
    ExpectWhole(Run(in)[0], -50.0f, -50.0f, 0.0f, 50.0f);

    DrawingInput padded = Input(100.0f, 100.0f, Rect(0.0f, 0.0f, 200.0f, 100.0f));
    padded.sprite.padding = Vector4(10.0f, 0.0f, 0.0f, 0.0f);
    // The sprite is drawn at twice its width, so 10 pixels of left padding become 20 units.
    EXPECT_FLOAT_EQ(20.0f, Run(padded)[0].pos[0].x);
}

TEST_F(ImageGeometryTest, SlicedNineQuadsColumnByColumn)
{
    DrawingInput in = Input(30.0f, 30.0f, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    WithBorder(in, Vector4(10.0f, 10.0f, 10.0f, 10.0f));
    in.type = ImageType::Sliced;
    std::vector<Quad> quads = Run(in);
    // The column and row stops are 0, 10, 90 and 100. Each column is emitted from the bottom up,
    // so the index is column * 3 + row: 1 is the left column's middle piece, 4 the centre, 8 the
    // top-right corner.
    ASSERT_EQ(9u, quads.size());
    ExpectWhole(quads[0], 0.0f, 0.0f, 10.0f, 10.0f);
    ExpectWhole(quads[1], 0.0f, 10.0f, 10.0f, 90.0f);
    ExpectWhole(quads[4], 10.0f, 10.0f, 90.0f, 90.0f);
    ExpectWhole(quads[8], 90.0f, 90.0f, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, quads[4].uv[0].x);

    in.fillCenter = false;
    quads = Run(in);
    ASSERT_EQ(8u, quads.size());
    // This piece had index 5 while the centre was drawn.
    ExpectWhole(quads[4], 10.0f, 90.0f, 90.0f, 100.0f); // the centre is skipped, the column goes on

    // Borders of 40 and 60 in a rect 50 wide scale to 20 and 30: the middle column has no width.
    DrawingInput squeezed = Input(100.0f, 100.0f, Rect(0.0f, 0.0f, 50.0f, 100.0f));
    WithBorder(squeezed, Vector4(40.0f, 0.0f, 60.0f, 0.0f));
    squeezed.type = ImageType::Sliced;
    quads = Run(squeezed);
    // Pieces without width or height are still emitted, so the count stays nine and the indices
    // keep their meaning.
    ASSERT_EQ(9u, quads.size());
    ExpectBounds(quads[1], 0.0f, 0.0f, 20.0f, 100.0f);
    ExpectBounds(quads[4], 20.0f, 0.0f, 20.0f, 100.0f);
    ExpectBounds(quads[7], 20.0f, 0.0f, 50.0f, 100.0f);

    // Without a border: the simple quad, whatever preserveAspect says.
    DrawingInput plain = Input(100.0f, 50.0f, Rect(-50.0f, -50.0f, 100.0f, 100.0f));
    plain.type = ImageType::Sliced;
    // With type Simple this same input shrank to a height of 50; here the full 100 remains.
    plain.preserveAspect = true;
    quads = Run(plain);
    ASSERT_EQ(1u, quads.size());
    ExpectWhole(quads[0], -50.0f, -50.0f, 50.0f, 50.0f);
}

TEST_F(ImageGeometryTest, TiledRepeatsTheCentreAndClipsTheLastTile)
{
    DrawingInput in = Input(100.0f, 100.0f, Rect(0.0f, 0.0f, 250.0f, 100.0f));
    in.type = ImageType::Tiled;
    std::vector<Quad> quads = Run(in);
    // 250 / 100 is two and a half tiles: two whole ones and a third cut to 50 wide, whose texture
    // coordinate stops at 0.5 as well.
    ASSERT_EQ(3u, quads.size());
    ExpectWhole(quads[0], 0.0f, 0.0f, 100.0f, 100.0f);
    ExpectWhole(quads[1], 100.0f, 0.0f, 200.0f, 100.0f);
    ExpectWhole(quads[2], 200.0f, 0.0f, 250.0f, 100.0f);
    EXPECT_FLOAT_EQ(1.0f, quads[1].uv[2].x);
    EXPECT_FLOAT_EQ(0.5f, quads[2].uv[2].x);

    in.fillCenter = false;
    // With no border, the centre is all there is to draw.
    EXPECT_TRUE(Run(in).empty());

    // Tiles 1 wide would give 250 across: both sizes become a hundredth of the tiled extent.
    DrawingInput many = Input(1.0f, 100.0f, Rect(0.0f, 0.0f, 250.0f, 100.0f));
    many.type = ImageType::Tiled;
    quads = Run(many);
    // The tile becomes 250 / 100 = 2.5 by 100 / 100 = 1, which makes 100 x 100 tiles. The upper
    // bound leaves room for one extra sliver per row and column from rounding.
    ASSERT_GE(quads.size(), 100u * 100u);
    ASSERT_LE(quads.size(), 101u * 101u);
    ExpectBounds(quads[0], 0.0f, 0.0f, 2.5f, 1.0f);

    // Bordered: centre tiles, then side pieces row by row, edge pieces column by column, corners.
    DrawingInput bordered = Input(30.0f, 30.0f, Rect(5.0f, 5.0f, 30.0f, 30.0f));
    WithBorder(bordered, Vector4(10.0f, 10.0f, 10.0f, 10.0f));
    bordered.type = ImageType::Tiled;
    quads = Run(bordered);
    ASSERT_EQ(9u, quads.size());
    // In order: centre, left, right, bottom, top, then the corners lower-left, lower-right,
    // upper-left, upper-right. Unlike the sliced pieces, the corners go row by row.
    const float expected[9][4] = {{15, 15, 25, 25}, {5, 15, 15, 25}, {25, 15, 35, 25}, {15, 5, 25, 15}, {15, 25, 25, 35},
                                  {5, 5, 15, 15},   {25, 5, 35, 15}, {5, 25, 15, 35},  {25, 25, 35, 35}};
    for (size_t q = 0; q < 9; ++q)
    {
        SCOPED_TRACE(q);
        ExpectWhole(quads[q], expected[q][0], expected[q][1], expected[q][2], expected[q][3]);
    }
    // The inner coordinates would start at 1/3 here.
    EXPECT_FLOAT_EQ(0.0f, quads[5].uv[0].x); // corners use the outer coordinates
}

// A unit square drawn whole, filled by the given method.
struct FillCase
{
    const char* name;
    ImageFillMethod method;
    // Its meaning depends on the method: 1 is the right edge for Horizontal but the top edge for
    // Vertical.
    int32_t origin;
    float amount;
    bool clockwise;
    // Each is x0, y0, x1, y1, listed in emission order. An empty list means that nothing is drawn.
    std::vector<std::array<float, 4>> pieces; // bounds of each emitted piece
};

TEST_F(ImageGeometryTest, FilledPiecesPerMethod)
{
    using B = std::array<float, 4>;
    // The radial amounts end on piece boundaries, so every piece stays a rectangle that
    // ExpectWhole can check: a quarter per quadrant for Radial360, a half per side for Radial180.
    // The counter-clockwise half lists the upper-right quadrant before the lower-right one,
    // although a sweep from the bottom reaches the lower-right first.
    const FillCase cases[] = {
        {"horizontal from the left", ImageFillMethod::Horizontal, 0, 0.25f, true, {B{0, 0, 0.25f, 1}}},
        {"horizontal from the right", ImageFillMethod::Horizontal, 1, 0.25f, true, {B{0.75f, 0, 1, 1}}},
        {"vertical from the top", ImageFillMethod::Vertical, 1, 0.25f, true, {B{0, 0.75f, 1, 1}}},
        {"radial 360 half clockwise", ImageFillMethod::Radial360, 0, 0.5f, true, {B{0, 0, 0.5f, 0.5f}, B{0, 0.5f, 0.5f, 1}}},
        {"radial 360 half counter-clockwise", ImageFillMethod::Radial360, 0, 0.5f, false,
         {B{0.5f, 0.5f, 1, 1}, B{0.5f, 0, 1, 0.5f}}},
        {"radial 360 quarter", ImageFillMethod::Radial360, 0, 0.25f, true, {B{0, 0, 0.5f, 0.5f}}},
        {"radial 180 half", ImageFillMethod::Radial180, 0, 0.5f, true, {B{0, 0, 0.5f, 1}}},
        {"radial 360 origin out of range counts as 0", ImageFillMethod::Radial360, 7, 0.25f, true, {B{0, 0, 0.5f, 0.5f}}},
        {"radial 180 negative origin counts as 0", ImageFillMethod::Radial180, -3, 0.5f, true, {B{0, 0, 0.5f, 1}}},
        {"nothing below the threshold", ImageFillMethod::Radial360, 0, 0.0005f, true, {}},
    };
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawingInput in = Input(1.0f, 1.0f, Rect(0.0f, 0.0f, 1.0f, 1.0f));
        in.type = ImageType::Filled;
        in.fillMethod = c.method;
        in.fillOrigin = c.origin;
        in.fillAmount = c.amount;
        in.fillClockwise = c.clockwise;
        const std::vector<Quad> quads = Run(in);
        // Fatal, because the loop below indexes both lists by the same q.
        ASSERT_EQ(c.pieces.size(), quads.size());
        for (size_t q = 0; q < quads.size(); ++q)
        {
            ExpectWhole(quads[q], c.pieces[q][0], c.pieces[q][1], c.pieces[q][2], c.pieces[q][3]);
            // The texture follows the positions over the whole-texture sprite.
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(quads[q].pos[k].x, quads[q].uv[k].x, 1e-6f);
        }
    }

    // Amount 1: the whole quad for every method and direction.
    for (int method = 0; method <= 4; ++method)
    {
        // The fill amount is not set here, so this part relies on the default of a new
        // DrawingInput.
        DrawingInput in = Input(1.0f, 1.0f, Rect(0.0f, 0.0f, 1.0f, 1.0f));
        in.type = ImageType::Filled;
        in.fillMethod = static_cast<ImageFillMethod>(method);
        // Methods 0, 2 and 4 run clockwise, 1 and 3 counter-clockwise.
        in.fillClockwise = method % 2 == 0;
        const std::vector<Quad> quads = Run(in);
        ASSERT_EQ(1u, quads.size()) << method;
        ExpectWhole(quads[0], 0.0f, 0.0f, 1.0f, 1.0f);
    }
}

// Radial 90 at a half: the triangle above the diagonal clockwise, below it counter-clockwise; two
// corners meet at the top right either way.
TEST_F(ImageGeometryTest, Radial90HalfCutsAlongTheDiagonal)
{
    DrawingInput in = Input(1.0f, 1.0f, Rect(0.0f, 0.0f, 1.0f, 1.0f));
    in.type = ImageType::Filled;
    in.fillMethod = ImageFillMethod::Radial90;
    // Half of 90 degrees is 45, which on a square runs exactly through the opposite corner.
    in.fillAmount = 0.5f;
    for (bool clockwise : {true, false})
    {
        SCOPED_TRACE(clockwise);
        in.fillClockwise = clockwise;
        const std::vector<Quad> quads = Run(in);
        ASSERT_EQ(1u, quads.size());
        // A quad always has four vertices, so the triangle repeats (1, 1): as corners 2 and 3
        // clockwise, as corners 1 and 2 counter-clockwise.
        const Vector2 expected[4] = {{0, 0}, clockwise ? Vector2(0, 1) : Vector2(1, 1), {1, 1}, clockwise ? Vector2(1, 1) : Vector2(1, 0)};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(expected[k].x, quads[0].pos[k].x, 1e-6f) << k;
            EXPECT_NEAR(expected[k].y, quads[0].pos[k].y, 1e-6f) << k;
        }
    }
    // A corner outside 0..3 handed to the cut directly is read as corner 0, never past the array.
    Vector2 xy[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The cut moves the corners in place; its result of true goes with a piece left to draw.
    EXPECT_TRUE(RadialCut(xy, uv, 0.5f, true, 9));
    // The lower-right corner has moved from (1, 0) up to (1, 1), as in the clockwise case above.
    EXPECT_NEAR(1.0f, xy[3].y, 1e-6f);
}

TEST_F(ImageGeometryTest, AdjustedBordersAndCoordinateMapping)
{
    const Vector4 border(40.0f, 0.0f, 60.0f, 0.0f);
    // 40 + 60 exceeds the width of 50, so both shrink by 50 / 100. The vertical pair is left
    // alone.
    EXPECT_TRUE(GetAdjustedBorders(border, Rect(0, 0, 50, 10)).Equals(Vector4(20.0f, 0.0f, 30.0f, 0.0f)));
    // A sum equal to the width still fits and is not scaled.
    EXPECT_TRUE(GetAdjustedBorders(border, Rect(0, 0, 100, 10)).Equals(border));
    // A zero border in an empty rect has to stay zero rather than pick up a 0 / 0 scale.
    EXPECT_TRUE(GetAdjustedBorders(Vector4(), Rect(0, 0, 0, 0)).Equals(Vector4()));

    struct Case
    {
        ImageType type;
        float x;
        float mapped;
    };
    // A rect of 100 maps onto a sprite of 30 with borders of 10. Sliced keeps the distance to the
    // nearer edge inside a border (95 gives 30 - 5 = 25) and scales the middle: 10 + (50 - 10) *
    // 10 / 80 = 15. Tiled wraps the middle every 10: 38 gives 10 + 28 mod 10 = 18, and 45 gives 15
    // just as 35 does.
    const Case cases[] = {{ImageType::Sliced, 5, 5},  {ImageType::Sliced, 50, 15}, {ImageType::Sliced, 95, 25},
                          {ImageType::Tiled, 35, 15}, {ImageType::Tiled, 38, 18},  {ImageType::Tiled, 45, 15},
                          {ImageType::Simple, 50, 15}, {ImageType::Filled, 50, 15}};
    for (const Case& c : cases)
    {
        // Rect, sprite and borders are the same on both axes, so one expected value serves x and
        // y.
        const Vector2 mapped = MapCoordinate(Vector2(c.x, c.x), Rect(0, 0, 100, 100), c.type, Rect(0, 0, 30, 30), Vector4(10, 10, 10, 10), 1.0f);
        EXPECT_FLOAT_EQ(c.mapped, mapped.x) << static_cast<int>(c.type) << " at " << c.x;
        EXPECT_FLOAT_EQ(c.mapped, mapped.y) << static_cast<int>(c.type) << " at " << c.x;
    }
}
} // namespace
} // namespace UIScriptTests
