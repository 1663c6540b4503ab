// Canvases: how a root canvas drives its rect transform over the screen or in front of its camera,
// the settings nested canvases take from the root, nesting as canvases are enabled and disabled,
// and the stored form.

#include <cmath>
#include <iterator>
#include <limits>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using UI::Canvas;
using UI::RectTransform;

namespace
{
typedef UITest CanvasTest;

bool Same(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    // q and -q are one rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(dot) - 1.0F) < tolerance;
}

class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back(std::make_pair(oldInstanceID, unsigned(metaFlags)));
        return oldInstanceID;
    }
    std::vector<std::pair<int, unsigned> > visits;
};
} // namespace

// An overlay root covers the screen in units of its scale factor; the frame's rect-transform pass
// (hook 17) sets it whatever it was.
TEST_F(CanvasTest, AnOverlayRootCoversTheScreen)
{
    RectTransform& rect = NewRect("Overlay");
    rect.SetLocalRotationSafe(Quaternionf(0, 0, 0.6F, 0.8F));
    rect.SetAnchorMin(Vector2f(0.5F, 0.5F));
    Canvas& canvas = AddCanvas(rect);
    canvas.SetScaleFactor(2);
    RunFrame(0.02);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(320, 480));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(320, 480));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5F, 0.5F));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(rect.GetPosition(), Vector3f(320, 480, 0));

    // A canvas made from code draws in the world, and its rect transform stays as it is.
    RectTransform& worldRect = NewRect("World");
    worldRect.SetSizeDelta(Vector2f(30, 40));
    worldRect.SetLocalScale(Vector3f(3, 3, 3));
    Canvas& world = AddCanvas(worldRect, UI::kWorldSpace);
    EXPECT_EQ(world.GetStoredRenderMode(), UI::kWorldSpace);
    RunFrame(0.02);
    EXPECT_EQ(worldRect.GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(worldRect.GetLocalScale(), Vector3f(3, 3, 3));
}

// A camera canvas stands m_PlaneDistance in front of its camera, turned like it, scaled so that one
// unit of the canvas is one pixel of the camera; without its camera it is an overlay.
TEST_F(CanvasTest, ACameraCanvasStandsInFrontOfItsCamera)
{
    Camera& camera = NewCamera("Camera");
    Transform& eye = camera.GetTransform();
    eye.SetPosition(Vector3f(1, 2, 3));
    const Quaternionf turn = EulerToQuaternion(Vector3f(0, 0.5F, 0));
    eye.SetRotation(turn);
    RectTransform& rect = NewRect("CameraCanvas");
    Canvas& canvas = AddCanvas(rect, UI::kScreenSpaceCamera);
    canvas.SetCamera(&camera);
    EXPECT_EQ(canvas.GetRenderMode(), UI::kScreenSpaceCamera);

    const struct
    {
        bool orthographic;
        float scaleFactor;
        float scale;
    } cases[] = {
        {false, 1, float(2.0F * 100.0F * std::tan(double(60.0F * 0.5F / 360.0F * 2.0F * 3.1415927F)) / 960.0)},
        {false, 2, 2 * float(2.0F * 100.0F * std::tan(double(60.0F * 0.5F / 360.0F * 2.0F * 3.1415927F)) / 960.0)},
        {true, 1, 10.0F / 960.0F},
    };
    for (const auto& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        canvas.SetScaleFactor(c.scaleFactor);
        canvas.UpdateCanvasRectTransform(true);
        EXPECT_FLOAT_EQ(rect.GetLocalScale().x, c.scale) << c.orthographic << " " << c.scaleFactor;
        EXPECT_EQ(rect.GetLocalScale().y, rect.GetLocalScale().x);
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640 / c.scaleFactor, 960 / c.scaleFactor));
        const Vector3f expected = Vector3f(1, 2, 3) + RotateVectorByQuat(turn, Vector3f(0, 0, 100));
        EXPECT_NEAR(Magnitude(rect.GetPosition() - expected), 0, 1e-3F);
        EXPECT_TRUE(Same(rect.GetRotation(), turn, 1e-5F));
    }

    // A camera below the canvas would chase itself: the canvas stays.
    eye.SetParent(&rect, Transform::kSetParentWorldPositionStays);
    const Vector3f before = rect.GetPosition();
    eye.SetPosition(Vector3f(50, 60, 70));
    UI::GetCanvasManager().AlignCanvasRectTransformWithCamera();
    EXPECT_EQ(rect.GetPosition(), before);

    // Without its camera the canvas is drawn and sized as an overlay.
    canvas.SetCamera(nullptr);
    canvas.SetScaleFactor(1);
    EXPECT_EQ(canvas.GetRenderMode(), UI::kScreenSpaceOverlay);
    RunFrame(0.02);
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(320, 480));
}

// A nested canvas takes render mode, camera and scale from the root; its scale setters write the
// root's, never below 0.0001, and a NaN or +infinity is refused (the clamp would turn a NaN into
// 0.0001, and an infinite scale gives every rectangle below 0 × infinity).
TEST_F(CanvasTest, NestedCanvasesShareTheRootsSettings)
{
    RectTransform& rootRect = NewRect("Root");
    Canvas& root = AddCanvas(rootRect);
    Canvas& nested = AddCanvas(NewRect("Nested", rootRect), UI::kWorldSpace);
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_EQ(nested.GetRenderMode(), UI::kScreenSpaceOverlay);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float set;
        float scale;
    } cases[] = {{3, 3}, {0, 0.0001F}, {-5, 0.0001F}, {nan, 0.0001F}, {1.5F, 1.5F}, {nan, 1.5F}, {inf, 1.5F}, {-inf, 0.0001F}};
    for (const auto& c : cases)
    {
        nested.SetScaleFactor(c.set);
        EXPECT_EQ(root.GetScaleFactor(), c.scale) << c.set;
        EXPECT_EQ(nested.GetScaleFactor(), c.scale);
        nested.SetReferencePixelsPerUnit(c.set);
        EXPECT_EQ(root.GetReferencePixelsPerUnit(), c.scale) << c.set;
    }

    // Pixel perfect comes from the nearest canvas that overrides it, or the root.
    root.SetPixelPerfect(true);
    EXPECT_TRUE(nested.GetPixelPerfect());
    nested.SetOverridePixelPerfect(true);
    EXPECT_FALSE(nested.GetPixelPerfect());
}

// Disabling a canvas moves the canvases nested in it to the next enabled canvas above, or into the
// manager's list; enabling it takes them back.
TEST_F(CanvasTest, DisablingAParentCanvasReparentsItsNestedCanvases)
{
    RectTransform& outerRect = NewRect("Outer");
    Canvas& outer = AddCanvas(outerRect);
    RectTransform& middleRect = NewRect("Middle", outerRect);
    Canvas& middle = AddCanvas(middleRect);
    Canvas& inner = AddCanvas(NewRect("Inner", middleRect));
    UI::CanvasManager& manager = UI::GetCanvasManager();
    ASSERT_EQ(inner.GetParentCanvas(), &middle);
    EXPECT_THAT(middle.GetNestedCanvases(), ElementsAre(&inner));
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&outer));

    middle.SetEnabled(false);
    EXPECT_EQ(inner.GetParentCanvas(), &outer);
    EXPECT_THAT(outer.GetNestedCanvases(), ElementsAre(&inner));
    EXPECT_EQ(middle.GetParentCanvas(), nullptr);

    outer.SetEnabled(false);
    EXPECT_EQ(inner.GetParentCanvas(), nullptr);
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&inner));

    outer.SetEnabled(true);
    middle.SetEnabled(true);
    EXPECT_EQ(inner.GetParentCanvas(), &middle);
    EXPECT_EQ(middle.GetParentCanvas(), &outer);
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&outer));
    EXPECT_THAT(outer.GetNestedCanvases(), ElementsAre(&middle));

    // Overriding the sorting puts a nested canvas in the list; the consistency check applies a change.
    inner.SetOverrideSorting(true);
    inner.CheckConsistency();
    EXPECT_THAT(middle.GetNestedCanvases(), ElementsAre());
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&outer, &inner));
    inner.SetOverrideSorting(false);
    inner.CheckConsistency();
    EXPECT_THAT(middle.GetNestedCanvases(), ElementsAre(&inner));
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&outer));

    // Moving a canvas under another enabled canvas nests it there.
    Canvas& loose = AddCanvas(NewRect("Loose"));
    loose.GetTransform().SetParent(&outerRect);
    EXPECT_EQ(loose.GetParentCanvas(), &outer);
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&outer));
}

TEST_F(CanvasTest, ANewCanvasHasTheStoredAndRunTimeDefaults)
{
    RectTransform& rect = NewRect("Fresh");
    std::string error;
    Quarn::Component* added = AddComponent(rect.GetGameObject(), ClassID_Canvas, nullptr, &error);
    ASSERT_NE(added, nullptr) << error;
    const UI::Canvas& canvas = *static_cast<UI::Canvas*>(added);
    EXPECT_EQ(canvas.GetStoredRenderMode(), UI::kWorldSpace);
    EXPECT_EQ(canvas.GetCamera(), nullptr);
    EXPECT_EQ(canvas.GetPlaneDistance(), 100.0F);
    EXPECT_FALSE(canvas.GetPixelPerfect());
    EXPECT_TRUE(canvas.GetReceivesEvents());
    EXPECT_FALSE(canvas.GetOverrideSorting());
    EXPECT_FALSE(canvas.GetOverridePixelPerfect());
    EXPECT_EQ(canvas.GetSortingLayerID(), 0u);
    EXPECT_EQ(canvas.GetSortingOrder(), 0);
    EXPECT_EQ(canvas.GetSortingLayerValue(), 0);
    EXPECT_EQ(canvas.GetScaleFactor(), 1.0F);
    EXPECT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0F);
    EXPECT_EQ(canvas.GetParentCanvas(), nullptr);
    EXPECT_TRUE(canvas.GetNestedCanvases().empty());
}

TEST_F(CanvasTest, StoredFormVersion2)
{
    Camera& camera = NewCamera("Camera");
    Canvas& canvas = AddCanvas(NewRect("Canvas"), UI::kScreenSpaceCamera);
    canvas.SetCamera(&camera);
    canvas.SetPlaneDistance(42);
    canvas.SetPixelPerfect(true);
    canvas.SetOverridePixelPerfect(true);
    canvas.SetSortingOrder(-3);
    const dynamic_array<uint8_t> bytes = WrittenBytes(canvas);
    const dynamic_array<uint8_t> tail = StoredBytes()
                                            .Int32(UI::kScreenSpaceCamera)
                                            .Int32(camera.GetInstanceID())
                                            .Int32(0)
                                            .Float(42)
                                            .Byte(1) // m_PixelPerfect
                                            .Byte(1) // m_ReceivesEvents
                                            .Byte(0) // m_OverrideSorting
                                            .Byte(1) // m_OverridePixelPerfect
                                            .UInt32(0)
                                            .Int16(-3)
                                            .Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));

    Canvas& copy = AddCanvas(NewRect("Copy"), UI::kWorldSpace);
    copy.SetEnabled(false);
    // The copy keeps its own game object: only the canvas's fields come from the original.
    dynamic_array<uint8_t> mixed = WrittenBytes(copy);
    ASSERT_EQ(mixed.size(), bytes.size());
    std::copy(bytes.end() - tail.size(), bytes.end(), mixed.end() - tail.size());
    ReadObjectFromVector(&copy, mixed);
    EXPECT_EQ(copy.GetStoredRenderMode(), UI::kScreenSpaceCamera);
    EXPECT_EQ(copy.GetCamera(), &camera);
    EXPECT_EQ(copy.GetPlaneDistance(), 42);
    EXPECT_TRUE(copy.GetReceivesEvents());
    EXPECT_EQ(copy.GetSortingOrder(), -3);

    TypeTree tree;
    GenerateTypeTree(canvas, &tree);
    EXPECT_STREQ(tree.m_Type.c_str(), "Canvas");
    EXPECT_EQ(tree.m_Version, 2);
    const struct
    {
        const char* name;
        const char* type;
        int size;
        unsigned flags;
    } fields[] = {
        {"m_RenderMode", "int", 4, 0},           {"m_Camera", "PPtr<Camera>", -1, 0x800},
        {"m_PlaneDistance", "float", 4, 0},      {"m_PixelPerfect", "bool", 1, 0},
        {"m_ReceivesEvents", "bool", 1, 0},      {"m_OverrideSorting", "bool", 1, 0},
        {"m_OverridePixelPerfect", "bool", 1, 0x4000}, {"m_SortingLayerID", "unsigned int", 4, 0x1},
        {"m_SortingOrder", "SInt16", 2, 0x1},
    };
    const size_t count = sizeof(fields) / sizeof(fields[0]);
    ASSERT_GE(tree.m_Children.size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTree& node = *std::next(tree.m_Children.begin(), long(tree.m_Children.size() - count + i));
        EXPECT_STREQ(node.m_Name.c_str(), fields[i].name);
        EXPECT_STREQ(node.m_Type.c_str(), fields[i].type) << fields[i].name;
        if (fields[i].size > 0)
        {
            EXPECT_EQ(node.m_ByteSize, fields[i].size) << fields[i].name;
        }
        EXPECT_EQ(unsigned(node.m_MetaFlag), fields[i].flags) << fields[i].name;
    }

    // The reference pass sees the game object (a component's) and the camera, nothing else.
    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    canvas.VirtualRedirectTransfer(remap);
    ASSERT_EQ(functor.visits.size(), 2u);
    EXPECT_EQ(functor.visits[0].first, canvas.GetGameObject().GetInstanceID());
    EXPECT_EQ(functor.visits[1], std::make_pair(camera.GetInstanceID(), 0x800u));
}

// The default materials are made once from the shaders of those names; while a shader is missing
// there is none.
TEST_F(CanvasTest, DefaultMaterialsComeFromTheUIShaders)
{
    ScriptMapper& mapper = *CreateObjectFromCode<ScriptMapper>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    SetManagerPtrInContext(kScriptMapper, &mapper);
    const struct
    {
        const char* shaderName;
        Quarn::Material* (*get)();
        const char* materialName;
    } cases[] = {{"UI/Default", &UI::GetDefaultUIMaterial, "Default UI Material"},
                 {"UI/Default Font", &UI::GetDefaultUITextMaterial, "Default Text Material"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.get(), nullptr) << c.shaderName;
        Shader& shader = *CreateObjectFromCode<Shader>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        ASSERT_TRUE(shader.SetScript("Shader \"" + std::string(c.shaderName) + "\" { SubShader { Pass { } } }"));
        mapper.AddShader(&shader, c.shaderName);
        Quarn::Material* material = c.get();
        ASSERT_NE(material, nullptr) << c.shaderName;
        EXPECT_STREQ(material->GetName(), c.materialName);
        EXPECT_EQ(material->GetShader(), &shader);
        EXPECT_EQ(material->GetHideFlags(), 13);
        EXPECT_EQ(c.get(), material) << "made once";
    }
    SetManagerPtrInContext(kScriptMapper, nullptr);
}
