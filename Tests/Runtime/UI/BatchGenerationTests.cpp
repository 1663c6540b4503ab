// Batch generation and drawing: runs baked into meshes (transform, colour, tint, linear colours,
// bounds, whole-quad indices), the 65535-vertex limit, and what the overlay and camera paths draw or
// queue from the outputs.

#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Batching.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Runtime/UI/UITestSupport.h"

using UI::BatchOutput;
using UI::BatchOutputs;
using UI::UIInstruction;
using UI::UIVertex;

namespace
{
const char kOneAlwaysPass[] = "Shader \"T\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
                              "BindChannels { Bind \"vertex\", vertex Bind \"color\", color } } } }";

UIVertex Vertex(float x, float y, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
{
    UIVertex v = {};
    v.position = Vector3f(x, y, 0);
    v.normal = Vector3f(0, 0, -1);
    v.color = color;
    v.tangent = Vector4f(1, 0, 0, -1);
    return v;
}

// `quads` quads side by side starting at x, each 1 wide.
std::vector<UIVertex> Quads(int quads, float x = 0, float y = 0)
{
    std::vector<UIVertex> out;
    for (int q = 0; q < quads; ++q)
    {
        const float left = x + float(q);
        out.push_back(Vertex(left, y));
        out.push_back(Vertex(left, y + 1));
        out.push_back(Vertex(left + 1, y + 1));
        out.push_back(Vertex(left + 1, y));
    }
    return out;
}

UIInstruction Record(int material, const std::vector<UIVertex>& vertices, Rectf rect = Rectf(0, 0, 1, 1))
{
    UIInstruction record;
    record.material = material;
    record.vertices = vertices.data();
    record.vertexCount = int(vertices.size());
    record.canvasRect = rect;
    return record;
}

std::vector<uint16_t> Indices(const Mesh& mesh)
{
    const dynamic_array<uint8_t>& bytes = mesh.GetIndexBuffer();
    const uint16_t* first = reinterpret_cast<const uint16_t*>(bytes.data());
    return std::vector<uint16_t>(first, first + bytes.size() / 2);
}

const UIVertex* Baked(const Mesh& mesh)
{
    return reinterpret_cast<const UIVertex*>(mesh.GetVertexData().GetDataPtr());
}

size_t SubMeshes(const BatchOutputs& outputs)
{
    size_t count = 0;
    for (const auto& entry : outputs)
        count += entry.second.materials.size();
    return count;
}

int LinearSource()
{
    return kLinearColorSpace;
}

class BatchGenerationTest : public UITest
{
protected:
    void TearDown() override
    {
        UI::DestroyBatchOutput(m_Outputs);
        SetValidatedColorSpaceSource(nullptr);
        UITest::TearDown();
    }

    BatchOutputs m_Outputs;
};
} // namespace

// The canvas tint's alpha byte and a record's inherited alpha: a NaN gives a transparent byte, an
// infinity the nearest end.
TEST_F(BatchGenerationTest, AlphasOutsideZeroToOneBakeAsTheirNearestByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float canvasAlpha, inheritedAlpha;
        uint8_t baked;
    } cases[] = {{0.5F, 1.0F, 128}, {nan, 1.0F, 0}, {inf, 1.0F, 255}, {-inf, 1.0F, 0}, {1.0F, nan, 0}, {1.0F, inf, 255}, {1.0F, -inf, 0}};
    const std::vector<UIVertex> quad = Quads(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.canvasAlpha << " " << c.inheritedAlpha);
        UIInstruction record = Record(7, quad, Rectf(0, 0, 1, 1));
        record.inheritedAlpha = c.inheritedAlpha;
        UI::CreateBatchOutput(&record, 1, c.canvasAlpha, m_Outputs);
        ASSERT_EQ(m_Outputs.size(), 1u);
        EXPECT_EQ(Baked(*m_Outputs[0].mesh)[0].color, ColorRGBA32(255, 255, 255, c.baked));
    }
}

// Two records of one run and one of another: positions moved by the record transform, normals by its
// rotation only, colours times renderer colour, inherited alpha and canvas tint; one contiguous index
// run of whole quads; per-run and mesh bounds; materials per sub-mesh.
TEST_F(BatchGenerationTest, RunsAreBakedIntoOneMesh)
{
    const std::vector<UIVertex> a = Quads(1), b = Quads(2, 5), c = Quads(1, 0, 3);
    UIInstruction first = Record(7, a, Rectf(0, 0, 1, 1));
    first.transform.SetTRS(Vector3f(10, 20, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    first.color[1] = 0.5F;
    first.color[3] = 0.5F;
    first.inheritedAlpha = 0.5F;
    UIInstruction second = Record(7, b, Rectf(5, 0, 2, 1));
    UIInstruction third = Record(9, c, Rectf(0, 3, 1, 1));
    const UIInstruction records[] = {first, second, third};

    UI::CreateBatchOutput(records, 3, 0.5F, m_Outputs);
    ASSERT_EQ(m_Outputs.size(), 1u);
    const BatchOutput& output = m_Outputs[0];
    EXPECT_EQ(output.materials.size(), 2u);
    EXPECT_EQ(output.materials[0], 7);
    EXPECT_EQ(output.materials[1], 9);
    EXPECT_EQ(output.isCanvasPlaceholder[0], false);
    EXPECT_EQ(output.propertyBlocks[0], nullptr);
    const Mesh& mesh = *output.mesh;
    EXPECT_EQ(std::string(mesh.GetName()), "BatchedMesh");
    EXPECT_EQ(mesh.GetHideFlags(), 13);
    EXPECT_EQ(mesh.GetVertexCount(), 16);
    EXPECT_EQ(mesh.GetAvailableChannels(), uint32_t(kShaderChannelsAll));
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).stride, sizeof(UIVertex));

    const UIVertex* baked = Baked(mesh);
    EXPECT_EQ(baked[2].position, Vector3f(12, 22, 0));
    EXPECT_EQ(baked[0].normal, Vector3f(0, 0, -1)) << "the normal matrix drops the scale";
    EXPECT_EQ(baked[0].tangent, Vector4f(1, 0, 0, -1));
    // tint alpha 128 / 255; green 0.5; alpha 128/255 * 0.5 * 0.5 -> 32.
    EXPECT_EQ(baked[0].color, ColorRGBA32(255, 128, 255, 32));
    EXPECT_EQ(baked[4].color, ColorRGBA32(255, 255, 255, 128));

    EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8, 12, 13, 14, 14, 15, 12}));
    ASSERT_EQ(mesh.GetSubMeshCount(), 2);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 18u);
    EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 12u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 4u);
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetMin(), Vector3f(5, 0, 0));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetMax(), Vector3f(12, 22, 0));
    EXPECT_EQ(mesh.GetSubMesh(1).localAABB.GetMax(), Vector3f(1, 4, 0));
    EXPECT_EQ(mesh.GetBounds().GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.GetBounds().GetMax(), Vector3f(12, 22, 0));

    // A regeneration replaces the mesh; keys no longer used keep no sub-mesh.
    m_Outputs[3];
    UI::CreateBatchOutput(records, 0, 1.0F, m_Outputs);
    EXPECT_EQ(SubMeshes(m_Outputs), 0u);
    EXPECT_EQ(m_Outputs[3].mesh, nullptr);
}

// A record's colour converts to linear space before it multiplies, vertex colours per vertex; alpha
// never converts.
TEST_F(BatchGenerationTest, LinearColourSpaceConvertsColours)
{
    SetValidatedColorSpaceSource(&LinearSource);
    const struct
    {
        uint8_t vertexGrey;
        float rendererGrey;
        uint8_t written;
    } cases[] = {{128, 1.0F, 55}, {255, 0.5F, 55}, {10, 1.0F, 1}, {255, 1.0F, 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.vertexGrey));
        std::vector<UIVertex> quad = Quads(1);
        for (UIVertex& v : quad)
            v.color = ColorRGBA32(c.vertexGrey, c.vertexGrey, c.vertexGrey, 128);
        UIInstruction record = Record(1, quad);
        record.color[0] = record.color[1] = record.color[2] = c.rendererGrey;
        UI::CreateBatchOutput(&record, 1, 1.0F, m_Outputs);
        EXPECT_EQ(Baked(*m_Outputs[0].mesh)[0].color, ColorRGBA32(c.written, c.written, c.written, 128));
    }
}

// 65535 vertices at most per mesh: a single run above it is refused with the error and keeps its
// material without geometry (and draws nothing); two runs of 40,000 go to two meshes.
TEST_F(BatchGenerationTest, MeshesStayBelow65536Vertices)
{
    const std::vector<UIVertex> many = Quads(20000);
    {
        LogCapture log;
        const UIInstruction record = Record(1, many, Rectf(0, 0, 20000, 1));
        UI::CreateBatchOutput(&record, 1, 1.0F, m_Outputs);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Canvas element contains more than 65535 vertices. This is not supported"});
        ASSERT_EQ(m_Outputs.size(), 2u);
        EXPECT_EQ(m_Outputs[0].materials.size(), 0u);
        ASSERT_EQ(m_Outputs[1].materials.size(), 1u);
        EXPECT_EQ(m_Outputs[1].mesh->GetVertexCount(), 0);
    }
    const std::vector<UIVertex> half(many.begin(), many.begin() + 40000);
    const UIInstruction records[] = {Record(1, half, Rectf(0, 0, 1, 1)), Record(2, half, Rectf(5, 0, 1, 1))};
    UI::CreateBatchOutput(records, 2, 1.0F, m_Outputs);
    ASSERT_EQ(m_Outputs.size(), 2u);
    for (const auto& entry : m_Outputs)
    {
        ASSERT_EQ(entry.second.materials.size(), 1u);
        EXPECT_EQ(entry.second.mesh->GetVertexCount(), 40000);
        EXPECT_EQ(entry.second.mesh->GetSubMesh(0).indexCount, 60000u);
    }

    // Fewer vertices again: the first mesh is refilled, the unused key keeps no mesh.
    const std::vector<UIVertex> one = Quads(1);
    const UIInstruction small = Record(1, one);
    UI::CreateBatchOutput(&small, 1, 1.0F, m_Outputs);
    EXPECT_EQ(m_Outputs[0].mesh->GetVertexCount(), 4);
    EXPECT_EQ(m_Outputs[0].mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(m_Outputs[1].mesh, nullptr);
    EXPECT_EQ(m_Outputs[1].materials.size(), 0u);
}

// Vertices that make no whole quad are baked but not indexed; the indices never pass the room
// reserved for the run (under ASan too).
TEST_F(BatchGenerationTest, TrailingVerticesMakeNoQuad)
{
    std::vector<UIVertex> six = Quads(2);
    six.resize(6);
    std::vector<UIVertex> two = Quads(1, 5);
    two.resize(2);
    const UIInstruction records[] = {Record(1, six, Rectf(0, 0, 2, 1)), Record(1, two, Rectf(5, 0, 1, 1))};
    UI::CreateBatchOutput(records, 2, 1.0F, m_Outputs);
    const Mesh& mesh = *m_Outputs[0].mesh;
    EXPECT_EQ(mesh.GetVertexCount(), 8);
    EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 6u);
}

// A texture gives its sub-mesh a block binding it as "_MainTex"; a placeholder has no material.
TEST_F(BatchGenerationTest, TexturesBecomeMainTexBlocksAndPlaceholdersNoMaterial)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const std::vector<UIVertex> quad = Quads(1);
    UIInstruction image = Record(4, quad);
    image.texture = texture.GetInstanceID();
    UIInstruction placeholder;
    placeholder.isCanvas = true;
    placeholder.canvasRect = Rectf(0, 0, 1, 1);
    const UIInstruction records[] = {image, placeholder};
    UI::CreateBatchOutput(records, 2, 1.0F, m_Outputs);
    const BatchOutput& output = m_Outputs[0];
    ASSERT_EQ(output.materials.size(), 2u);
    EXPECT_EQ(output.materials[1], 0);
    EXPECT_TRUE(output.isCanvasPlaceholder[1]);
    ASSERT_NE(output.propertyBlocks[0], nullptr);
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    ASSERT_EQ(output.propertyBlocks[0]->GetProperties().size(), 1u);
    EXPECT_EQ(output.propertyBlocks[0]->GetProperties()[0].name.index, mainTex.index);
    EXPECT_EQ(output.propertyBlocks[1], nullptr);
    DestroyObjectHighLevel(&texture);
}

namespace
{
class CanvasDrawingTest : public UITest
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
    Quarn::Material& NewMaterial()
    {
        Shader& shader = *CreateObjectFromCode<Shader>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(shader.SetScript(kOneAlwaysPass));
        return *Quarn::Material::CreateMaterial(shader, 0);
    }
    // An element below `parent` drawing `quads` quads at (x, y) with the material.
    UI::CanvasRenderer& Element(Transform& parent, Quarn::Material* material, float x, float y, int quads = 1)
    {
        UI::RectTransform& rect = NewRect("element", parent);
        UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(rect, ClassID_CanvasRenderer);
        const std::vector<UIVertex> vertices = Quads(quads, x, y);
        renderer.SetVertices(vertices.data(), int(vertices.size()));
        renderer.SetMaterial(material, nullptr);
        return renderer;
    }
    int DrawCalls() const
    {
        int calls = 0;
        for (const std::string& call : m_Device.Calls())
            calls += call.rfind("VBO::DrawVBO", 0) == 0;
        return calls;
    }
};
} // namespace

// Draw calls of an overlay canvas: merged runs where nothing overlaps, hierarchy order where it does;
// records without material or vertices draw nothing; alpha 0 draws nothing.
TEST_F(CanvasDrawingTest, OverlayDrawCallsFollowTheBatches)
{
    Quarn::Material& atlas = NewMaterial();
    Quarn::Material& font = NewMaterial();
    const struct
    {
        const char* name;
        float textX; // the text's position: apart from the images or over them
        float alpha;
        int calls;
    } cases[] = {{"apart", 100, 1, 2}, {"overlapping", 0, 1, 3}, {"alpha 0", 100, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::RectTransform& root = NewRect("Root");
        UI::Canvas& canvas = AddCanvas(root);
        Element(root, &atlas, 0, 0);
        Element(root, &font, c.textX, 0, 3);
        Element(root, &atlas, 0.5F, 0);
        Element(root, nullptr, 0, 0);
        UI::CanvasRenderer& empty = Element(root, &font, 0, 0);
        empty.SetVertices(nullptr, 0);
        UI::CanvasGroup& group = Add<UI::CanvasGroup>(root, ClassID_CanvasGroup);
        group.SetAlpha(c.alpha);
        m_Device.ClearCalls();
        canvas.RenderOverlays();
        EXPECT_EQ(DrawCalls(), c.calls);
        DestroyObjectHighLevel(&root.GetGameObject());
    }
}

// A nested canvas draws at its placeholder's place, also when its parent's alpha is 0 and the nested
// canvas ignores its parent groups; an output refused for its size draws nothing.
TEST_F(CanvasDrawingTest, NestedCanvasesAndRefusedOutputs)
{
    Quarn::Material& material = NewMaterial();
    UI::RectTransform& root = NewRect("Root");
    UI::Canvas& canvas = AddCanvas(root);
    Element(root, &material, 0, 0);
    UI::RectTransform& innerRect = NewRect("inner", root);
    AddCanvas(innerRect);
    Element(innerRect, &material, 0, 0, 2);
    UI::CanvasGroup& own = Add<UI::CanvasGroup>(innerRect, ClassID_CanvasGroup);
    own.SetIgnoreParentGroups(true);
    m_Device.ClearCalls();
    canvas.RenderOverlays();
    EXPECT_EQ(DrawCalls(), 2);

    UI::CanvasGroup& group = Add<UI::CanvasGroup>(root, ClassID_CanvasGroup);
    group.SetAlpha(0);
    m_Device.ClearCalls();
    canvas.RenderOverlays();
    EXPECT_EQ(DrawCalls(), 1);

    // A run too large for one mesh is refused; the rest still draws.
    group.SetAlpha(1);
    Element(root, &material, 0, 0, 20000);
    LogCapture log;
    m_Device.ClearCalls();
    canvas.RenderOverlays();
    EXPECT_TRUE(log.HasEntry("Canvas element contains more than 65535 vertices. This is not supported", kError));
    EXPECT_EQ(DrawCalls(), 2);
}

// An output refused for its size keeps one material per run but its mesh lacks their sub-meshes:
// neither path draws or queues a sub-mesh the mesh does not have.
TEST_F(CanvasDrawingTest, RefusedOutputsDrawNoMissingSubMesh)
{
    Quarn::Material& material = NewMaterial();
    Camera& camera = NewCamera("Camera");
    UI::RectTransform& root = NewRect("Root");
    UI::Canvas& canvas = AddCanvas(root);
    const std::vector<UIVertex> vertices = Quads(10000);
    const UIInstruction record = Record(material.GetInstanceID(), vertices);
    const UI::BatchInstructions runs[] = {{40000, &record, 1, true}, {40000, &record, 1, true}};
    BatchOutputs outputs;
    UI::AllocateMesh(outputs[0]);
    LogCapture log;
    UI::GenerateInternalBatch(runs, outputs[0], 2, 1.0F);
    ASSERT_EQ(outputs[0].materials.size(), 2u);
    m_Device.ClearCalls();
    canvas.DrawRawMesh(outputs[0], 1);
    EXPECT_EQ(DrawCalls(), 0);
    canvas.DrawIntermediateRenderer(outputs[0], Matrix4x4f::identity, 1, 0, &camera, 1);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetRendererCount(), 0u);
    UI::DestroyBatchOutput(outputs);
}

// Camera and world canvases queue one intermediate renderer per sub-mesh, numbered in emission
// order, with the sorting key of the nearest sorting canvas and a copy of the "_MainTex" block.
TEST_F(CanvasDrawingTest, WorldCanvasesQueueIntermediateRenderers)
{
    Quarn::Material& material = NewMaterial();
    Quarn::Material& other = NewMaterial();
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Camera& camera = NewCamera("Camera");
    UI::RectTransform& root = NewRect("Root");
    UI::Canvas& canvas = AddCanvas(root, UI::kWorldSpace);
    canvas.SetSortingOrder(-2);
    Element(root, &material, 0, 0).SetMaterial(&material, &texture);
    Element(root, &other, 0, 0);
    uint16_t counter = 0;
    canvas.EmitWorldGeometry(&camera, counter, false);
    EXPECT_EQ(counter, 2);
    const IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.GetRendererCount(), 2u);
    const RendererSortInputs* inputs = list.GetSortInputs();
    EXPECT_EQ(uint32_t(inputs[0].sortingKey), 0xFFFE0000u);
    EXPECT_EQ(inputs[0].distanceSortPriority, 1);
    EXPECT_EQ(inputs[1].distanceSortPriority, 2);
    EXPECT_EQ(inputs[1].subsetIndex, 1);
    const BaseRenderer* first = list.GetSceneNodes()[0].renderer;
    ASSERT_NE(first->GetCustomProperties(), nullptr);
    EXPECT_NE(first->GetCustomPropertiesHash(), 0u);
    EXPECT_EQ(list.GetSceneNodes()[1].renderer->GetCustomProperties(), nullptr);

    // A regeneration refills the mesh in place: what was queued with it forgets it.
    canvas.SetBatchDirty();
    canvas.UpdateBatch();
    for (size_t i = 0; i < list.GetRendererCount(); ++i)
        EXPECT_EQ(static_cast<const MeshIntermediateRenderer*>(list.GetSceneNodes()[i].renderer)->GetMesh(), nullptr);
    camera.GetIntermediateRenderers().Clear(0);
    DestroyObjectHighLevel(&texture);
}
