// An OpenGL ES device against raw GL doing the same work on a 16 x 16 target, in the same run:
// alternating blend and depth changes (goal at most 1.3x), redundant ones (at least 10x faster),
// 1,000 mesh draws (at most 2x) and a 100-quad dynamic chunk (at most 1.5x). Built twice: for the
// 2.0 device, and (QUARN_BENCH_GLES3) for the 3.0 device, which adds 1,000 draws with the MVP in a
// uniform buffer against glUniformMatrix4fv draws (at most 2x) and its mapped chunk against a
// glMapBufferRange fill (at most 1.5x). Both also time 200 small quads dynamically batched (moved
// to world space on the CPU, one chunk, one draw) against the same quads drawn by 200 DrawVBO calls
// with their world matrices, and TransformVertices of 10,000 vertices (position, normal, uv)
// against a memcpy of the same bytes; those two report their ratio without a goal. Device and raw
// work take turns in short timed batches, in alternating order, so passing load hits both alike;
// the ratios, medians of the iterations' own ratios, are printed at the end.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/GLContextFixture.h"
#include "Benchmarks/Support/BenchmarkReport.h"

#ifdef QUARN_BENCH_GLES3
// The macro pastes the build's prefix onto the name, so BENCH(ThousandDraws) becomes
// BM_GLES30_ThousandDraws here and BM_GLES20_ThousandDraws in the other build, and results of the
// two builds never share a name.
#define BENCH(name) BM_GLES30_##name
#define BENCH_PREFIX "BM_GLES30_"
const bool kES3 = true;
#else
#define BENCH(name) BM_GLES20_##name
#define BENCH_PREFIX "BM_GLES20_"
const bool kES3 = false;
#endif
// Registered under the expanded name (BENCHMARK alone would print the macro's text).
#define REGISTER(name) BENCHMARK(BENCH(name))->Name(BENCH_PREFIX #name)

namespace
{
// Same output as kProgram, but the matrix sits in the uniform block PerDraw, so the device has to
// supply it through a uniform buffer. Only the 3.0 build compiles it.
const char* const kBlockProgram = "#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\n"
                                  "uniform PerDraw { highp mat4 glstate_matrix_mvp; };\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                  "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 c;\n"
                                  "void main() { c = vec4(1.0); }\n#endif\n";
const char* const kProgram = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
// 200 quads make 800 vertices and 1,200 indices in one batch, well within 16-bit indices.
const int kBatchedQuads = 200;

// Owns the GL context, the device and everything both sides draw with. The constructor does all
// the setup and sets ok last. Each measured pair of methods leaves the same picture-building work
// to the device and to its rival, and Paired calls them in turns.
struct Scenario
{
    Scenario() : context(Params())
    {
        // Without a context nothing below may run. device stays null and ok stays false, which the
        // destructor and main both check.
        if (!context.IsValid())
            return;
        TextureIdMap::Initialize();
        device = static_cast<GfxThreadableDevice*>(kES3 ? CreateGLES30GfxDevice() : CreateGLES20GfxDevice());
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        if (kES3)
        {
            viewColor = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, 0, 16, 16, true, 1, true);
            viewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, 0, 16, 16, true, 1, true);
            // The two surfaces stand for the framebuffer that the context fixture already made.
            // They become the default target before the first BeginFrame, so the device and raw GL
            // draw into the same 16 x 16 pixels.
            internal::RegisterExternalFBOGLES30(viewColor, viewDepth, context.GetFramebuffer());
            internal::SetExternalDefaultFBOGLES30(viewColor, viewDepth);
        }
        else
        {
            viewColor = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, 16, 16, true, 1, true);
            viewDepth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, 16, 16, true, 1, true);
            gles2::RegisterExternalFBO(viewColor, viewDepth, context.GetFramebuffer());
            gles2::SetExternalDefaultFBO(viewColor, viewDepth);
        }
        device->BeginFrame();
        device->SetViewport(0, 0, 16, 16);
        // With all three matrices at identity, positions are already clip-space coordinates, and
        // the raw side can send a plain identity as its MVP.
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity.GetPtr());
        device->SetWorldMatrix(identity.GetPtr());

        // Pair 0 is the opaque one, blendA keeping its defaults. Pair 1 blends by source alpha and
        // tests depth without writing it. RawStates spells out the same two pairs, so a change
        // here needs the same change there.
        GfxBlendState blendA, blendB;
        blendB.srcBlend = kBlendSrcAlpha;
        blendB.dstBlend = kBlendOneMinusSrcAlpha;
        blend[0] = device->CreateBlendState(blendA);
        blend[1] = device->CreateBlendState(blendB);
        GfxDepthState depthA, depthB;
        depthA.depthFunc = kFuncLess;
        depthB.depthFunc = kFuncLEqual;
        depthB.depthWrite = false;
        depth[0] = device->CreateDepthState(depthA);
        depth[1] = device->CreateDepthState(depthB);

        program = std::make_unique<GlslGpuProgramGLES>(kProgram, output);
        output.GetParams()->MakeReady();
        if (kES3)
        {
            blockProgram = std::make_unique<GlslGpuProgramGLES>(kBlockProgram, blockOutput);
            blockOutput.GetParams()->MakeReady();
        }
        UseProgram(false);

        // Two triangles that cover clip space from -1 to 1, so each draw fills the whole target. A
        // vertex is three floats, hence the stride of 12.
        const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(quad));
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = indices;
        index.count = 6;
        vbo->UpdateIndexData(index);

        // The raw side: the same program, buffers and a quad-expanded chunk buffer of its own.
        rawProgram = program->GetGLProgramName(0);
        // The location is -1 if the linked program has no such uniform. ok then stays false and
        // main stops before any benchmark runs.
        rawMVP = glGetUniformLocation(rawProgram, "glstate_matrix_mvp");
        glGenBuffers(2, rawBuffers);
        glBindBuffer(GL_ARRAY_BUFFER, rawBuffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawBuffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glGenBuffers(2, rawChunk);
        std::vector<uint16_t> quadIndices;
        // Expands 100 quads to 600 indices. Quad 1 starts at vertex 4 and gives 5, 6, 4 and 6, 7,
        // 4, the same winding as 0, 1, 2 and 0, 2, 3. The highest index is 399.
        for (uint16_t q = 0; q < 100; ++q)
        {
            const uint16_t v = uint16_t(q * 4);
            quadIndices.insert(quadIndices.end(), {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v});
        }
        glBindBuffer(GL_ARRAY_BUFFER, rawChunk[0]);
        // Only reserves 4,800 bytes, 400 positions of 12 bytes. RawChunk and RawMappedChunk fill
        // them anew before every draw.
        glBufferData(GL_ARRAY_BUFFER, 400 * 12, nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawChunk[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * 2), quadIndices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        chunkVertices.resize(400 * 3);
        for (int q = 0; q < 100; ++q)
        {
            // Each quad is a full-height strip 0.02 wide. Quad 0 spans -1 to -0.98 and quad 99
            // spans 0.98 to 1, so together they cover the target once.
            const float x = -1.0f + 0.02f * float(q);
            const float corners[4][2] = {{x, -1}, {x + 0.02f, -1}, {x + 0.02f, 1}, {x, 1}};
            for (int c = 0; c < 4; ++c)
            {
                // Three floats per vertex: corner 2 of quad 1 is vertex 6 and starts at float 18.
                chunkVertices[size_t(q * 4 + c) * 3] = corners[c][0];
                chunkVertices[size_t(q * 4 + c) * 3 + 1] = corners[c][1];
                chunkVertices[size_t(q * 4 + c) * 3 + 2] = 0;
            }
        }
        // One small quad placed 200 times, kept in main memory for batching and in a buffer of its own.
        smallQuadData.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        smallQuadData.streams[0].channelMask = 1u << kShaderChannelVertex;
        smallQuadData.streams[0].stride = 12;
        smallQuadData.buffer = reinterpret_cast<uint8_t*>(smallQuad);
        smallQuadData.vertexCount = 4;
        smallQuadIndices.indices = smallQuadIndexArray;
        smallQuadIndices.count = 6;
        smallVBO = device->CreateVBO();
        smallVBO->UpdateVertexData(smallQuadData);
        smallVBO->UpdateIndexData(smallQuadIndices);
        for (int q = 0; q < kBatchedQuads; ++q)
        {
            // A pure translation along a diagonal. Quad 199 lands at x = 0.99 and y = 0.8905. A
            // side of 0.05 is 0.4 of a pixel on this target, so hardly any time goes into filling
            // pixels.
            places[q].SetIdentity();
            places[q].Get(0, 3) = -1.0f + 0.01f * float(q);
            places[q].Get(1, 3) = -1.0f + 0.0095f * float(q);
        }
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        // Set on the last line only, so an early return counts as failure. The block program is
        // checked in the 3.0 build alone, because the pointer is null in the other.
        ok = program->IsSupported() && rawMVP >= 0 && (!kES3 || blockProgram->IsSupported());
    }
    // Hands the device one of the two programs. Only the vertex slot is filled, since a single
    // GlslGpuProgramGLES is built from the source of both stages. The channel assigns come from
    // output in both cases; both programs read the same single attribute, _glesVertex.
    void UseProgram(bool block)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const unsigned char* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = block ? blockProgram.get() : program.get();
        params[kShaderVertex] = block ? blockOutput.GetParams() : output.GetParams();
        buffers[kShaderVertex] = values;
        device->SetShadersThreadable(output.GetChannelAssigns(), programs, params, buffers);
    }
    // Runs while context is still alive, because members are destroyed after this body, so the GL
    // deletions here still have their context. A null device means setup never got past the
    // context check, and there is nothing to delete.
    ~Scenario()
    {
        if (!device)
            return;
        glDeleteBuffers(2, rawBuffers);
        glDeleteBuffers(2, rawChunk);
        device->DeleteVBO(vbo);
        device->DeleteVBO(smallVBO);
        // The programs are released by hand while the device still exists. Left to the members'
        // own destruction, they would go after the device.
        program.reset();
        blockProgram.reset();
        if (kES3)
        {
            ClearFixedFunctionProgramsGLES30();
            QuarnDestroyExternalColorSurfaceGLES30(viewColor);
            QuarnDestroyExternalDepthSurfaceGLES30(viewDepth);
        }
        else
        {
            ClearFixedFunctionPrograms();
        }
        // Both global pointers are cleared before the delete, so neither is left pointing at a
        // dead device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        if (kES3)
        {
            // The buffer manager is reached through a free function, not through the device, so it
            // can still be emptied after the device is gone.
            GetBufferManagerGLES30().DeleteAll();
        }
        else
        {
            QuarnDestroyExternalColorSurfaceGLES2(viewColor);
            QuarnDestroyExternalDepthSurfaceGLES2(viewDepth);
        }
    }
    // Static because the constructor calls it to build context, the first member, when no other
    // member exists yet.
    static QuarnTest::GLContextParams Params()
    {
        QuarnTest::GLContextParams p;
        p.version = kES3 ? QuarnTest::GLESVersion::kGLES3 : QuarnTest::GLESVersion::kGLES2;
        p.width = p.height = 16;
        p.depthBuffer = true;
        return p;
    }

    // Blend and depth: alternating (changed) or the same pair over and over.
    void DeviceStates(int i, bool changed)
    {
        // Changed work runs k = 0, 1, 0, 1. A batch of 256 ends at i = 255 with k = 1, so the next
        // batch, starting with k = 0, begins with a change too. Unchanged work stays on pair 0.
        const int k = changed ? (i & 1) : 0;
        device->SetBlendState(blend[k], 0);
        device->SetDepthState(depth[k]);
    }
    // What the two states amount to in GL, every value sent as a renderer without a shadow sends it.
    void RawStates(int i, bool changed)
    {
        // Must pick k exactly as DeviceStates does. Both sides then end a batch on the same pair,
        // which matters because no InvalidateState follows these raw calls.
        const int k = changed ? (i & 1) : 0;
        // Seven GL calls go out per step, whether or not the value differs from the last one. That
        // is the cost the device can save when states repeat.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (k)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        if (k)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(k ? GL_LEQUAL : GL_LESS);
        glDepthMask(k ? GL_FALSE : GL_TRUE);
    }
    // The device's draws set their program first, as a material pass does: the raw side's state
    // reset drops it, and the device would otherwise draw with its fixed-function program.
    void DeviceDraws()
    {
        // blockDraws chooses between the uniform buffer program and the plain one; the raw side
        // uses the plain one either way.
        UseProgram(blockDraws);
        for (int i = 0; i < 1000; ++i)
            vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    // The raw rival of DeviceDraws. Buffers and the vertex layout are set once, while the program,
    // the matrix and the draw are sent 1,000 times, as if each mesh brought its own material and
    // transform.
    void RawDraws()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        glBindBuffer(GL_ARRAY_BUFFER, rawBuffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawBuffers[1]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        for (int i = 0; i < 1000; ++i)
        {
            glUseProgram(rawProgram);
            glUniformMatrix4fv(rawMVP, 1, GL_FALSE, identity.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(0);
        // These calls changed GL without the device knowing. Unless it is told to forget what it
        // believes is bound, it could skip a bind or a program change that is now needed.
        device->InvalidateState();
    }
    void DeviceChunk()
    {
        UseProgram(false);
        DynamicVBO& dynamic = device->GetDynamicVBO();
        void* vertices = nullptr;
        // Asks for 400 vertices holding position only. In quad mode the caller writes no indices,
        // so their count is 0 and their pointer null. If no chunk is to be had, nothing is drawn.
        if (!dynamic.GetChunk(1u << kShaderChannelVertex, 400, 0, DynamicVBO::kChunkQuads, &vertices, nullptr))
            return;
        // Copies 1,200 floats, 4,800 bytes. This fits only while the chunk's layout is position
        // alone, 12 bytes a vertex, as the channel mask above requests.
        std::memcpy(vertices, chunkVertices.data(), chunkVertices.size() * sizeof(float));
        // The release states how many vertices and indices were really written, and comes before
        // the draw that reads them.
        dynamic.ReleaseChunk(400, 0);
        dynamic.DrawChunk(channels);
    }
    // The 3.0 device's chunk is mapped; raw GL maps, fills and draws the same.
    void RawMappedChunk()
    {
        glUseProgram(rawProgram);
        glBindBuffer(GL_ARRAY_BUFFER, rawChunk[0]);
        const GLsizeiptr bytes = GLsizeiptr(chunkVertices.size() * sizeof(float));
        // The invalidate flag lets the driver throw away the old contents, and the unsynchronized
        // flag asks it not to wait for earlier draws that may still read the buffer.
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (mapped)
            std::memcpy(mapped, chunkVertices.data(), size_t(bytes));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawChunk[1]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        // 100 quads at 6 indices each, the whole of rawChunk[1].
        glDrawElements(GL_TRIANGLES, 600, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        device->InvalidateState();
    }
    // The raw rival of DeviceChunk that works in both builds: it overwrites the storage reserved
    // by the constructor with glBufferSubData, with no mapping.
    void RawChunk()
    {
        glUseProgram(rawProgram);
        glBindBuffer(GL_ARRAY_BUFFER, rawChunk[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(chunkVertices.size() * sizeof(float)), chunkVertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawChunk[1]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glDrawElements(GL_TRIANGLES, 600, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        device->InvalidateState();
    }

    // The baseline for batching: one matrix change and one draw per quad. Like BatchedQuads it
    // goes through the device alone, so no InvalidateState is needed afterwards.
    void SeparateQuads()
    {
        for (const Matrix4x4f& place : places)
        {
            device->SetWorldMatrix(place.GetPtr());
            smallVBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }
    void BatchedQuads()
    {
        // Room for all 800 vertices and 1,200 indices is asked for up front. When the device
        // declines, nothing is drawn and EndDynamicBatching must not be reached.
        if (!device->BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 4 * kBatchedQuads, 6 * kBatchedQuads,
                                          kPrimitiveTriangles))
            return;
        for (const Matrix4x4f& place : places)
            device->DynamicBatchMesh(place, smallQuadData, 0, 4, smallQuadIndices, 0, 6);
        // The places only translate, so no scale has to be reported for the batch.
        device->EndDynamicBatching(kNoScaleTransform);
    }

    // Declared first, so it is built before and destroyed after every other member that depends on
    // a live GL context.
    QuarnTest::HeadlessGLContext context;
    // Owned: the destructor deletes it. Null means that the context could not be made.
    GfxThreadableDevice* device = nullptr;
    RenderSurfaceBase* viewColor = nullptr;
    RenderSurfaceBase* viewDepth = nullptr;
    // Index 0 of blend belongs with index 0 of depth, and 1 with 1; DeviceStates always sets them
    // as a pair.
    const DeviceBlendState* blend[2] = {};
    const DeviceDepthState* depth[2] = {};
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program;
    CreateGpuProgramOutput blockOutput;
    std::unique_ptr<GlslGpuProgramGLES> blockProgram;
    // The parameter buffer handed over with either program. Nothing writes to it, so it stays
    // zero.
    unsigned char values[16] = {};
    VBO* vbo = nullptr;
    bool blockDraws = false; // DeviceDraws with the program that reads its matrix from a uniform buffer
    ChannelAssigns channels;
    unsigned rawProgram = 0;
    int rawMVP = -1;
    unsigned rawBuffers[2] = {};
    unsigned rawChunk[2] = {};
    std::vector<float> chunkVertices;
    float smallQuad[16] = {0, 0, 0, 0.05f, 0, 0, 0.05f, 0.05f, 0, 0, 0.05f, 0}; // and 16 bytes of slack
    uint16_t smallQuadIndexArray[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData smallQuadData;
    IndexBufferData smallQuadIndices;
    VBO* smallVBO = nullptr;
    Matrix4x4f places[kBatchedQuads];
    bool ok = false;
};

// 10,000 vertices of position, normal and one uv in one stream, and room for them transformed.
struct VertexScenario
{
    // One vertex is 12 bytes of position, 12 of normal and 8 of uv, 32 in all. The channel offsets
    // 0, 12 and 24 below follow from this.
    static const int kVertices = 10000;
    static const int kStride = 32;
    // The source carries the 16 bytes of slack every vertex buffer has.
    VertexScenario() : source(size_t(kVertices) * kStride / 4 + 4), destination(source.size())
    {
        // Fills the slack as well. Values repeat every 97 floats, from 0 to 24; float 100 gets 3 *
        // 0.25 = 0.75. As 97 is no multiple of the 8 floats in a vertex, neighbouring vertices
        // differ.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = float(i % 97) * 0.25f;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        data.streams[0].channelMask = mask;
        data.streams[0].stride = kStride;
        data.buffer = reinterpret_cast<uint8_t*>(source.data());
        data.vertexCount = kVertices;
        matrix.SetIdentity();
        // Scales and moves x, so x = 0.25 becomes 2 * 0.25 + 1.5 = 2, and the result differs from
        // a plain copy.
        matrix.Get(0, 0) = 2.0f;
        matrix.Get(0, 3) = 1.5f;
    }
    void Transform()
    {
        TransformVertices(reinterpret_cast<uint8_t*>(destination.data()), matrix, data, 0, kVertices, mask);
        // Nothing reads the result, so this keeps the compiler from treating the written vertices
        // as unused.
        benchmark::DoNotOptimize(destination.data());
    }
    void Copy()
    {
        // 320,000 bytes, exactly the vertices without the slack.
        std::memcpy(destination.data(), source.data(), size_t(kVertices) * kStride);
        benchmark::DoNotOptimize(destination.data());
    }
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // Must stay declared before destination, whose size the constructor takes from source.size().
    std::vector<float> source;
    std::vector<float> destination;
    VertexBufferData data;
    Matrix4x4f matrix;
};

// Borrowed from main, which sets it once the scenario has proved usable and clears it before
// destroying the scenario. The benchmark lambdas capture nothing and reach their work through it.
Scenario* g_Scenario = nullptr;
VertexScenario g_Vertices;
double g_Ratio[8] = {};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Device and raw batches take turns, in alternating order; the ratio is the median of the
// iterations' own device time over raw time. Draws wait for the GPU at the end of each batch;
// state changes alone do not. With frames, each iteration is a frame of its own, ended outside the
// timing as the player ends every frame: the 3.0 device's buffer pool takes released buffers back
// only at frame ends, so frames that never end would pile up buffers the game never holds.
template<class DeviceWork, class RawWork>
void Paired(benchmark::State& state, int slot, int batch, const DeviceWork& deviceWork, const RawWork& rawWork,
            bool finish = true, bool frames = false)
{
    std::vector<double> ratios;
    bool deviceFirst = false;
    for (auto _ : state)
    {
        // Outside both timed spans, so the ratio is free of it, though the benchmark library's own
        // time per iteration includes it.
        if (frames)
        {
            g_Scenario->device->EndFrame();
            g_Scenario->device->BeginFrame();
        }
        double raw = 0, dev = 0;
        for (int side = 0; side < 2; ++side)
        {
            // With deviceFirst false, side 0 is raw and side 1 the device; with it true the order
            // is reversed.
            const bool ofDevice = (side == 0) == deviceFirst;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < batch; ++i)
            {
                if (ofDevice)
                    deviceWork(i);
                else
                    rawWork(i);
            }
            // Inside the timed span, so each side pays for its own GPU work and leaves none
            // running into the other side's time.
            if (finish)
                glFinish();
            (ofDevice ? dev : raw) = Seconds(start, std::chrono::steady_clock::now());
        }
        deviceFirst = !deviceFirst;
        // A clock too coarse to see the raw batch would give 0; that iteration is dropped instead
        // of dividing by it.
        if (raw > 0)
            ratios.push_back(dev / raw);
    }
    if (!ratios.empty())
    {
        // The library may call a benchmark several times while it settles on an iteration count.
        // Each call overwrites the slot, so the last one is what main prints.
        g_Ratio[slot] = BenchmarkReport::Median(ratios);
        state.counters["device/raw"] = g_Ratio[slot];
    }
}

void BENCH(AlternatingStates)(benchmark::State& state)
{
    // No draws are issued, so there is nothing for glFinish to wait for and finish is false.
    Paired(
        state, 0, 256, [](int i) { g_Scenario->DeviceStates(i, true); }, [](int i) { g_Scenario->RawStates(i, true); },
        false);
}
REGISTER(AlternatingStates);

void BENCH(RedundantStates)(benchmark::State& state)
{
    // Puts pair 0 in place before timing, so that even the device's first timed call repeats a
    // state already set.
    g_Scenario->DeviceStates(0, false);
    Paired(
        state, 1, 256, [](int i) { g_Scenario->DeviceStates(i, false); }, [](int i) { g_Scenario->RawStates(i, false); },
        false);
}
REGISTER(RedundantStates);

void BENCH(ThousandDraws)(benchmark::State& state)
{
    // A batch of 1 is enough, since one call already makes 1,000 draws.
    Paired(state, 2, 1, [](int) { g_Scenario->DeviceDraws(); }, [](int) { g_Scenario->RawDraws(); });
}
REGISTER(ThousandDraws);

void BENCH(HundredQuadChunk)(benchmark::State& state)
{
    // Eight chunks, 800 quads, per timed batch. Frames are on because every chunk takes buffer
    // space that the device gets back only at a frame's end.
    Paired(
        state, 3, 8, [](int) { g_Scenario->DeviceChunk(); }, [](int) { g_Scenario->RawChunk(); }, true, true);
}
REGISTER(HundredQuadChunk);

#ifdef QUARN_BENCH_GLES3
void BENCH(ThousandUniformBufferDraws)(benchmark::State& state)
{
    // Switches DeviceDraws to the block program for this run only. Leaving it set would change
    // what a later DeviceDraws measures.
    g_Scenario->blockDraws = true;
    Paired(state, 4, 1, [](int) { g_Scenario->DeviceDraws(); }, [](int) { g_Scenario->RawDraws(); }, true, true);
    g_Scenario->blockDraws = false;
}
REGISTER(ThousandUniformBufferDraws);

void BENCH(MappedHundredQuadChunk)(benchmark::State& state)
{
    Paired(
        state, 5, 8, [](int) { g_Scenario->DeviceChunk(); }, [](int) { g_Scenario->RawMappedChunk(); }, true, true);
}
REGISTER(MappedHundredQuadChunk);
#endif

void BENCH(DynamicBatching200Quads)(benchmark::State& state)
{
    // Both sides use the device here: the batched quads take the device's place and the separate
    // draws the raw one, so a ratio below 1 means batching wins.
    Paired(state, 6, 4, [](int) { g_Scenario->BatchedQuads(); }, [](int) { g_Scenario->SeparateQuads(); });
}
REGISTER(DynamicBatching200Quads);

void BENCH(TransformVertices10000)(benchmark::State& state)
{
    // Pure CPU work, so no glFinish. Each side handles 8 x 320,000 bytes per batch.
    Paired(
        state, 7, 8, [](int) { g_Vertices.Transform(); }, [](int) { g_Vertices.Copy(); }, false);
}
REGISTER(TransformVertices10000);

void PrintRatio(const char* what, double ratio, double limit, bool atMost)
{
    // For an "at least" goal the limit is turned over: 10 times faster means a ratio of 0.1 or
    // less, so 0.05 prints as 20x and is met. A ratio of 0 was never measured and never meets a
    // goal.
    const bool met = ratio > 0 && (atMost ? ratio <= limit : ratio <= 1.0 / limit);
    if (atMost)
        std::printf("%-34s device / raw = %6.3fx   (goal at most %.2fx: %s)\n", what, ratio, limit, met ? "met" : "missed");
    else
        std::printf("%-34s raw / device = %6.2fx   (goal at least %.0fx faster: %s)\n", what, ratio > 0 ? 1.0 / ratio : 0,
                    limit, met ? "met" : "missed");
}
} // namespace

// Sets up one scenario for all benchmarks, runs them, then prints the ratios. A missed goal is
// only printed; the exit code is 1 solely when setup fails.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto scenario = std::make_unique<Scenario>();
    if (!scenario->context.IsValid() || !scenario->ok)
    {
        std::fprintf(stderr, "no OpenGL ES context or program: %s\n", scenario->context.GetError().c_str());
        return 1;
    }
    g_Scenario = scenario.get();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    PrintRatio("alternating blend and depth:", g_Ratio[0], 1.3, true);
    PrintRatio("redundant blend and depth:", g_Ratio[1], 10, false);
    PrintRatio("1,000 DrawVBO draws:", g_Ratio[2], 2.0, true);
    PrintRatio("100-quad dynamic chunk:", g_Ratio[3], 1.5, true);
    if (kES3)
    {
        PrintRatio("1,000 draws, MVP in a uniform buffer:", g_Ratio[4], 2.0, true);
        PrintRatio("mapped 100-quad dynamic chunk:", g_Ratio[5], 1.5, true);
    }
    std::printf("%-34s batched / separate = %6.3fx   (%.2fx faster)\n", "200 quads, dynamic batching:", g_Ratio[6],
                g_Ratio[6] > 0 ? 1.0 / g_Ratio[6] : 0.0);
    std::printf("%-34s transform / memcpy = %6.3fx\n", "TransformVertices, 10,000 verts:", g_Ratio[7]);
    g_Scenario = nullptr;
    // Destroyed by hand so that the device and the context are gone before the library shuts down.
    scenario.reset();
    benchmark::Shutdown();
    return 0;
}
