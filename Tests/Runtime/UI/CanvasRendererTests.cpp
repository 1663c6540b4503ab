// Canvas renderers and canvas groups: the draw records a canvas rebuilds from its hierarchy (masks,
// nested canvases, absolute depths), what a renderer's sync writes into them, the stencil copies of a
// mask's material, and the alpha canvas groups impose.

#include <limits>
#include <set>
#include <string>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "Tests/Runtime/UI/UITestSupport.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;
using UI::RectTransform;
using UI::UIInstruction;

namespace
{
class CanvasRendererTest : public UITest
{
public:
    template<class T>
    static T& Add(Transform& transform, int classID)
    {
        std::string error;
        Quarn::Component* added = AddComponent(transform.GetGameObject(), classID, nullptr, &error);
        EXPECT_NE(added, nullptr) << error;
        return *static_cast<T*>(added);
    }
    // An element named `name` below `parent` with a canvas renderer.
    static CanvasRenderer& NewElement(const char* name, Transform& parent)
    {
        RectTransform& rect = NewRect(name, parent);
        return Add<CanvasRenderer>(rect, ClassID_CanvasRenderer);
    }

    // One letter per record: the renderer's object name's first letter, upper case for a mask's
    // writing record, '/' + letter for its clearing record, '#' for a nested canvas's placeholder.
    static std::string Records(Canvas& canvas)
    {
        const UI::CanvasData& data = canvas.GetCanvasData();
        std::string out;
        for (size_t i = 0; i < data.instructions.size(); ++i)
        {
            const UI::CanvasHandle* owner = nullptr;
            for (const UI::CanvasHandle* handle : data.handles)
                if (handle != nullptr && handle->instructionIndex == int(i))
                    owner = handle;
            if (data.instructions[i].isCanvas)
            {
                out += '#';
                continue;
            }
            if (owner == nullptr)
            {
                out += '?';
                continue;
            }
            // The handle lives inside its renderer; find which one by address.
            out += Owners()[owner];
        }
        return out;
    }
    static std::map<const UI::CanvasHandle*, std::string>& Owners()
    {
        static std::map<const UI::CanvasHandle*, std::string> owners;
        return owners;
    }
    static void Name(CanvasRenderer& renderer, char letter)
    {
        Owners()[&renderer.GetHandle()] = renderer.GetIsMask() ? std::string(1, char(letter - 'a' + 'A')) : std::string(1, letter);
        Owners()[&renderer.GetUnmaskHandle()] = std::string("/") + letter;
    }

    Quarn::Material& NewMaterial(const char* shaderText)
    {
        Shader& shader = *CreateObjectFromCode<Shader>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(shader.SetScript(shaderText));
        return *Quarn::Material::CreateMaterial(shader, 0);
    }

    static UI::UIVertex Vertex(float x, float y)
    {
        UI::UIVertex v = {};
        v.position = Vector3f(x, y, 0);
        v.color = ColorRGBA32(255, 255, 255, 255);
        return v;
    }
};
} // namespace

// The list follows the hierarchy: a mask's clearing record comes after its descendants (innermost
// first, a last mask's at the very end), and a nested canvas stands once where its first renderer is.
TEST_F(CanvasRendererTest, RecordsFollowTheHierarchyWithMasksAndNestedCanvases)
{
    Owners().clear();
    struct Case
    {
        const char* name;
        // Built under the root; returns nothing, the expectations read the records.
        void (*build)(Transform& root);
        const char* records;
    } cases[] = {
        {"mask with two children, then its sibling",
         [](Transform& root) {
             CanvasRenderer& m = NewElement("m", root);
             m.SetIsMask(true);
             Name(m, 'm');
             Name(NewElement("a", *m.QueryComponentTransform()), 'a');
             Name(NewElement("b", *m.QueryComponentTransform()), 'b');
             Name(NewElement("s", root), 's');
         },
         "Mab/ms"},
        {"the last mask clears at the end",
         [](Transform& root) {
             Name(NewElement("s", root), 's');
             CanvasRenderer& m = NewElement("m", root);
             m.SetIsMask(true);
             Name(m, 'm');
             Name(NewElement("a", *m.QueryComponentTransform()), 'a');
         },
         "sMa/m"},
        {"nested masks clear innermost first",
         [](Transform& root) {
             CanvasRenderer& m = NewElement("m", root);
             m.SetIsMask(true);
             Name(m, 'm');
             CanvasRenderer& n = NewElement("n", *m.QueryComponentTransform());
             n.SetIsMask(true);
             Name(n, 'n');
             Name(NewElement("a", *n.QueryComponentTransform()), 'a');
             Name(NewElement("s", root), 's');
         },
         "MNa/n/ms"},
        {"three renderers of a nested canvas among the parent's",
         [](Transform& root) {
             Name(NewElement("a", root), 'a');
             RectTransform& inner = NewRect("inner", root);
             AddCanvas(inner);
             Name(NewElement("x", inner), 'x');
             Name(NewElement("b", root), 'b');
             Name(NewElement("y", inner), 'y');
             Name(NewElement("z", inner), 'z');
         },
         "a#b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform& root = NewRect("Root");
        Canvas& canvas = AddCanvas(root);
        c.build(root);
        canvas.UpdateBatch();
        EXPECT_EQ(Records(canvas), c.records);
        DestroyObjectHighLevel(&root.GetGameObject());
    }
}

// Absolute depths number every renderer record of a sorting group in drawing order, nested canvases
// at their placeholder's place; an overriding canvas starts its own numbering.
TEST_F(CanvasRendererTest, AbsoluteDepthsRunAcrossNestedCanvases)
{
    RectTransform& root = NewRect("Root");
    Canvas& canvas = AddCanvas(root);
    CanvasRenderer& a = NewElement("a", root);
    RectTransform& innerRect = NewRect("inner", root);
    Canvas& inner = AddCanvas(innerRect);
    CanvasRenderer& x = NewElement("x", innerRect);
    CanvasRenderer& y = NewElement("y", innerRect);
    CanvasRenderer& b = NewElement("b", root);
    EXPECT_EQ(a.GetAbsoluteDepth(), -1);

    inner.UpdateBatch();
    canvas.UpdateBatch();
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(x.GetAbsoluteDepth(), 1);
    EXPECT_EQ(y.GetAbsoluteDepth(), 2);
    EXPECT_EQ(b.GetAbsoluteDepth(), 3);
    EXPECT_EQ(inner.GetDepthInParent(), 0.0F);

    // Overriding takes the canvas out of its parent's list: no placeholder, its own numbering.
    inner.SetOverrideSorting(true);
    inner.CheckConsistency();
    EXPECT_EQ(inner.GetDepthInParent(), -1.0F);
    // Its own list is renumbered at its next rebuild.
    inner.SetOrderDirty();
    canvas.UpdateBatch();
    inner.UpdateBatch();
    EXPECT_EQ(canvas.GetCanvasData().instructions.size(), 2u);
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(b.GetAbsoluteDepth(), 1);
    EXPECT_EQ(x.GetAbsoluteDepth(), 0);
    EXPECT_EQ(y.GetAbsoluteDepth(), 1);
}

// The steps run in their fixed order (the bounds read the vertices just synced, the rectangle reads
// the bounds, the material reads the mask mode); an inactive renderer keeps its bits until it is
// active again, except after Clear.
TEST_F(CanvasRendererTest, SyncWritesTheRecordInStepOrder)
{
    RectTransform& root = NewRect("Root");
    Canvas& canvas = AddCanvas(root);
    RectTransform& rect = NewRect("e", root);
    rect.SetLocalPosition(Vector3f(10, 20, 0));
    CanvasRenderer& renderer = Add<CanvasRenderer>(rect, ClassID_CanvasRenderer);
    Quarn::Material& material = NewMaterial("Shader \"S\" { SubShader { Pass { } } }");
    renderer.SetMaterial(&material, nullptr);
    renderer.SetIsMask(true);
    const UI::UIVertex quad[] = {Vertex(0, 0), Vertex(0, 4), Vertex(8, 4), Vertex(8, 0)};
    renderer.SetVertices(quad, 4);
    renderer.SetColor(ColorRGBAf(1, 0.5F, 1, 1));
    canvas.UpdateBatch();

    const UIInstruction& record = canvas.GetCanvasData().instructions[renderer.GetHandle().instructionIndex];
    EXPECT_EQ(record.vertices, renderer.GetVertices());
    EXPECT_EQ(record.vertexCount, 4);
    EXPECT_EQ(record.localBounds.m_Max, Vector3f(8, 4, 0));
    const Vector3f offset = root.GetWorldToLocalMatrix().MultiplyPoint3(rect.GetPosition());
    EXPECT_FLOAT_EQ(record.canvasRect.x, offset.x);
    EXPECT_FLOAT_EQ(record.canvasRect.y, offset.y);
    EXPECT_FLOAT_EQ(record.canvasRect.width, 8);
    EXPECT_FLOAT_EQ(record.canvasRect.height, 4);
    EXPECT_EQ(record.maskMode, UI::kMaskWrite);
    EXPECT_EQ(record.material, renderer.GetMaskMaterialID());
    EXPECT_EQ(record.color[1], 0.5F);
    const UIInstruction& clearing = canvas.GetCanvasData().instructions[renderer.GetUnmaskHandle().instructionIndex];
    EXPECT_EQ(clearing.maskMode, UI::kMaskClear);
    EXPECT_EQ(clearing.material, renderer.GetUnmaskMaterialID());
    EXPECT_EQ(clearing.depth, renderer.GetHandle().instructionIndex);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);

    // Inactive: the colour waits; Clear reaches the record at once.
    rect.GetGameObject().SetSelfActive(false);
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
    canvas.UpdateBatch();
    EXPECT_EQ(renderer.GetDirtyFlags(), CanvasRenderer::kDirtyColor);
    EXPECT_EQ(record.color[0], 1.0F);
    renderer.Clear();
    canvas.UpdateBatch();
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(record.vertexCount, 0);
    EXPECT_EQ(record.color[0], 1.0F);
    EXPECT_EQ(record.canvasRect, Rectf(0, 0, 0, 0));
}

// A renderer that its sync leaves dirty (its object inactive) stays listed for the next draw: once
// the object is active again, the waiting colour reaches the record with no setter called between.
TEST_F(CanvasRendererTest, ARendererLeftDirtyStaysListedForTheNextDraw)
{
    RectTransform& root = NewRect("Root");
    Canvas& canvas = AddCanvas(root);
    RectTransform& rect = NewRect("e", root);
    CanvasRenderer& renderer = Add<CanvasRenderer>(rect, ClassID_CanvasRenderer);
    canvas.UpdateBatch();
    rect.GetGameObject().SetSelfActive(false);
    renderer.SetColor(ColorRGBAf(0, 0, 0, 1));
    canvas.UpdateBatch();
    const std::set<CanvasRenderer*>* dirty = UI::GetCanvasManager().FindDirtyRenderers(&canvas);
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->count(&renderer), 1u);

    rect.GetGameObject().SetSelfActive(true);
    canvas.UpdateBatch();
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    EXPECT_EQ(canvas.GetCanvasData().instructions[renderer.GetHandle().instructionIndex].color[0], 0.0F);
    EXPECT_TRUE(dirty->empty());
}

// Vertices are copied; the same count reuses the array, 0 or a negative count frees it.
TEST_F(CanvasRendererTest, SetVerticesCopiesAndCountsNegativeAsNothing)
{
    RectTransform& root = NewRect("Root");
    AddCanvas(root);
    CanvasRenderer& renderer = NewElement("e", root);
    UI::UIVertex quad[] = {Vertex(0, 0), Vertex(0, 1), Vertex(1, 1), Vertex(1, 0)};
    renderer.SetVertices(quad, 4);
    const UI::UIVertex* first = renderer.GetVertices();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, quad);
    quad[0] = Vertex(5, 5);
    renderer.SetVertices(quad, 4);
    EXPECT_EQ(renderer.GetVertices(), first);
    EXPECT_EQ(renderer.GetVertices()[0].position, Vector3f(5, 5, 0));
    for (int count : {0, -3})
    {
        renderer.SetVertices(quad, 4);
        renderer.SetVertices(quad, count);
        EXPECT_EQ(renderer.GetVertices(), nullptr);
        EXPECT_EQ(renderer.GetVertexCount(), 0);
    }
}

// A mask's two copies write and clear the stencil bit above the source's stencil value.
TEST_F(CanvasRendererTest, MaskMaterialsWriteAndClearTheStencilBit)
{
    RectTransform& root = NewRect("Root");
    AddCanvas(root);
    CanvasRenderer& renderer = NewElement("e", root);
    Quarn::Material& source = NewMaterial("Shader \"S\" { Properties { _Stencil (\"s\", Float) = 0 _StencilOp (\"o\", Float) = 0 "
                                          "_StencilReadMask (\"r\", Float) = 255 _StencilWriteMask (\"w\", Float) = 255 "
                                          "_ColorMask (\"c\", Float) = 15 } SubShader { Pass { } } }");
    Lumaform::FastPropertyName stencil, op, readMask, writeMask, colorMask;
    stencil.Init("_Stencil");
    op.Init("_StencilOp");
    readMask.Init("_StencilReadMask");
    writeMask.Init("_StencilWriteMask");
    colorMask.Init("_ColorMask");
    source.SetFloat(stencil, 1);
    renderer.SetMaterial(&source, nullptr);
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    renderer.SetIsMask(true);

    Quarn::Material* mask = PPtr<Quarn::Material>(renderer.GetMaskMaterialID());
    Quarn::Material* unmask = PPtr<Quarn::Material>(renderer.GetUnmaskMaterialID());
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(unmask, nullptr);
    EXPECT_EQ(mask->GetHideFlags(), 13);
    EXPECT_EQ(mask->GetFloat(op), 2);
    EXPECT_EQ(mask->GetFloat(readMask), 1);
    EXPECT_EQ(mask->GetFloat(writeMask), 2);
    EXPECT_EQ(mask->GetFloat(stencil), 3);
    EXPECT_EQ(mask->GetFloat(colorMask), 15);
    EXPECT_EQ(unmask->GetFloat(op), 1);
    EXPECT_EQ(unmask->GetFloat(colorMask), 0);
    EXPECT_EQ(unmask->GetFloat(readMask), 3);
    EXPECT_EQ(unmask->GetFloat(writeMask), 2);
    EXPECT_EQ(unmask->GetFloat(stencil), 3);

    // The source's stencil as an integer, toward zero (past the int range the nearest limit, NaN 0);
    // a bit past the word is none.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float source;
        float bit, stencil;
    } stencils[] = {{2.9F, 4, 6},         {std::numeric_limits<float>::quiet_NaN(), 1, 1}, {-1, 0, -1},
                    {1e10F, 0, 2147483647.0F}, {inf, 0, 2147483647.0F}, {-inf, 0, -2147483648.0F}};
    for (const auto& c : stencils)
    {
        SCOPED_TRACE(c.source);
        source.SetFloat(stencil, c.source);
        renderer.SetIsMask(false);
        renderer.SetIsMask(true);
        Quarn::Material* copy = PPtr<Quarn::Material>(renderer.GetMaskMaterialID());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetFloat(writeMask), c.bit);
        EXPECT_EQ(copy->GetFloat(stencil), c.stencil);
    }

    // Turning the mask off destroys both copies.
    const int maskID = renderer.GetMaskMaterialID();
    renderer.SetIsMask(false);
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    EXPECT_EQ(static_cast<Quarn::Material*>(PPtr<Quarn::Material>(maskID)), nullptr);
}

// Groups multiply their alphas down to the element; one that ignores its parents stops the walk, a
// disabled one counts for nothing; changing a group schedules the renderers' inherited alpha.
TEST_F(CanvasRendererTest, CanvasGroupsMultiplyIntoTheInheritedAlpha)
{
    RectTransform& root = NewRect("Root");
    Canvas& canvas = AddCanvas(root);
    RectTransform& outer = NewRect("outer", root);
    RectTransform& inner = NewRect("inner", outer);
    CanvasGroup& outerGroup = Add<CanvasGroup>(outer, ClassID_CanvasGroup);
    CanvasGroup& innerGroup = Add<CanvasGroup>(inner, ClassID_CanvasGroup);
    CanvasRenderer& renderer = NewElement("e", inner);
    outerGroup.SetAlpha(0.5F);
    innerGroup.SetAlpha(0.5F);
    canvas.UpdateBatch();
    const UIInstruction& record = canvas.GetCanvasData().instructions[renderer.GetHandle().instructionIndex];

    struct Case
    {
        const char* name;
        bool ignoreParents;
        bool innerEnabled;
        float alpha;
    } cases[] = {{"0.5 in 0.5", false, true, 0.25F}, {"ignoring the parents", true, true, 0.5F}, {"inner disabled", false, false, 0.5F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        innerGroup.SetIgnoreParentGroups(c.ignoreParents);
        innerGroup.SetEnabled(c.innerEnabled);
        EXPECT_NE(renderer.GetDirtyFlags() & CanvasRenderer::kDirtyInheritedAlpha, 0);
        canvas.UpdateBatch();
        EXPECT_FLOAT_EQ(record.inheritedAlpha, c.alpha);
    }

    // A group on an inactive object tells nobody.
    canvas.UpdateBatch();
    outer.GetGameObject().SetSelfActive(false);
    canvas.UpdateBatch();
    const uint16_t before = renderer.GetDirtyFlags();
    outerGroup.SendCanvasGroupChanged();
    EXPECT_EQ(renderer.GetDirtyFlags(), before);

    // Stored alphas outside [0, 1] are clamped by the consistency check.
    outerGroup.SetAlpha(1.5F);
    outerGroup.CheckConsistency();
    EXPECT_EQ(outerGroup.GetAlpha(), 1.0F);
    outerGroup.SetAlpha(-2);
    outerGroup.CheckConsistency();
    EXPECT_EQ(outerGroup.GetAlpha(), 0.0F);
}

// A renderer outlives a destroyed canvas above it, and a canvas added between it and its canvas
// takes its pending syncs: neither leaves the manager holding a renderer it will not reach again.
TEST_F(CanvasRendererTest, RenderersFollowCanvasesThatComeAndGo)
{
    RectTransform& root = NewRect("Root");
    Canvas& canvas = AddCanvas(root);
    canvas.SetPixelPerfect(true);
    RectTransform& middle = NewRect("middle", root);
    RectTransform& rect = NewRect("e", middle);
    CanvasRenderer& renderer = Add<CanvasRenderer>(rect, ClassID_CanvasRenderer);
    canvas.UpdateBatch();
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));

    // A canvas in between: the next rebuild makes it the renderer's canvas, pending syncs and all.
    Canvas& inner = AddCanvas(middle);
    canvas.UpdateBatch();
    inner.UpdateBatch();
    const std::set<CanvasRenderer*>* outerDirty = UI::GetCanvasManager().FindDirtyRenderers(&canvas);
    EXPECT_TRUE(outerDirty == nullptr || outerDirty->count(&renderer) == 0);
    EXPECT_EQ(inner.GetCanvasData().instructions.size(), 1u);
    EXPECT_EQ(inner.GetCanvasData().instructions[0].color[1], 0.0F);

    // Both canvases destroyed: moving and recolouring the renderer reaches no canvas.
    DestroyObjectHighLevel(&inner);
    DestroyObjectHighLevel(&canvas);
    rect.SetLocalPosition(Vector3f(3, 0, 0));
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(renderer.GetAbsoluteDepth(), -1);
    // Leaving them, the renderer makes no entry in the manager for a canvas that is gone.
    EXPECT_EQ(UI::GetCanvasManager().FindDirtyRenderers(&inner), nullptr);
    EXPECT_EQ(UI::GetCanvasManager().FindDirtyRenderers(&canvas), nullptr);
    DestroyObjectHighLevel(&rect.GetGameObject());
    RunFrame(0.02);
}
