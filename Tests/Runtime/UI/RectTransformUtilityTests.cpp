// The rect-transform utilities: distances, whether a screen point falls in a rect transform (over
// the screen and through a camera), and snapping points and rectangles to a canvas's pixels.

#include <cmath>

#include <gmock/gmock.h>

#include "Runtime/UI/RectTransformUtility.h"
#include "Tests/Runtime/UI/UITestSupport.h"

using UI::Canvas;
using UI::RectTransform;

namespace
{
typedef UITest RectTransformUtilityTest;

// A root overlay canvas over an 800 x 600 screen, its rectangle (-400, -300) from its pivot at the
// given scale factor of 1.
struct OverlayCanvas
{
    RectTransform* rect;
    Canvas* canvas;
};

OverlayCanvas NewOverlay(float scaleFactor)
{
    UITest::SetScreenSize(int(800 * scaleFactor), int(600 * scaleFactor));
    RectTransform& rect = UITest::NewRect("Canvas");
    Canvas& canvas = UITest::AddCanvas(rect);
    canvas.SetScaleFactor(scaleFactor);
    canvas.UpdateCanvasRectTransform(true);
    return OverlayCanvas{&rect, &canvas};
}

float Fraction(float value)
{
    return std::fabs(value - std::round(value));
}
} // namespace

TEST_F(RectTransformUtilityTest, Distances)
{
    const struct
    {
        Vector3f point, a, b;
        float distance;
    } segments[] = {
        {{2, 1, 0}, {0, 0, 0}, {4, 0, 0}, 1},
        {{-3, 4, 0}, {0, 0, 0}, {4, 0, 0}, 5},  // nearest to a
        {{7, 4, 0}, {0, 0, 0}, {4, 0, 0}, 5},   // nearest to b
        {{4, 5, 0}, {1, 1, 0}, {1, 1, 0}, 5},   // a point segment
    };
    for (const auto& c : segments)
        EXPECT_FLOAT_EQ(UI::DistancePointToLineSegment(c.point, c.a, c.b), c.distance) << c.point.x << ", " << c.point.y;

    const Vector3f square[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    const Vector3f diamond[4] = {{5, 0, 7}, {0, 5, 7}, {5, 10, 7}, {10, 5, 7}};
    const struct
    {
        const Vector3f (*corners)[4];
        Vector2f point;
        float distance;
    } rectangles[] = {
        {&square, {5, 5}, 0}, {&square, {13, 5}, 3}, {&square, {13, 14}, 5}, {&diamond, {5, 5}, 0}, {&diamond, {1, 1}, 3 / std::sqrt(2.0F)},
    };
    for (const auto& c : rectangles)
        EXPECT_FLOAT_EQ(UI::DistanceToRectangle(*c.corners, c.point), c.distance) << c.point.x << ", " << c.point.y;
}

// Without a camera world units are screen pixels (an overlay); a null rect transform holds every point.
TEST_F(RectTransformUtilityTest, PointInAnOverlayRectangle)
{
    RectTransform& rect = NewRect("Rect");
    rect.SetPosition(Vector3f(200, 100, 0));
    ASSERT_EQ(rect.GetRect(), Rectf(-50, -50, 100, 100));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(240, 140), &rect, nullptr));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(150, 50), &rect, nullptr));
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(260, 100), &rect, nullptr));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(1e6F, -1e6F), nullptr, nullptr));
}

// Through a perspective camera the ray meets the rectangle turned away from the camera, where its
// foreshortened corners are.
TEST_F(RectTransformUtilityTest, PointInARotatedRectangleThroughACamera)
{
    Camera& camera = NewCamera("Camera");
    RectTransform& rect = NewRect("Rect");
    rect.SetSizeDelta(Vector2f(2, 2));
    rect.SetPosition(Vector3f(0, 0, 10));
    rect.SetRotation(EulerToQuaternion(Vector3f(0, 1.0471976F, 0)));
    const struct
    {
        Vector2f local;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{0.9F, 0.9F}, true}, {{-0.95F, -0.5F}, true}, {{1.2F, 0}, false}, {{0, -1.1F}, false}};
    for (const auto& c : cases)
    {
        const Vector3f world = rect.TransformPoint(Vector3f(c.local.x, c.local.y, 0));
        const Vector3f screen = camera.WorldToScreenPoint(world);
        EXPECT_EQ(UI::PointInRectangle(Vector2f(screen.x, screen.y), &rect, &camera), c.inside) << c.local.x << ", " << c.local.y;
    }
}

// A point moves onto the canvas's pixel grid: whole pixels at scale 1, half units at scale 2.
TEST_F(RectTransformUtilityTest, PixelAdjustPointSnapsToTheCanvasPixels)
{
    const struct
    {
        float scaleFactor;
        Vector2f adjusted;
    } cases[] = {{1, {10, 21}}, {2, {10.5F, 20.5F}}};
    for (const auto& c : cases)
    {
        OverlayCanvas overlay = NewOverlay(c.scaleFactor);
        RectTransform& element = NewRect("Element", *overlay.rect);
        ASSERT_EQ(element.GetLocalPosition(), Vector3f(0, 0, 0));
        const Vector2f adjusted = UI::PixelAdjustPoint(Vector2f(10.3F, 20.7F), &element, overlay.canvas);
        EXPECT_FLOAT_EQ(adjusted.x, c.adjusted.x) << c.scaleFactor;
        EXPECT_FLOAT_EQ(adjusted.y, c.adjusted.y) << c.scaleFactor;
        overlay.canvas->SetEnabled(false);
    }

    // No canvas, no element, or a world canvas: the point as it was.
    OverlayCanvas world = NewOverlay(1);
    RectTransform& element = NewRect("Element", *world.rect);
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.3F, 20.7F), &element, nullptr), Vector2f(10.3F, 20.7F));
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.3F, 20.7F), nullptr, world.canvas), Vector2f(10.3F, 20.7F));
    world.canvas->SetRenderMode(UI::kWorldSpace);
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.3F, 20.7F), &element, world.canvas), Vector2f(10.3F, 20.7F));
    EXPECT_EQ(UI::PixelAdjustRect(&element, world.canvas), element.GetRect());
    EXPECT_EQ(UI::PixelAdjustRect(nullptr, world.canvas), Rectf(0, 0, 0, 0));
}

// What the ancestors between an element and the canvas are off the grid: a half pixel rounds down.
TEST_F(RectTransformUtilityTest, InheritedAdjustmentOfTheAncestors)
{
    const struct
    {
        std::vector<float> ancestorsX;
        float scale;
        float adjustment;
    } cases[] = {{{0.5F}, 1, -0.5F}, {{0.6F}, 1, 0.4F}, {{0.5F, 0.6F}, 1, -0.1F}, {{0.25F}, 2, -0.25F}, {{}, 1, 0}};
    OverlayCanvas overlay = NewOverlay(1);
    for (const auto& c : cases)
    {
        Transform* parent = overlay.rect;
        for (float x : c.ancestorsX)
        {
            Transform& ancestor = NewGameObject("Ancestor", parent).GetComponentTransform();
            ancestor.SetLocalPosition(Vector3f(x, 0, 0));
            parent = &ancestor;
        }
        RectTransform& element = NewRect("Element", parent);
        const Vector3f adjustment = UI::GetInheritedPixelAdjustment(element, overlay.rect, c.scale);
        EXPECT_NEAR(adjustment.x, c.adjustment, 1e-6F) << c.ancestorsX.size() << " " << c.scale;
        EXPECT_EQ(adjustment.y, 0.0F);
        EXPECT_EQ(adjustment.z, 0.0F);
    }
}

// Under a quarter turn the element's x runs along the canvas's y: each edge lands on whole pixels of
// the canvas axis it runs across, and the rectangle keeps about its size.
TEST_F(RectTransformUtilityTest, PixelAdjustRectUnderARotationStaysARectangleOnThePixels)
{
    OverlayCanvas overlay = NewOverlay(1);
    RectTransform& element = NewRect("Element", *overlay.rect);
    element.SetSizeDelta(Vector2f(20.4F, 10.6F));
    element.SetAnchoredPosition(Vector2f(10.3F, 20.7F));
    element.SetLocalEulerAngles(Vector3f(0, 0, 90));
    const Rectf original = element.GetRect();
    const Rectf adjusted = UI::PixelAdjustRect(&element, overlay.canvas);
    EXPECT_NEAR(adjusted.width, original.width, 1.0F);
    EXPECT_NEAR(adjusted.height, original.height, 1.0F);

    auto inCanvas = [&](float x, float y) { return overlay.rect->InverseTransformPoint(element.TransformPoint(Vector3f(x, y, 0))); };
    const float midX = adjusted.x + adjusted.width * 0.5F;
    const float midY = adjusted.y + adjusted.height * 0.5F;
    // Left and right edges are rows of the canvas, bottom and top its columns.
    EXPECT_LT(Fraction(inCanvas(adjusted.x, midY).y), 1e-3F);
    EXPECT_LT(Fraction(inCanvas(adjusted.x + adjusted.width, midY).y), 1e-3F);
    EXPECT_LT(Fraction(inCanvas(midX, adjusted.y).x), 1e-3F);
    EXPECT_LT(Fraction(inCanvas(midX, adjusted.y + adjusted.height).x), 1e-3F);
}
