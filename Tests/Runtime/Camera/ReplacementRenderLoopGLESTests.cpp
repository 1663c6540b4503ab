// Shader replacement on real OpenGL ES 2.0 and 3.0 contexts, read back: objects drawn with the
// replacement shader's sub-shader matching their own shader's tag value, per-renderer properties
// written into the material first, the order entries are drawn in, and render-loop objects drawn
// with their own material slot and sort distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using Quarn::Material;
using QuarnTest::RGBA8;

// One source serves both stages, split by the VERTEX and FRAGMENT defines, and both the "gles" and
// "gles3" programs. It must stay above the replacement text, which joins it in while the file's
// constants are initialised in order.
const std::string kRedGLSL = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n"
                             "#endif\n";

// The replacement: one sub-shader, tagged "Opaque", painting red with the material's blend factors.
const std::string kReplacementText =
    "Shader \"Test/Replacement\" { SubShader { Tags { \"RenderType\"=\"Opaque\" }"
    " Pass { Cull Off ZTest Always ZWrite Off Blend [_Src] [_Dst]"
    " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + kRedGLSL + "\" }"
    " SubProgram \"gles3 \" { \"!!GLES3\n" + kRedGLSL + "\" } } } } }";

// The colour shader with the sub-shader tag given ("" for none).
std::string TaggedColorShader(const std::string& renderType)
{
    std::string text = MaterialGLESScene::ColorShaderText("");
    // 11 is the length of "SubShader {", so just that piece is swapped for one with the tag. If
    // the colour shader's text stopped containing it, replace would throw std::out_of_range.
    if (!renderType.empty())
        text.replace(text.find("SubShader {"), 11, "SubShader { Tags { \"RenderType\"=\"" + renderType + "\" }");
    return text;
}

// One quad over the full height from x0 to x1 (clip space), one material slot.
class TaggedQuadRenderer : public BaseRenderer
{
public:
    // The buffer is only referenced, so it must outlive the renderer. The fixture owns it and
    // clears its renderers first.
    TaggedQuadRenderer(VBO& vbo, Material& material) : BaseRenderer(kRendererMesh), m_VBO(vbo), m_Material(&material) {}
    // The property block is allocated by CustomProperties() and has to be freed here. Deleting
    // null is harmless for renderers that never asked for one.
    ~TaggedQuadRenderer() override { delete m_CustomProperties; }

    // Notes the subset and the place in the drawing order, then draws the quad as two triangles:
    // six indices over four vertices.
    void Render(int subsetIndex, const ChannelAssigns& channels) override
    {
        rendered.push_back(subsetIndex);
        drawnAt = s_Draws++;
        m_VBO.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }

    // The block is made on first use, so a renderer without properties of its own keeps a null
    // pointer.
    MaterialPropertyBlock& CustomProperties()
    {
        if (m_CustomProperties == nullptr)
            m_CustomProperties = new MaterialPropertyBlock();
        return *m_CustomProperties;
    }

    std::vector<int> rendered;
    int drawnAt = -1;
    // The counter is shared by all renderers and keeps running between tests, so a test that
    // compares drawnAt sets it to 0 first.
    static inline int s_Draws = 0;

private:
    VBO& m_VBO;
    PPtr<Material> m_Material;
};

class ReplacementRenderLoopGLES : public MaterialGLESFixture
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes = MaterialGLESScene::DefaultEngineClasses();
        // Adds the real camera and graphics settings classes to the scene's defaults, as the
        // fixture creates a camera of its own.
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        // A fatal assertion in the base setup returns only from that function. Without this check
        // the steps below would go on without a working context.
        if (HasFatalFailure())
            return;
        IdentityMatrices();
        m_Camera = static_cast<Camera*>(Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked));
        m_Camera->Reset();
        // The replacement calls take a list, a shader and a tag but no camera, so the camera is
        // made current here.
        GetRenderManager().SetCurrentCamera(m_Camera);
        // The material serves only to get the shader text turned into a shader. The tests pass
        // that shader on and do not draw with this material.
        Material& replacementHolder = m_Scene.NewMaterial(kReplacementText);
        m_Replacement = replacementHolder.GetShader();
    }
    void TearDown() override
    {
        // Renderers hold references to the buffers, so they go first. The buffers are then deleted
        // while the device still exists, before the base class shuts down.
        m_Renderers.clear();
        for (VBO* vbo : m_VBOs)
            Device().DeleteVBO(vbo);
        m_VBOs.clear();
        // The camera is null when setup stopped early. Otherwise it is taken out of the manager
        // before it is destroyed, so the manager is not left pointing at it.
        if (m_Camera != nullptr)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroySingleObject(m_Camera);
        }
        MaterialGLESFixture::TearDown();
    }

    // A renderer of a quad from x0 to x1 whose material's shader has the tag value given.
    TaggedQuadRenderer& AddObject(const std::string& renderType, float x0, float x1, float z = 0)
    {
        m_VBOs.push_back(MakeQuads({{x0, -1, x1, 1, 0}}));
        Material& material = m_Scene.NewMaterial(TaggedColorShader(renderType));
        m_Renderers.push_back(std::make_unique<TaggedQuadRenderer>(*m_VBOs.back(), material));
        VisibleNode node{};
        node.worldMatrix.SetIdentity();
        // The z given goes into the bounds and not into the quad, so it can change an object's
        // distance without moving what is drawn.
        node.worldAABB = AABB(Vector3f(0.5f * (x0 + x1), 0, z), Vector3f(0.5f, 1, 0.1f));
        node.invScale = 1;
        node.transformType = kNoScaleTransform;
        node.renderer = m_Renderers.back().get();
        m_Nodes.push_back(node);
        // The renderer sits behind a unique_ptr, so this reference stays valid when later calls
        // make the vector grow.
        return *m_Renderers.back();
    }

    // The columns read are 4, 12, 20 and 28, one in each quarter of the width. An object from -1
    // to -0.5 is seen at 4, and one from 0 to 0.5 at 20.
    bool IsRed(int x) { return ReadPixel(x, 16) == RGBA8{255, 0, 0, 255}; }

    Camera* m_Camera = nullptr;
    Shader* m_Replacement = nullptr;
    std::vector<VBO*> m_VBOs;
    std::vector<std::unique_ptr<TaggedQuadRenderer> > m_Renderers;
    dynamic_array<VisibleNode> m_Nodes{kMemTempAlloc};
};

TEST_P(ReplacementRenderLoopGLES, RenderTypeTagDrawsOnlyObjectsWithAMatchingSubShader)
{
    TaggedQuadRenderer& opaque = AddObject("Opaque", -1, -0.5f);
    TaggedQuadRenderer& untagged = AddObject("", -0.5f, 0);
    TaggedQuadRenderer& transparent = AddObject("Transparent", 0, 0.5f);
    // Opaque black is what an undrawn strip reads back as, and neither the replacement nor the
    // objects' own colour matches it.
    ClearTo(0, 0, 0, 1);
    RenderSceneShaderReplacement(m_Nodes, m_Replacement, "RenderType");
    EXPECT_TRUE(IsRed(4)) << "the \"Opaque\" object in the replacement's colour: " << ReadPixel(4, 16);
    EXPECT_EQ(ReadPixel(12, 16), (RGBA8{0, 0, 0, 255})) << "the untagged object";
    EXPECT_EQ(ReadPixel(20, 16), (RGBA8{0, 0, 0, 255})) << "no \"Transparent\" sub-shader";
    // One entry of 0 means the object was drawn exactly once, with its only material slot.
    EXPECT_EQ(opaque.rendered, std::vector<int>{0});
    EXPECT_TRUE(untagged.rendered.empty());
    EXPECT_TRUE(transparent.rendered.empty());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ReplacementRenderLoopGLES, WithoutATagEveryObjectDrawsWithSubShaderZero)
{
    AddObject("Opaque", -1, -0.5f);
    AddObject("", -0.5f, 0);
    AddObject("Transparent", 0, 0.5f);
    ClearTo(0, 0, 0, 1);
    // An empty tag name turns matching off, so the untagged and "Transparent" objects are drawn
    // too, although the replacement has just an "Opaque" sub-shader.
    RenderSceneShaderReplacement(m_Nodes, m_Replacement, "");
    EXPECT_TRUE(IsRed(4));
    EXPECT_TRUE(IsRed(12));
    EXPECT_TRUE(IsRed(20));
    // No object covers this quarter, so staying black shows that the red comes from the quads and
    // not from a fill of the whole target.
    EXPECT_EQ(ReadPixel(28, 16), (RGBA8{0, 0, 0, 255}));
}

TEST_P(ReplacementRenderLoopGLES, RendererPropertiesThePassReadsGoIntoTheMaterialFirst)
{
    // A fixed-function pass colouring with _Tint: the property its state reads.
    Material& holder = m_Scene.NewMaterial("Shader \"Test/Tint\" { SubShader { Tags { \"RenderType\"=\"Opaque\" }"
                                           " Pass { Cull Off ZTest Always ZWrite Off Color [_Tint] } } }");
    TaggedQuadRenderer& tinted = AddObject("Opaque", -1, -0.5f);
    TaggedQuadRenderer& other = AddObject("Opaque", -0.5f, 0);
    tinted.CustomProperties().AddPropertyColor(InternName("_Tint"), ColorRGBAf(0, 0, 1, 1));
    // No pass of the replacement reads _Color: it is not written.
    other.CustomProperties().AddPropertyColor(InternName("_Color"), ColorRGBAf(1, 0, 1, 1));
    // Both renderers set _Tint to different colours, so a value carried over from the first object
    // to the second would show in the second strip.
    other.CustomProperties().AddPropertyColor(InternName("_Tint"), ColorRGBAf(1, 1, 0, 1));
    ClearTo(0, 0, 0, 1);
    RenderSceneShaderReplacement(m_Nodes, holder.GetShader(), "RenderType");
    EXPECT_EQ(ReadPixel(4, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(12, 16), (RGBA8{255, 255, 0, 255}));
    Material& otherMaterial = *other.GetMaterial(0);
    // The material keeps its green, not the magenta from the renderer's block, because no pass
    // read that property.
    EXPECT_EQ(otherMaterial.GetColor(InternName("_Color")), ColorRGBAf(0, 1, 0, 1));
}

TEST_P(ReplacementRenderLoopGLES, AnEmptySlotDrawsAsTheDefaultMaterialAndAMissingTagValueSkipsIt)
{
    // The default material's shader (the error shader) has no "RenderType".
    VisibleNode node = (AddObject("Opaque", -1, -0.5f), m_Nodes.back());
    RenderObjectDataReplacements entries(kMemTempAlloc);
    // The two calls pass no material and differ in whether a tag has to match. The first adds an
    // entry with sub-shader 0, the second adds nothing, hence one entry in all.
    AddReplacementObject(entries, nullptr, m_Replacement, true, -1, &node, 0, 0, 0, 1);
    AddReplacementObject(entries, nullptr, m_Replacement, false, 0, &node, 0, 0, 0, 1);
    // Fatal, because the next lines read the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].material, Material::GetDefault());
    EXPECT_EQ(entries[0].subShaderIndex, 0);
}

TEST_P(ReplacementRenderLoopGLES, RenderLoopObjectsDrawWithTheirRenderersSlotAndTheirOwnDistance)
{
    // By their nodes a is nearer; by the render-loop entries b is.
    TaggedQuadRenderer& a = AddObject("Opaque", -1, -0.5f, 0.0f);
    TaggedQuadRenderer& b = AddObject("Opaque", -0.5f, 0, 5.0f);
    TaggedQuadRenderer& untagged = AddObject("", 0, 0.5f);
    Material* untaggedMaterial = untagged.GetMaterial(0);
    const auto object = [&](size_t node, float distance) {
        RenderObjectData ro{};
        // The entry's own material is not the one drawn: the renderer's slot is.
        ro.material = untaggedMaterial;
        ro.sourceMaterialIndex = 0;
        ro.distance = distance;
        // This points into the fixture's node array, so no object may be added once entries have
        // been built.
        ro.visibleNode = &m_Nodes[node];
        return ro;
    };
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    objects.push_back(object(0, -10.0f));
    objects.push_back(object(1, -1.0f));
    // The untagged object has the greatest distance value, so it would be drawn ahead of the
    // others if it were not left out.
    objects.push_back(object(2, 0.0f));
    ClearTo(0, 0, 0, 1);
    // Starts the order afresh, so the first object drawn below gets 0.
    TaggedQuadRenderer::s_Draws = 0;
    RenderSceneShaderReplacement(objects, m_Replacement, "RenderType");
    EXPECT_TRUE(IsRed(4));
    EXPECT_TRUE(IsRed(12));
    EXPECT_EQ(ReadPixel(20, 16), (RGBA8{0, 0, 0, 255})) << "untagged: not drawn";
    // Distances are negative and the greater one is nearer: -1 for b comes before -10 for a, the
    // reverse of the order in which they were added.
    EXPECT_EQ(b.drawnAt, 0) << "nearer by its entry's distance: drawn first";
    EXPECT_EQ(a.drawnAt, 1);
    EXPECT_TRUE(untagged.rendered.empty());
}

// Runs every test of this fixture once per OpenGL ES version. The sorter test below needs no
// context and stays outside it.
INSTANTIATE_TEST_SUITE_P(GLES, ReplacementRenderLoopGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// Sorting layer, then order (both signed 16-bit), sub-shader, nearer first, higher priority first.
TEST(ROSorterReplacement, OrdersByLayerOrderSubShaderDistanceAndPriority)
{
    const auto entry = [](int16_t layer, int16_t order, int subShader, float distance, uint16_t priority) {
        // The layer goes in the low 16 bits and the order in the high 16. Casting through uint16_t
        // stops a negative layer from spreading into the order's bits: layer -1 with order 5 packs
        // to 0x0005FFFF.
        return RODataReplacement{distance, subShader, nullptr, nullptr, nullptr, 0,
                                 uint32_t(uint16_t(layer)) | (uint32_t(uint16_t(order)) << 16), priority};
    };
    // In the rows before the last, a key ranked below the one tested favours the second entry. A
    // negative layer must win although its order, sub-shader and distance are all worse.
    const struct
    {
        const char* what;
        RODataReplacement first, second;
    } cases[] = {
        {"negative layer first", entry(-1, 5, 3, -100, 0), entry(0, 0, 0, 0, 0)},
        {"negative order first", entry(0, -2, 3, -100, 0), entry(0, 1, 0, 0, 0)},
        {"lower sub-shader first", entry(0, 0, 0, -100, 0), entry(0, 0, 1, 0, 0)},
        {"nearer first", entry(0, 0, 0, -1, 0), entry(0, 0, 0, -5, 9)},
        {"higher priority first", entry(0, 0, 0, -1, 7), entry(0, 0, 0, -1, 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ROSorterReplacement()(c.first, c.second));
        // Checking the reverse as well shows a strict order, which sorting relies on. A comparison
        // that returned true both ways would pass the first check alone.
        EXPECT_FALSE(ROSorterReplacement()(c.second, c.first));
    }
}
} // namespace
