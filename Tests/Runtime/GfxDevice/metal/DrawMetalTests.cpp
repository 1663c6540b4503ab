/*
 * Issues draws through the Metal device and reads back what reached the recording encoder: calls
 * kept as text, the bound pipeline with its descriptor, the buffers and the constant bytes. The
 * usual path is UsePrograms, then state setters, then DrawVBO, which turns the state into cached
 * pipeline and depth-stencil objects and sends what changed. Calls filters the recorded text by
 * kind, and a mark limits it to calls made after that point in the same encoder. Many tests close
 * with EndFrame and expect no errors, which catches invalid encoding that no other check covers.
 */
#include <cstring>
#include <string>
#include <vector>

#include "External/lumaform/Library/Program.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDrawFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds translation times uniform scale in column-major order: the scale sits on the diagonal,
// and elements 12 to 14 hold x, y and z unscaled. Translation(1, 2, 3, 2) therefore maps the
// origin to (1, 2, 3) and (1, 0, 0) to (3, 2, 3).
Matrix4x4f Translation(float x, float y, float z, float scale = 1.0f)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[0] = m.m_Data[5] = m.m_Data[10] = scale;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

// Bit-equal, or equal as numbers (an inverse may give either sign of zero).
void ExpectMatrix(const float* actual, const Matrix4x4f& expected, bool bits = false)
{
    // The byte comparison covers all 16 floats and fails on a zero of the other sign. The loop
    // runs in both modes, so a numeric mismatch is also reported by element.
    if (bits)
    {
        EXPECT_EQ(std::memcmp(actual, expected.GetPtr(), 64), 0);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual[i], expected.GetPtr()[i]) << "element " << i;
}
} // namespace

TEST_F(MetalDrawTest, ACubeDrawsOnceWithTheProgramsFunctionsStreamsAndBuiltInMatrices)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    const Matrix4x4f view = Translation(0, 0, -5);
    m_Device->SetViewMatrix(view.GetPtr());
    // Scale 2 undone by the inverse scale: the normal matrices see a pure translation.
    const Matrix4x4f world = Translation(1, 2, 3, 2.0f);
    m_Device->SetWorldMatrix(world.GetPtr());
    m_Device->SetInverseScale(0.5f);
    m_Device->SetNormalizationBackface(kNormalizationScale, false);
    UsePrograms();
    VBO* cube = NewCube();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);

    MTLRenderCommandEncoder* encoder = Encoder();
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->draws, 1);
    EXPECT_EQ(Calls("drawIndexed"), std::vector<std::string>{"drawIndexed 3 36"});
    const MTLRenderPipelineState* pipeline = encoder->pipeline;
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->descriptor.vertexFunction->name, "xlatMtlMain");
    EXPECT_EQ(pipeline->descriptor.fragmentFunction->name, "xlatMtlMain");
    EXPECT_EQ(pipeline->vertex.attributes[0].format, MTLVertexFormatFloat3);
    // Buffer 0 carries the constants in both stages, so mesh stream 0 goes to index 1. The
    // attribute, the layout and the binding all have to agree on that number.
    EXPECT_EQ(pipeline->vertex.attributes[0].bufferIndex, 1u);
    EXPECT_EQ(pipeline->vertex.layouts[1].stride, 24u);
    EXPECT_EQ(encoder->vertexBuffers[1], static_cast<MetalVBO*>(cube)->GetVertexBuffer(0));
    EXPECT_EQ(encoder->vertexBuffers[0], m_Device->GetConstantBuffers().GetCurrentBuffer());
    EXPECT_EQ(encoder->fragmentBuffers[0], m_Device->GetConstantBuffers().GetCurrentBuffer());

    Matrix4x4f modelView, mvp;
    MultiplyMatrices4x4(&view, &world, &modelView);
    // The product starts from the projection the device reports, which may differ from the one
    // passed in, since Metal's clip depth runs from 0 to 1. The bitwise check also fixes the
    // grouping as projection * (view * world); another grouping may round differently.
    MultiplyMatrices4x4(reinterpret_cast<const Matrix4x4f*>(m_Device->GetDeviceProjectionMatrix()), &modelView, &mvp);
    ExpectMatrix(VertexConstants(0), mvp, true);
    // world is T(1, 2, 3) * S(2). With the inverse scale of 0.5 taking the 2 out, its inverse is
    // T(-1, -2, -3); inverting world as it stands would give 0.5 on the diagonal and a translation
    // of (-0.5, -1, -1.5).
    ExpectMatrix(VertexConstants(64), Translation(-1, -2, -3));
    ExpectMatrix(VertexConstants(128), Translation(0, 0, 0));

    // Without the scale mode the normal matrix keeps the scale.
    m_Device->SetNormalizationBackface(kNormalizationDisabled, false);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    ExpectMatrix(VertexConstants(128), Translation(0, 0, 0, 2.0f));

    MTLCommandBuffer* buffer = EndFrame();
    EXPECT_EQ(buffer->errors, std::vector<std::string>());
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 2);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris, 24);
}

TEST_F(MetalDrawTest, PipelinesAreSharedByEqualDrawsAndOpaqueBlendingIsNotEnabled)
{
    UsePrograms();
    VBO* cube = NewCube();
    GfxBlendState blend;
    const DeviceBlendState* opaque = m_Device->CreateBlendState(blend);
    // The description is edited after opaque was created from it, and the first pipeline is still
    // expected to have mask 15. A state must not follow later changes to the struct it came from.
    blend.renderTargetWriteMask = 7;
    const DeviceBlendState* masked = m_Device->CreateBlendState(blend);

    m_Device->SetBlendState(opaque, 0.0f);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    EXPECT_EQ(m_Device->GetPipelineCache().pipelines.size(), 1u);
    EXPECT_EQ(Calls("pipeline").size(), 1u);
    const MTLRenderPipelineState* first = Encoder()->pipeline;
    EXPECT_FALSE(first->descriptor.colorAttachments[0].blendingEnabled);
    EXPECT_EQ(first->descriptor.colorAttachments[0].writeMask, 15u);

    m_Device->SetBlendState(masked, 0.0f);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    EXPECT_EQ(m_Device->GetPipelineCache().pipelines.size(), 2u);
    const MTLRenderPipelineState* second = Encoder()->pipeline;
    // A partial write mask alone turns blending on, here with factors one (1) and zero (0), which
    // leave the source colour as it is. A full mask with the same factors counts as opaque. The
    // mask is part of the pipeline descriptor, so the two states need separate pipelines.
    EXPECT_TRUE(second->descriptor.colorAttachments[0].blendingEnabled);
    EXPECT_EQ(second->descriptor.colorAttachments[0].writeMask, 7u);
    EXPECT_EQ(second->descriptor.colorAttachments[0].sourceRGBBlendFactor, 1u);
    EXPECT_EQ(second->descriptor.colorAttachments[0].destinationRGBBlendFactor, 0u);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, DepthStencilAndRasterStateAreSentOnlyWhenTheyChange)
{
    UsePrograms();
    VBO* cube = NewCube();
    GfxDepthState depth;
    const DeviceDepthState* less = m_Device->CreateDepthState(depth);
    GfxStencilState stencil;
    const DeviceStencilState* always = m_Device->CreateStencilState(stencil);
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    const DeviceRasterState* noCull = m_Device->CreateRasterState(raster);
    raster.cullMode = kCullBack;
    raster.depthBias = 2;
    const DeviceRasterState* back = m_Device->CreateRasterState(raster);

    m_Device->SetDepthState(less);
    m_Device->SetStencilState(always, 1);
    m_Device->SetRasterState(noCull);
    m_Device->SetUserBackfaceMode(true);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    EXPECT_EQ(Calls("depthStencil"), std::vector<std::string>{"depthStencil DepthState_#0"});
    EXPECT_EQ(Calls("stencilReference"), std::vector<std::string>{"stencilReference 1"});
    // Culling off: clockwise whatever the flags say.
    EXPECT_EQ(Calls("winding"), std::vector<std::string>{"winding 0"});
    EXPECT_EQ(Calls("cullMode"), std::vector<std::string>{"cullMode 0"});

    size_t mark = Encoder()->calls.size();
    m_Device->SetDepthState(less);
    m_Device->SetStencilState(always, 1);
    m_Device->SetRasterState(noCull);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    // Setting equal states again must send nothing. The three counts are added up, so one stray
    // call of any of these kinds fails the check.
    EXPECT_EQ(Calls("depthStencil", mark).size() + Calls("stencilReference", mark).size() + Calls("cullMode", mark).size(),
              0u);

    mark = Encoder()->calls.size();
    m_Device->SetStencilState(always, 2);
    m_Device->SetRasterState(back);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    EXPECT_EQ(Calls("depthStencil", mark), std::vector<std::string>{"depthStencil DepthState_#0"});
    // Reference 2 goes out with the same DepthState_#0 that reference 1 used, and the cache still
    // holds one entry below: the reference is sent separately and is not part of the cached
    // object.
    EXPECT_EQ(Calls("stencilReference", mark), std::vector<std::string>{"stencilReference 2"});
    // Back culling with the user flip and no projection flip: (false == true) == false.
    EXPECT_EQ(Calls("winding", mark), std::vector<std::string>{"winding 1"});
    EXPECT_EQ(Calls("depthBias", mark), std::vector<std::string>{"depthBias 2 0 0"});
    EXPECT_EQ(m_Device->GetPipelineCache().depthStencils.size(), 1u);

    // A new target is a new pass: everything is sent again.
    RenderSurfaceMetal* target = NewColorTarget(64, 32, 0, 1, 0);
    Bind(target, &m_DrawableDepth);
    UsePrograms();
    m_Device->SetDepthState(less);
    m_Device->SetStencilState(always, 2);
    m_Device->SetRasterState(back);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    // A Metal encoder starts with default state and no bindings, so what the previous one received
    // does not count. A device that still compared against the old pass would send nothing here
    // and draw with defaults.
    for (const char* kind : {"pipeline", "depthStencil", "cullMode", "vertexBuffer 1"})
        EXPECT_EQ(Calls(kind).size(), 1u) << kind;
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, OnOlderSystemsAFlippedProjectionSwapsTheStencilFaces)
{
    MetalShellHooks hooks = GetMetalShellHooks();
    // Static, so that the lambda can read it without a capture and each case can change the answer
    // after the hooks are installed.
    static bool s_New;
    hooks.ios81OrNewer = [] { return s_New; };
    SetMetalShellHooks(&hooks);
    GfxStencilState description;
    description.stencilEnable = true;
    description.stencilFuncFront = kFuncEqual;
    description.stencilFuncBack = kFuncNotEqual;
    const DeviceStencilState* stencil = m_Device->CreateStencilState(description);
    const DeviceDepthState* depth = m_Device->CreateDepthState(GfxDepthState());
    struct Case
    {
        bool newSystem, flip, swapped;
    };
    // The first and third cases build the same key, with flip set, and differ only in what the
    // hook answers. Without the Clear that ends each round, the third would get back the first
    // one's unswapped state. Equal is 2 and not equal is 5 in Metal, so swapped faces read 5 in
    // front and 2 behind.
    for (const Case& c : {Case{true, true, false}, Case{false, false, false}, Case{false, true, true}})
    {
        s_New = c.newSystem;
        DepthStencilKeyMetal key;
        // Zeroes the padding and any field the test does not set, so keys with the same contents
        // match byte for byte.
        std::memset(&key, 0, sizeof(key));
        key.depth = depth;
        key.stencil = stencil;
        key.flip = c.flip ? 1 : 0;
        const MTLDepthStencilState* state = m_Device->GetDepthStencil(key);
        const uint32_t front = state->descriptor.frontFaceStencil.stencilCompareFunction;
        EXPECT_EQ(front, c.swapped ? 5u : 2u) << c.newSystem << c.flip;
        EXPECT_EQ(state->descriptor.backFaceStencil.stencilCompareFunction, c.swapped ? 2u : 5u);
        // The cache keeps what each system made.
        const_cast<PipelineCacheMetal&>(m_Device->GetPipelineCache()).Clear();
    }
}

TEST_F(MetalDrawTest, DepthAndStencilCompareFunctionsTakeMetalsValues)
{
    // Metal counts from never (0) to always (7); a disabled test compares always.
    const struct
    {
        int engine;
        uint32_t metal;
        const char* name;
    } functions[] = {
        {kFuncDisabled, 7, "disabled"}, {kFuncNever, 0, "never"},        {kFuncLess, 1, "less"},
        {kFuncEqual, 2, "equal"},       {kFuncLEqual, 3, "less or equal"}, {kFuncGreater, 4, "greater"},
        {kFuncNotEqual, 5, "not equal"}, {kFuncGEqual, 6, "greater or equal"}, {kFuncAlways, 7, "always"},
    };
    const int count = int(sizeof(functions) / sizeof(functions[0]));
    for (int i = 0; i < count; ++i)
    {
        // The back face takes the functions in the other order, so that each face is read on its own.
        const auto& front = functions[i];
        // With nine entries, i = 0 pairs disabled in front with always behind and i = 8 does the
        // reverse, so each face meets each function once. At i = 4 both faces take less or equal,
        // the one round where swapped faces would not show.
        const auto& back = functions[count - 1 - i];
        SCOPED_TRACE(std::string(front.name) + " / back " + back.name);
        GfxDepthState depth;
        depth.depthFunc = front.engine;
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = front.engine;
        stencil.stencilFuncBack = back.engine;
        DepthStencilKeyMetal key;
        std::memset(&key, 0, sizeof(key));
        key.depth = m_Device->CreateDepthState(depth);
        key.stencil = m_Device->CreateStencilState(stencil);
        const MTLDepthStencilState* state = m_Device->GetDepthStencil(key);
        ASSERT_NE(state, nullptr);
        // A disabled depth function still produces a comparison, 7 for always, whereas a disabled
        // stencil function leaves its face without a descriptor, and then there is no compare
        // value to check.
        EXPECT_EQ(state->descriptor.depthCompareFunction, front.metal);
        // A face whose function is disabled has no stencil test at all.
        EXPECT_EQ(state->descriptor.hasFrontFaceStencil, front.engine != kFuncDisabled);
        EXPECT_EQ(state->descriptor.hasBackFaceStencil, back.engine != kFuncDisabled);
        if (front.engine != kFuncDisabled)
        {
            EXPECT_EQ(state->descriptor.frontFaceStencil.stencilCompareFunction, front.metal);
        }
        if (back.engine != kFuncDisabled)
        {
            EXPECT_EQ(state->descriptor.backFaceStencil.stencilCompareFunction, back.metal);
        }
    }
}

TEST_F(MetalDrawTest, StencilOperationsKeepTheirNumbersOnEachFaceAndSlot)
{
    // Keep, zero, replace, increment saturated, decrement saturated, invert, increment wrapped and
    // decrement wrapped are 0-7 in both.
    const int count = 8;
    for (int op = 0; op < count; ++op)
    {
        SCOPED_TRACE("operation " + std::to_string(op));
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
        // Each slot of each face takes another operation, so a swapped slot shows.
        stencil.stencilFailOpFront = op;
        stencil.stencilZFailOpFront = (op + 1) % count;
        stencil.stencilPassOpFront = (op + 2) % count;
        stencil.stencilFailOpBack = (op + 3) % count;
        stencil.stencilZFailOpBack = (op + 4) % count;
        // Six consecutive values modulo 8 are distinct: op = 6 gives 6, 7, 0 in front and 1, 2, 3
        // behind. Over the eight rounds each slot also sees each operation once.
        stencil.stencilPassOpBack = (op + 5) % count;
        DepthStencilKeyMetal key;
        std::memset(&key, 0, sizeof(key));
        key.depth = m_Device->CreateDepthState(GfxDepthState());
        key.stencil = m_Device->CreateStencilState(stencil);
        const MTLDepthStencilState* state = m_Device->GetDepthStencil(key);
        ASSERT_NE(state, nullptr);
        const MTLStencilDescriptor& front = state->descriptor.frontFaceStencil;
        const MTLStencilDescriptor& back = state->descriptor.backFaceStencil;
        EXPECT_EQ(front.stencilFailureOperation, uint32_t(op));
        EXPECT_EQ(front.depthFailureOperation, uint32_t((op + 1) % count));
        EXPECT_EQ(front.depthStencilPassOperation, uint32_t((op + 2) % count));
        EXPECT_EQ(back.stencilFailureOperation, uint32_t((op + 3) % count));
        EXPECT_EQ(back.depthFailureOperation, uint32_t((op + 4) % count));
        EXPECT_EQ(back.depthStencilPassOperation, uint32_t((op + 5) % count));
    }
}

TEST_F(MetalDrawTest, BlendFactorsOperationsCullModesAndTopologiesTakeMetalsValues)
{
    UsePrograms();
    VBO* cube = NewCube();
    // Metal orders its factors zero, one, source colour, 1 - source colour, source alpha,
    // 1 - source alpha, destination colour, 1 - destination colour, destination alpha,
    // 1 - destination alpha, saturated source alpha.
    const struct
    {
        int engine;
        uint32_t metal;
    } factors[] = {
        {kBlendZero, 0},         {kBlendOne, 1},          {kBlendDstColor, 6},         {kBlendSrcColor, 2},
        {kBlendOneMinusDstColor, 7}, {kBlendSrcAlpha, 4}, {kBlendOneMinusSrcColor, 3}, {kBlendDstAlpha, 8},
        {kBlendOneMinusDstAlpha, 9}, {kBlendSrcAlphaSaturate, 10}, {kBlendOneMinusSrcAlpha, 5},
    };
    const int count = int(sizeof(factors) / sizeof(factors[0]));
    for (int i = 0; i < count; ++i)
    {
        // Each factor in every slot, next to another one, so no pair is the opaque one.
        const auto& a = factors[i];
        // a and b mirror each other in the table and change places between colour and alpha, so
        // mixing up source with destination or colour with alpha shows. At i = 5 source alpha
        // meets itself; that is still not one and zero, so blending stays on.
        const auto& b = factors[count - 1 - i];
        SCOPED_TRACE("factor " + std::to_string(a.engine));
        GfxBlendState blend;
        blend.srcBlend = a.engine;
        blend.dstBlend = b.engine;
        blend.srcBlendAlpha = b.engine;
        blend.dstBlendAlpha = a.engine;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
        cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
        const MTLRenderPipelineColorAttachmentDescriptor& c = Encoder()->pipeline->descriptor.colorAttachments[0];
        ASSERT_TRUE(c.blendingEnabled);
        EXPECT_EQ(c.sourceRGBBlendFactor, a.metal);
        EXPECT_EQ(c.destinationRGBBlendFactor, b.metal);
        EXPECT_EQ(c.sourceAlphaBlendFactor, b.metal);
        EXPECT_EQ(c.destinationAlphaBlendFactor, a.metal);
    }

    // Add, subtract, reverse subtract, min and max keep their numbers; the logical operations,
    // which Metal lacks, add.
    const struct
    {
        int engine;
        uint32_t metal;
    } operations[] = {{kBlendOpAdd, 0}, {kBlendOpSub, 1}, {kBlendOpRevSub, 2}, {kBlendOpMin, 3}, {kBlendOpMax, 4},
                      {5, 0},           {20, 0}};
    for (const auto& op : operations)
    {
        SCOPED_TRACE("operation " + std::to_string(op.engine));
        GfxBlendState blend;
        blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
        blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        blend.blendOp = op.engine;
        // Alpha takes max when colour takes add, and add otherwise, so one operation used for both
        // would be noticed in the first five entries. 5 and 20 fall back to 0, the same number as
        // add.
        blend.blendOpAlpha = op.engine == kBlendOpAdd ? kBlendOpMax : kBlendOpAdd;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
        cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
        const MTLRenderPipelineColorAttachmentDescriptor& c = Encoder()->pipeline->descriptor.colorAttachments[0];
        EXPECT_EQ(c.rgbBlendOperation, op.metal);
        EXPECT_EQ(c.alphaBlendOperation, op.engine == kBlendOpAdd ? 4u : 0u);
    }

    const struct
    {
        CullMode engine;
        const char* sent;
    } culls[] = {{kCullFront, "cullMode 1"}, {kCullOff, "cullMode 0"}, {kCullBack, "cullMode 2"}};
    for (const auto& cull : culls)
    {
        GfxRasterState raster;
        raster.cullMode = cull.engine;
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        // Each mode in the table differs from the one before it. That matters because an unchanged
        // cull mode is not sent, and the list after mark would then be empty.
        const size_t mark = Encoder()->calls.size();
        cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
        EXPECT_EQ(Calls("cullMode", mark), std::vector<std::string>{cull.sent});
    }

    // Quads are drawn as indexed triangles.
    const struct
    {
        GfxPrimitiveType engine;
        uint32_t metal;
    } topologies[] = {{kPrimitiveTriangles, MTLPrimitiveTypeTriangle}, {kPrimitiveTriangleStripDeprecated, MTLPrimitiveTypeTriangleStrip},
                      {kPrimitiveQuads, MTLPrimitiveTypeTriangle},     {kPrimitiveLines, MTLPrimitiveTypeLine},
                      {kPrimitiveLineStrip, MTLPrimitiveTypeLineStrip}, {kPrimitivePoints, MTLPrimitiveTypePoint}};
    for (const auto& topology : topologies)
        EXPECT_EQ(metal::TopologyMetal(topology.engine), topology.metal) << "primitive type " << int(topology.engine);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, APipelineThatFailsLogsOnceAndItsDrawsAreSkipped)
{
    UsePrograms();
    VBO* cube = NewCube();
    MTLRelease(m_Vertex->functions[0]);
    m_Vertex->functions[0] = nullptr;
    LogCapture log;
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    // One message for two draws: the failure is remembered, so the second draw is skipped without
    // logging. The missing function is noticed before the device is asked for a pipeline, which is
    // why pipelineRequests stays at 0.
    EXPECT_EQ(log.ConsoleText(), "Metal: Error creating pipeline state: no vertex function\n\n");
    EXPECT_EQ(Encoder()->draws, 0);
    EXPECT_EQ(Calls("pipeline").size(), 0u);
    EXPECT_EQ(m_Shell.device->pipelineRequests, 0);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, DestroyingASubProgramDropsThePipelinesNamingIt)
{
    VBO* cube = NewCube();
    UsePrograms();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    ASSERT_EQ(m_Device->GetPipelineCache().pipelines.size(), 1u);

    // A sub-program owning the vertex program, made the way the shader system makes one.
    struct Maker : NullGfxDevice
    {
        // Borrowed, not owned. Maker is the current device just while the SubProgram constructor
        // runs, so that the constructor receives this ready-made program instead of creating one.
        GpuProgram* program = nullptr;
        GpuProgram* CreateGpuProgram(const std::string&, CreateGpuProgramOutput&) override { return program; }
    } maker;
    // release() hands ownership on: the program goes down together with sub in DestroySubProgram,
    // so m_Vertex must no longer hold it.
    maker.program = m_Vertex.release();
    SetGfxDevice(&maker);
    ShaderErrors errors;
    auto* sub = new Lumaform::SubProgram("metal_vs", errors);
    SetGfxDevice(m_Device);
    ASSERT_EQ(sub->GetGpuProgram(), maker.program);
    m_Device->DestroySubProgram(sub);
    EXPECT_TRUE(m_Device->GetPipelineCache().pipelines.empty());
    // Destroying the program also takes it off its stage; a stage still marked active would refer
    // to a program that is gone. UsePrograms therefore has to run again before the next draw.
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    m_Vertex = std::make_unique<TestProgramMetal>(true, 192);
    UsePrograms();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    // A new program may land at the address of the destroyed one. Had the old pipeline stayed in
    // the cache, this draw could have found it and used the old function.
    EXPECT_EQ(Encoder()->pipeline->descriptor.vertexFunction, m_Vertex->functions[0]);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

namespace
{
// What FixedFunctionSource hands out. The pointers are borrowed from the running test's fixture
// and go stale when it ends, so each test assigns the whole struct before installing the source,
// which also sets requests back to 0.
struct FixedFunctionPair
{
    TestProgramMetal* vertex = nullptr;
    TestProgramMetal* fragment = nullptr;
    const GpuProgramParameters* vertexParams = nullptr;
    const GpuProgramParameters* fragmentParams = nullptr;
    int requests = 0;
};
FixedFunctionPair s_FixedFunction;

// The source receives just the device and the output, so it reads the pair from the static above.
// Counting the calls shows how often the device asks.
void FixedFunctionSource(GfxDeviceMetal&, MetalFixedFunctionPrograms& out)
{
    ++s_FixedFunction.requests;
    out.vertex = s_FixedFunction.vertex;
    out.fragment = s_FixedFunction.fragment;
    out.vertexParams = s_FixedFunction.vertexParams;
    out.fragmentParams = s_FixedFunction.fragmentParams;
}
} // namespace

TEST_F(MetalDrawTest, DrawsWithoutAShaderProgramTakeTheFixedFunctionPairFromItsSource)
{
    VBO* cube = NewCube();
    GpuProgram* none[6] = {};
    const GpuProgramParameters* noParams[6] = {};
    m_Device->SetShadersThreadable(&m_Channels, none, noParams, nullptr);
    const MetalFixedFunctionProgramSource installed = GetMetalFixedFunctionProgramSource();
    SetMetalFixedFunctionProgramSource(nullptr);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    EXPECT_EQ(Encoder()->draws, 0); // no source: skipped

    s_FixedFunction = FixedFunctionPair{m_Vertex.get(), m_Fragment.get(), &m_VertexParams, &m_FragmentParams};
    SetMetalFixedFunctionProgramSource(FixedFunctionSource);
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f}, diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 0},
                emission[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    m_Device->SetFFLighting(true, false, ColorMaterialMode(0));
    m_Device->SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    // Put back before the checks below, because a failing ASSERT leaves the test at once and later
    // tests would then run with this source.
    SetMetalFixedFunctionProgramSource(installed);

    EXPECT_EQ(Encoder()->draws, 2);
    EXPECT_EQ(s_FixedFunction.requests, 2); // asked on every draw: the state may have changed
    EXPECT_EQ(m_Vertex->appliedFFP, 2);
    EXPECT_EQ(m_Fragment->appliedFFP, 2);
    EXPECT_EQ(m_Vertex->applied, 0);
    EXPECT_EQ(Encoder()->pipeline->descriptor.vertexFunction, m_Vertex->functions[0]);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    const int emissionIndex = GetBuiltinVectorParamIndex("_glesFrontMaterial.emission");
    ASSERT_GE(emissionIndex, 0);
    const Vector4f e = values.GetVectorParam(emissionIndex);
    EXPECT_EQ(e, Vector4f(0.25f, 0.5f, 0.75f, 1.0f)); // emission alpha forced to 1
    // The material entries sit at fixed distances from emission. Ambient, at + 1, also has its
    // alpha raised from 0.5 to 1. The last argument of SetMaterial, at + 4, arrives as 0.5 * 128 =
    // 64 in all four components.
    EXPECT_EQ(values.GetVectorParam(emissionIndex + 1), Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(values.GetVectorParam(emissionIndex + 4), Vector4f(64.0f, 64.0f, 64.0f, 64.0f));
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, ATextureTransformIsProjectedOnlyFor2DWithAProjectiveRow)
{
    // Elements 3, 7, 11 and 15 form the bottom row in column-major order, and anything but 0, 0,
    // 0, 1 there makes the matrix projective. This one has 0.5 in element 3, lastElement has 2 in
    // element 15, and affine scales by 2 and moves by (3, 4) with the row intact.
    float projective[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float lastElement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    float affine[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    struct Case
    {
        TextureDimension dim;
        bool identity;
        const float* matrix;
        bool projected;
    };
    const Case cases[] = {
        {kTexDim2D, false, projective, true},  {kTexDim2D, false, lastElement, true}, {kTexDim2D, false, affine, false},
        {kTexDim3D, false, projective, false}, {kTexDim2D, true, projective, false},
    };
    for (const Case& c : cases)
    {
        m_Device->SetTextureTransform(1, c.dim, TexGenMode(3), c.identity, c.matrix);
        const TextureUnitFFStateMetal& unit = m_Device->GetTextureUnit(1);
        EXPECT_EQ(unit.projected, c.projected) << c.dim << c.identity << c.matrix[15];
        EXPECT_EQ(unit.identity, c.identity);
        // An identity flag replaces the matrix passed in. affine is the one case with a non-zero
        // element 12, namely 3, and so the one that shows here that the matrix was stored.
        EXPECT_EQ(unit.matrix[12], c.identity ? 0.0f : c.matrix[12]);
    }
    // Eye-linear texgen reads the position, once the unit is active.
    EXPECT_EQ(m_Device->TexGenMasks().position, 0u);
    m_Device->SetActiveTextureUnitCount(2);
    // The masks hold one bit per unit, so unit 1 is the value 2, and it counts once the active
    // count exceeds 1. Switching the unit to mode 4 moves its bit from position to normal; a null
    // matrix is passed there together with the identity flag.
    EXPECT_EQ(m_Device->TexGenMasks().position, 2u);
    m_Device->SetTextureTransform(1, kTexDim2D, TexGenMode(4), true, nullptr);
    EXPECT_EQ(m_Device->TexGenMasks().position, 0u);
    EXPECT_EQ(m_Device->TexGenMasks().normal, 2u);
}

TEST_F(MetalDrawTest, TexGenReplacesTextureCoordinatesOnlyWithoutAShaderVertexProgram)
{
    // Position, normal and a UV set at 24 in stream 0.
    ChannelInfo infos[6] = {};
    infos[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    infos[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    infos[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    ChannelAssigns channels;
    // The normal is in the mesh layout but not among the bound channels, so when attribute 1 reads
    // offset 12, it is texgen that brought it in.
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    const auto uvOffset = [&] {
        const MetalVertexDecl& decl =
            m_Device->GetVertexDecls().GetVertexDecl(channels, infos, 32, m_Device->TexGenMasks());
        return decl.descriptor->attributes[1].offset;
    };
    struct Case
    {
        bool shader;
        int activeUnits;
        uint32_t offset; // of texture coordinate 0's attribute
    };
    // Sphere-map texgen on unit 0 needs the normal, but a vertex program reads the mesh's UVs itself,
    // and a unit beyond the active count asks for nothing.
    for (const Case c : {Case{false, 1, 12}, Case{true, 1, 24}, Case{false, 0, 24}})
    {
        if (c.shader)
            UsePrograms();
        else
            m_Device->SetShadersThreadable(&m_Channels, std::vector<GpuProgram*>(6).data(),
                                           std::vector<const GpuProgramParameters*>(6).data(), nullptr);
        m_Device->SetActiveTextureUnitCount(c.activeUnits);
        m_Device->SetTextureTransform(0, kTexDim2D, TexGenMode(1), true, nullptr);
        // Offset 12 is the normal's and 24 the UV set's. The first case alone has both no vertex
        // program and unit 0 active. The query for one unit and the query over all units must
        // agree with the declaration.
        const bool needsNormal = c.offset == 12;
        EXPECT_EQ(m_Device->IsNormalRequiredForTexGen(0), needsNormal) << c.shader << c.activeUnits;
        EXPECT_EQ(m_Device->IsNormalRequiredForTexGen(), needsNormal) << c.shader << c.activeUnits;
        EXPECT_EQ(uvOffset(), c.offset) << c.shader << c.activeUnits;
    }
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, AClearInsideAnOpenPassIsDrawnAsAFullTargetQuad)
{
    std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader {";
    for (int i = 0; i < 8; ++i)
        text += " Pass { }";
    text += " } }";
    const int id = GetBuiltinResourceManager().RegisterResourceInternal(68, "Internal-Clear.shader", "Shader");
    Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemBaseObject, kObjectCreateLocked));
    shader.SetScriptDontDirty(text);
    {
        LogCapture log;
        // Its fixed-function passes need the device's texture combiners.
        if (!shader.SetScript(text))
            GTEST_SKIP() << "no Metal texture combiners in this build";
    }
    // Installed after the skip above, so an early exit leaves the global program source untouched.
    s_FixedFunction = FixedFunctionPair{m_Vertex.get(), m_Fragment.get(), &m_VertexParams, &m_FragmentParams};
    const MetalFixedFunctionProgramSource installed = GetMetalFixedFunctionProgramSource();
    SetMetalFixedFunctionProgramSource(FixedFunctionSource);

    UsePrograms();
    VBO* cube = NewCube();
    // The cube opens the pass. Metal clears as a load action at the start of a pass, so after a
    // draw the clear has to be a draw of its own: two triangles, 6 indices. The cube uses real
    // programs, which leaves the quad as the one request to the fixed-function source.
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    const size_t mark = Encoder()->calls.size();
    ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    SetMetalFixedFunctionProgramSource(installed);
    EXPECT_EQ(metal::g_ClearQuadRequests, 1);
    EXPECT_EQ(Calls("drawIndexed", mark), std::vector<std::string>{"drawIndexed 3 6"});
    EXPECT_EQ(s_FixedFunction.requests, 1);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
    // Its passes give their combiners back to the device, which must still be alive.
    DestroySingleObject(&shader);
}

TEST_F(MetalDrawTest, PerRendererPropertiesLandInTheDrawsConstantsOnceAndTexGenPicksTheTextureMatrix)
{
    GpuProgramParameters vertexParams;
    const int cb = vertexParams.AddConstantBuffer("$Globals", 192);
    // The 192 bytes are laid out as the checks read them: unit 0's matrix at 0, unit 1's at 64,
    // and the tint at 128 as four halves. The parameters are bound by pointer, so they have to
    // outlive the draw.
    vertexParams.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_texture0", 4, 4, cb, nullptr);
    vertexParams.AddMatrixParam(64, kShaderParamFloat, "glstate_matrix_texture1", 4, 4, cb, nullptr);
    vertexParams.AddVectorParam(128, kShaderParamHalf, 4, "_Tint", cb, nullptr);
    vertexParams.MakeReady();
    GpuProgram* programs[6] = {nullptr, m_Vertex.get(), m_Fragment.get()};
    const GpuProgramParameters* params[6] = {nullptr, &vertexParams, &m_FragmentParams};
    m_Device->SetShadersThreadable(&m_Channels, programs, params, nullptr);
    const Matrix4x4f view = Translation(0, 0, -5);
    m_Device->SetViewMatrix(view.GetPtr());
    const Matrix4x4f offset = Translation(0.5f, 0.25f, 0);
    m_Device->SetActiveTextureUnitCount(1);
    m_Device->SetTextureTransform(0, kTexDim2D, TexGenMode(3), false, offset.GetPtr()); // eye linear
    m_Device->SetTextureTransform(1, kTexDim2D, TexGenMode(0), false, offset.GetPtr()); // beyond the count

    GpuProgramParameters fragmentParams;
    fragmentParams.AddConstantBuffer("$Globals", 16);
    fragmentParams.AddTextureParam(3, 2, "_Detail", kTexDim2D, nullptr);
    fragmentParams.MakeReady();
    params[kShaderFragment] = &fragmentParams;
    m_Device->SetShadersThreadable(&m_Channels, programs, params, nullptr);
    const TextureID detail = m_Device->CreateTextureID();
    const uint8_t texel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(detail, kTexDim2D, texel, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);

    MaterialPropertyBlock block;
    Lumaform::FastPropertyName tintName;
    tintName.Init("_Tint");
    block.AddPropertyVector(tintName, Vector4f(1.0f, 0.5f, 0.25f, 2.0f));
    Lumaform::FastPropertyName detailName;
    detailName.Init("_Detail");
    block.AddPropertyTexture(detailName, kTexDim2D, detail);
    // Properties last for one draw: the list is empty again after DrawVBO, so they have to be set
    // before the draw that needs them.
    m_Device->SetMaterialProperties(block);
    VBO* cube = NewCube();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);

    Matrix4x4f eyeLinear;
    // Eye-linear coordinates start from eye space, so the texture matrix is multiplied by the
    // view: T(0.5, 0.25, 0) * T(0, 0, -5) = T(0.5, 0.25, -5). Unit 1 got the same offset but lies
    // beyond the active count of 1, so its matrix must read identity.
    MultiplyMatrices4x4(&offset, &view, &eyeLinear);
    ExpectMatrix(VertexConstants(0), eyeLinear);
    ExpectMatrix(VertexConstants(64), Matrix4x4f::identity);
    const uint16_t* tint = reinterpret_cast<const uint16_t*>(VertexConstants(128));
    EXPECT_EQ(tint[0], 0x3C00); // halves: 1, 0.5, 0.25, 2
    EXPECT_EQ(tint[1], 0x3800);
    EXPECT_EQ(tint[2], 0x3400);
    EXPECT_EQ(tint[3], 0x4000);
    // The texture property binds the fragment stage's unit 3.
    EXPECT_EQ(Calls("fragmentTexture").size(), 1u);
    // The trailing space ends the unit number, so a unit such as 30 would not match. Together with
    // the count above, this shows one texture binding, on unit 3.
    EXPECT_EQ(Calls("fragmentTexture 3 ").size(), 1u);
    EXPECT_TRUE(m_Device->GetMaterialPropertyList().empty());
    m_Device->DeleteTexture(detail);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}
