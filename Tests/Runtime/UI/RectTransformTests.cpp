// Rect transforms: the rectangle from anchors, pivot, size delta and anchored position; the
// dimension messages of a resize; the setters' tolerance; positions set from outside; re-parenting
// that keeps the world placement; the size a sprite gives; the stored form.

#include <cmath>
#include <iterator>
#include <limits>

#include <gmock/gmock.h>

#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using UI::RectTransform;

namespace
{
typedef UITest RectTransformTest;

std::string Text(const Rectf& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " + std::to_string(r.height) + ")";
}

std::string Text(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A parent whose rectangle is (-400, -300, 800, 600) in its own space.
RectTransform& NewScreenParent()
{
    RectTransform& parent = UITest::NewRect("Parent");
    parent.SetSizeDelta(Vector2f(800, 600));
    return parent;
}

void Place(RectTransform& rect, Vector2f anchorMin, Vector2f anchorMax, Vector2f sizeDelta, Vector2f anchored, Vector2f pivot)
{
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(anchored);
    rect.SetPivot(pivot);
}
} // namespace

TEST_F(RectTransformTest, RectangleAndLocalPositionFollowTheAnchors)
{
    const struct
    {
        const char* name;
        bool underRectParent;
        Vector2f anchorMin, anchorMax, sizeDelta, anchored, pivot;
        Rectf inParent;
        Vector3f local;
        Rectf cached;
    } cases[] = {
        {"stretched with a margin", true, {0, 0}, {1, 1}, {-20, -20}, {0, 0}, {0.5F, 0.5F}, {-390, -290, 780, 580}, {0, 0, 7}, {-390, -290, 780, 580}},
        {"centred, pivot top left", true, {0.5F, 0.5F}, {0.5F, 0.5F}, {100, 50}, {10, 20}, {0, 1}, {10, -30, 100, 50}, {10, 20, 7}, {0, -50, 100, 50}},
        // Without a rect transform above, the anchors meet the empty rectangle.
        {"under a plain transform", false, {0, 0}, {1, 1}, {30, 40}, {5, 6}, {0.5F, 0.5F}, {-10, -14, 30, 40}, {5, 6, 7}, {-15, -20, 30, 40}},
    };
    for (const auto& c : cases)
    {
        Transform& plain = NewGameObject("Plain").GetComponentTransform();
        Transform& parent = c.underRectParent ? static_cast<Transform&>(NewScreenParent()) : plain;
        RectTransform& rect = NewRect(c.name, parent);
        rect.SetLocalPosition(Vector3f(0, 0, 7));
        Place(rect, c.anchorMin, c.anchorMax, c.sizeDelta, c.anchored, c.pivot);
        EXPECT_EQ(Text(rect.CalculateRectInParentSpace()), Text(c.inParent)) << c.name;
        EXPECT_EQ(Text(rect.GetLocalPosition()), Text(c.local)) << c.name;
        EXPECT_EQ(Text(rect.GetRect()), Text(c.cached)) << c.name;
    }
}

// A parent resize recomputes the rect transforms below it and tells each changed one, deepest first
// and the parent last; a child whose size does not change only moves, and nothing below a plain
// transform is visited.
TEST_F(RectTransformTest, AResizeTellsTheChangedRectanglesDeepestFirst)
{
    RectTransform& root = NewScreenParent();
    RectTransform& stretched = NewRect("Stretched", root);
    Place(stretched, {0, 0}, {1, 1}, {-20, -20}, {0, 0}, {0.5F, 0.5F});
    RectTransform& inner = NewRect("Inner", stretched);
    Place(inner, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5F, 0.5F});
    RectTransform& corner = NewRect("Corner", root);
    Place(corner, {1, 1}, {1, 1}, {10, 10}, {0, 0}, {0.5F, 0.5F});
    RectTransform& fixedChild = NewRect("FixedChild", corner);
    Place(fixedChild, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5F, 0.5F});
    Transform& plain = NewGameObject("Plain", &root).GetComponentTransform();
    RectTransform& belowPlain = NewRect("BelowPlain", plain);
    for (Transform* t : {static_cast<Transform*>(&root), static_cast<Transform*>(&stretched), static_cast<Transform*>(&inner),
                         static_cast<Transform*>(&corner), static_cast<Transform*>(&fixedChild), &plain,
                         static_cast<Transform*>(&belowPlain)})
        AddRecorder(*t);
    CanvasScriptCalls().clear();

    root.SetSizeDelta(Vector2f(1000, 600));
    EXPECT_THAT(CanvasScriptCalls(), ElementsAre("Inner.OnRectTransformDimensionsChange", "Stretched.OnRectTransformDimensionsChange",
                                                 "Parent.OnRectTransformDimensionsChange"));
    EXPECT_EQ(Text(stretched.GetRect()), Text(Rectf(-490, -290, 980, 580)));
    EXPECT_EQ(Text(inner.GetRect()), Text(Rectf(-490, -290, 980, 580)));
    EXPECT_EQ(Text(corner.GetLocalPosition()), Text(Vector3f(500, 300, 0))) << "the corner moved with the edge";
    EXPECT_EQ(Text(corner.GetRect()), Text(Rectf(-5, -5, 10, 10)));
}

// The setters ignore a value within max(8e-5, 1e-6 * magnitude) of the stored one: nothing is
// stored, recomputed or sent.
TEST_F(RectTransformTest, WritesWithinTheToleranceChangeNothing)
{
    const struct
    {
        Vector2f a, b;
        bool equal;
    } cases[] = {
        {{0, 0}, {7.9e-5F, 0}, true},        {{0, 0}, {8e-5F, 0}, false},        {{0, 0}, {0, -7.9e-5F}, true},
        {{100000, 0}, {100000.0625F, 0}, true}, {{100000, 0}, {100000.125F, 0}, false}, {{1, 1}, {1, 1.5F}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RectTransform::CompareIgnoreLeastSignificantBits(c.a, c.b), c.equal) << c.b.x << " " << c.b.y;
        EXPECT_EQ(RectTransform::CompareIgnoreLeastSignificantBits(c.b, c.a), c.equal) << "symmetric";
    }

    RectTransform& rect = NewRect("Rect");
    rect.SetSizeDelta(Vector2f(40, 30));
    AddRecorder(rect);
    CanvasScriptCalls().clear();
    rect.SetSizeDelta(Vector2f(40.00005F, 30));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(40, 30));
    EXPECT_TRUE(CanvasScriptCalls().empty());
    rect.SetSizeDelta(Vector2f(40.001F, 30));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(40.001F, 30));
    EXPECT_THAT(CanvasScriptCalls(), ElementsAre("Rect.OnRectTransformDimensionsChange"));
}

// A local position set from outside moves the anchored position by the same x and y; z stays.
TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& rect = NewRect("Rect", NewScreenParent());
    Place(rect, {0.5F, 0.5F}, {0.5F, 0.5F}, {100, 50}, {10, 20}, {0, 1});
    rect.SetLocalPosition(Vector3f(15, 27, 3));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(15, 27));
    EXPECT_EQ(Text(rect.GetLocalPosition()), Text(Vector3f(15, 27, 3)));
    EXPECT_EQ(Text(rect.GetRect()), Text(Rectf(0, -50, 100, 50)));
}

// Re-parenting with the world position kept restores the world position and the rectangle's size
// under the new parent; a parent of zero scale cannot be undone and leaves the anchors finite.
TEST_F(RectTransformTest, ReparentingKeepsTheWorldPositionAndSize)
{
    RectTransform& from = NewScreenParent();
    RectTransform& rect = NewRect("Rect", from);
    Place(rect, {0, 0}, {1, 1}, {-20, -20}, {30, 40}, {0.5F, 0.5F});
    const Vector3f position = rect.GetPosition();

    RectTransform& to = NewRect("To");
    to.SetSizeDelta(Vector2f(400, 300));
    to.SetPosition(Vector3f(100, 50, 0));
    to.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(rect.SetParent(&to));
    EXPECT_NEAR(rect.GetPosition().x, position.x, 1e-3F);
    EXPECT_NEAR(rect.GetPosition().y, position.y, 1e-3F);
    EXPECT_NEAR(rect.GetRect().width, 780, 1e-3F);
    EXPECT_NEAR(rect.GetRect().height, 580, 1e-3F);
    EXPECT_NEAR(rect.GetWorldScaleLossy().x, 1, 1e-5F);

    RectTransform& flat = NewRect("Flat");
    flat.SetLocalScale(Vector3f(0, 0, 0));
    ASSERT_TRUE(rect.SetParent(&flat));
    EXPECT_TRUE(std::isfinite(rect.GetAnchoredPosition().x) && std::isfinite(rect.GetAnchoredPosition().y))
        << rect.GetAnchoredPosition().x << ", " << rect.GetAnchoredPosition().y;
    EXPECT_TRUE(std::isfinite(rect.GetRect().x) && std::isfinite(rect.GetLocalPosition().x));
}

// Added to an object that draws a sprite, a rect transform takes the sprite's size in world units
// and puts its pivot where the sprite's is; without a sprite it is one unit square.
TEST_F(RectTransformTest, ASpriteRendererGivesTheSizeAndPivot)
{
    const struct
    {
        bool withSprite;
        Vector2f spritePivot;
        Vector2f sizeDelta, pivot;
    } cases[] = {
        {true, {0.5F, 0.5F}, {2, 1}, {0.5F, 0.5F}},
        {true, {0, 0}, {2, 1}, {0, 0}},
        {true, {0.25F, 1}, {2, 1}, {0.25F, 1}},
        {false, {0, 0}, {1, 1}, {0.5F, 0.5F}},
    };
    for (const auto& c : cases)
    {
        Quarn::GameObject& gameObject = NewGameObject("Sprite");
        SpriteRenderer& renderer = AddComponentOfClass<SpriteRenderer>(gameObject, ClassID_SpriteRenderer);
        if (c.withSprite)
        {
            Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID_Sprite, 0, kMemBaseObject, kObjectCreateLocked));
            sprite->Reset();
            sprite->Initialize(nullptr, Rectf(0, 0, 200, 100), c.spritePivot, 100, 0, kSpriteMeshTypeFullRect, Vector4f());
            renderer.SetSprite(PPtr<Sprite>(sprite));
        }
        RectTransform* rect = static_cast<RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        ASSERT_NE(rect, nullptr);
        EXPECT_NEAR(rect->GetSizeDelta().x, c.sizeDelta.x, 1e-6F);
        EXPECT_NEAR(rect->GetSizeDelta().y, c.sizeDelta.y, 1e-6F);
        EXPECT_NEAR(rect->GetPivot().x, c.pivot.x, 1e-6F) << c.spritePivot.x;
        EXPECT_NEAR(rect->GetPivot().y, c.pivot.y, 1e-6F) << c.spritePivot.y;
        EXPECT_EQ(gameObject.QueryComponentTransform(), rect) << "the rect transform replaced the transform";
    }
}

// Awakening asks the scripts to apply the driven properties again, with the rect transform.
TEST_F(RectTransformTest, AwakeningAsksTheScriptsToReapplyDrivenProperties)
{
    RectTransform& before = NewRect("BeforeScripts");
    EXPECT_TRUE(CanvasScriptCalls().empty()) << "no scripting manager, nothing to ask";
    ListenToCanvasScriptEvents();
    before.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_THAT(CanvasScriptCalls(),
                ElementsAre("RectTransform.SendReapplyDrivenProperties(#" + std::to_string(before.GetInstanceID()) + ")"));
}

TEST_F(RectTransformTest, StoredFormAfterTheTransformsFields)
{
    RectTransform& rect = NewRect("Rect", NewScreenParent());
    Place(rect, {0.1F, 0.2F}, {0.3F, 0.4F}, {50, 60}, {7, 8}, {0.25F, 0.75F});
    const dynamic_array<uint8_t> bytes = WrittenBytes(rect);
    const dynamic_array<uint8_t> tail =
        StoredBytes().Float(0.1F).Float(0.2F).Float(0.3F).Float(0.4F).Float(7).Float(8).Float(50).Float(60).Float(0.25F).Float(0.75F).Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size())) << "five Vector2f, no padding, at the end";

    // Outside any hierarchy: the bytes name the original's game object and parent.
    RectTransform& copy = *static_cast<RectTransform*>(Object::Produce(ClassID_RectTransform, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&copy, bytes);
    copy.SetParentInternal(nullptr);
    EXPECT_EQ(copy.GetAnchorMin(), Vector2f(0.1F, 0.2F));
    EXPECT_EQ(copy.GetAnchorMax(), Vector2f(0.3F, 0.4F));
    EXPECT_EQ(copy.GetAnchoredPosition(), Vector2f(7, 8));
    EXPECT_EQ(copy.GetSizeDelta(), Vector2f(50, 60));
    EXPECT_EQ(copy.GetPivot(), Vector2f(0.25F, 0.75F));

    TypeTree tree;
    GenerateTypeTree(rect, &tree);
    ASSERT_GE(tree.m_Children.size(), 5u);
    const char* names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    for (int i = 0; i < 5; ++i)
    {
        const TypeTree& field = *std::next(tree.m_Children.begin(), long(tree.m_Children.size()) - 5 + i);
        EXPECT_STREQ(field.m_Name.c_str(), names[i]);
        EXPECT_STREQ(field.m_Type.c_str(), "Vector2f");
        EXPECT_EQ(field.m_MetaFlag, 0x200000) << names[i];
        ASSERT_EQ(field.m_Children.size(), 2u);
        EXPECT_STREQ(field.m_Children.front().m_Name.c_str(), "x");
        EXPECT_STREQ(field.m_Children.back().m_Type.c_str(), "float");
    }
    EXPECT_STREQ(tree.m_Type.c_str(), "RectTransform");
    ASSERT_NE(GetAllowNameConversions(), nullptr);
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("RectTransform", "m_Position", "m_AnchoredPosition"));
}
