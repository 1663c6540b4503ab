/*
 * Checks how sprite renderers turn sprites, matrices and tints into batched vertex data, by
 * drawing into recording devices and reading back their logs and written bytes. Tests build
 * renderers with RendererFor, draw them through RenderMultiple or Render, and compare batch
 * strings, colours or raw vertices with expected values. The fixture supplies the current device
 * and a layout of position, colour and uv, so colours are read at byte offset 12 of a vertex.
 * Further tests cover the property block, the stored form and the animation binding. The colour
 * space source, current device and encoding switches outlive a test body, so they must be left in
 * a known state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Filters/Mesh/SpriteTestSupport.h"
#include "Tests/Support/RenderingSeams.h"

namespace
{
// Logs each sprite batch as its sprites' index counts ("6+6"), with the colours they were given.
class SpriteBatchDevice : public RecordingGfxDevice
{
public:
    // Refuses before the base recorder is called, so a refused batch leaves nothing in its call
    // log. The pending text is cleared first, so no batch inherits entries from an earlier one.
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t mask, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType topology) override
    {
        m_Batch.clear();
        if (refuseBatches)
            return false;
        return RecordingGfxDevice::BeginDynamicBatching(channels, mask, maxVertices, maxIndices, topology);
    }
    // Joins index counts in draw order: a first quad gives "6", a second makes it "6+6". The call
    // is then passed on, so the base recorder still writes the vertices that tests read back.
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color) override
    {
        m_Batch += (m_Batch.empty() ? "" : "+") + std::to_string(indexCount);
        colors.push_back(color);
        RecordingGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    }
    // A batch enters the log when it ends, so one that was begun but never ended stays invisible.
    // The " scaled" suffix means that an expected string without it also checks for
    // kNoScaleTransform.
    void EndDynamicBatching(TransformType type) override
    {
        batches.push_back(m_Batch + (type == kNoScaleTransform ? "" : " scaled"));
        RecordingGfxDevice::EndDynamicBatching(type);
    }
    // A fixed fence value lets a test name the exact wait it expects.
    uint32_t GetNextCPUFence() override { return 9; }

    std::vector<std::string> batches;
    // Grows over several draws, since DrawBatched clears the batches but not the colours; a test
    // that compares colours clears them first.
    std::vector<ColorRGBA32> colors;
    bool refuseBatches = false;

private:
    std::string m_Batch;
};

class SpriteRendererTest : public SpriteFixture
{
protected:
    // The base set-up runs first, so this recorder is the current device when the test body
    // starts, whichever device the base installed.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        SetGfxDevice(&m_Sprites);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }
    void TearDown() override
    {
        // The source is a global hook. Removing it here rather than in the test body also covers a
        // test that stops early at a failed ASSERT.
        SetValidatedColorSpaceSource(nullptr);
        SpriteFixture::TearDown();
    }

    // Gives each call its own game object and renderer, while the sprite may be shared between
    // calls. A null sprite is allowed and makes a renderer with nothing to draw.
    SpriteRenderer& RendererFor(Sprite* sprite)
    {
        Quarn::GameObject& gameObject = NewGameObject("Sprite");
        AddComponentOfClass(gameObject, ClassID_Transform);
        SpriteRenderer& renderer = AddComponentOfClass<SpriteRenderer>(gameObject, ClassID_SpriteRenderer);
        renderer.SetSprite(PPtr<Sprite>(sprite));
        return renderer;
    }

    // Draws the renderers in the given order, all with the identity matrix, and returns a copy of
    // the log for this draw alone.
    std::vector<std::string> DrawBatched(const std::vector<SpriteRenderer*>& renderers)
    {
        std::vector<BatchInstanceData> records;
        for (SpriteRenderer* renderer : renderers)
            records.push_back(BatchInstanceData{Matrix4x4f::identity, renderer, 0, 0});
        m_Sprites.batches.clear();
        SpriteRenderer::RenderMultiple(records.data(), records.size(), m_Channels);
        return m_Sprites.batches;
    }

    SpriteBatchDevice m_Sprites;
    ChannelAssigns m_Channels;
};

typedef std::vector<std::string> Batches;

TEST_F(SpriteRendererTest, RecordsSplitIntoBatchesOfAtMost2048Indices)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> sprites; // (vertices, indices); (0, 0): no sprite
        Batches expected;
    };
    // In the first case 1000 + 1000 = 2000 indices fit, and a third 1000 would make 3000, so it
    // starts a new batch. A sprite of 3000 exceeds the limit by itself and is still drawn, alone.
    // In the last case the limit is on vertices: 40000 + 40000 = 80000 is more than a 16-bit index
    // can address.
    const Case cases[] = {
        {"three of 1000 indices", {{4, 1000}, {4, 1000}, {4, 1000}}, {"1000+1000", "1000"}},
        {"a big sprite between quads", {{4, 6}, {4, 3000}, {4, 6}}, {"6", "3000", "6"}},
        {"2048 indices fit", {{4, 1024}, {4, 1024}}, {"1024+1024"}},
        {"2049 do not", {{4, 1024}, {4, 1025}}, {"1024", "1025"}},
        {"a record without a sprite stays in its batch", {{4, 6}, {0, 0}, {4, 6}}, {"6+6"}},
        {"16-bit offsets never wrap", {{40000, 3}, {40000, 3}}, {"3", "3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        // The sprites stay asleep because counts such as 1000 and 1024 are not multiples of 3, and
        // waking would drop their geometry.
        for (const std::pair<int, int>& shape : c.sprites)
            renderers.push_back(&RendererFor(shape.second != 0 ? &SpriteWithGeometry(shape.first, shape.second, false) : nullptr));
        EXPECT_EQ(DrawBatched(renderers), c.expected);
    }
}

TEST_F(SpriteRendererTest, BatchedSpritesCarryTheFenceAndARefusedBatchDrawsNothing)
{
    Sprite& sprite = SpriteWithGeometry(4, 6);
    SpriteRenderer& a = RendererFor(&sprite);
    SpriteRenderer& b = RendererFor(&sprite);
    EXPECT_EQ(DrawBatched({&a, &b}), (Batches{"6+6"}));
    // Drops the drawing calls, so the log holds just the wait. Its value 9 shows that drawing
    // stored the device's fence in the sprite.
    m_Sprites.ClearCalls();
    sprite.WaitOnRenderThreadUse();
    EXPECT_EQ(m_Sprites.Calls(), (std::vector<std::string>{"WaitOnCPUFence 9"}));

    m_Sprites.refuseBatches = true;
    m_Sprites.ClearCalls();
    // The same renderers drew "6+6" above, so the refusal alone explains the empty result. The
    // empty call log below also rules out a fallback draw by another route.
    EXPECT_EQ(DrawBatched({&a, &b}), Batches{});
    EXPECT_EQ(m_Sprites.Calls(), std::vector<std::string>{});
}

TEST_F(SpriteRendererTest, EachBatchedSpriteGetsItsOwnGeometryAndTintWhenTheyChangeMidBatch)
{
    // Quads 1 and 2 units wide, and a sprite of 8 vertices and 12 indices.
    Sprite& narrow = NewSprite(nullptr, Rectf(0, 0, 100, 100), Vector2f(0.5F, 0.5F));
    // At 100 pixels per unit this quad is 200 / 100 = 2 units wide, so with a centred pivot its
    // left edge is at x = -1.
    Sprite& wide = NewSprite(nullptr, Rectf(0, 0, 200, 100), Vector2f(0.5F, 0.5F));
    Sprite& larger = SpriteWithGeometry(8, 12);
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    // The order covers a repeat of sprite and tint, a change of both, a new sprite under the same
    // tint, and a return to the first sprite. A value kept too long from the previous record would
    // show up in the colours or positions.
    const std::vector<std::pair<Sprite*, ColorRGBAf>> records = {
        {&narrow, red}, {&narrow, red}, {&wide, blue}, {&larger, blue}, {&narrow, white}};
    std::vector<SpriteRenderer*> renderers;
    for (const auto& record : records)
    {
        renderers.push_back(&RendererFor(record.first));
        renderers.back()->SetColor(record.second);
    }
    m_Sprites.colors.clear();
    EXPECT_EQ(DrawBatched(renderers), (Batches{"6+6+6+12+6"}));
    std::vector<ColorRGBA32> expectedColors;
    for (const auto& record : records)
        expectedColors.push_back(ColorRGBA32(record.second));
    EXPECT_EQ(m_Sprites.colors, expectedColors);

    // The first vertex of each quad: x = -half its width.
    const RecordingDynamicVBO& chunk = m_Sprites.GetRecordingDynamicVBO();
    // 4 + 4 + 4 + 8 + 4 = 24 vertices, so the last quad starts at vertex 20. This is an ASSERT
    // because the reads below would run past a shorter buffer.
    ASSERT_EQ(chunk.VertexCount(), 24u);
    const std::pair<int, float> firstX[] = {{0, -0.5F}, {4, -0.5F}, {8, -1.0F}, {20, -0.5F}};
    for (const auto& [vertex, x] : firstX)
    {
        float written;
        // The position comes first in a vertex, so the float at vertex * stride is x. Copying the
        // bytes avoids reading a float through a pointer into a byte buffer.
        std::memcpy(&written, chunk.vertices.data() + size_t(vertex) * chunk.Stride(), sizeof(written));
        EXPECT_EQ(written, x) << "vertex " << vertex;
    }
}

// A plain recorder takes each sprite batch in one call; a recorder derived from it is given the
// sprites one at a time (counted here).
class OneSpriteAtATimeDevice : public RecordingGfxDevice
{
public:
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color) override
    {
        // Counting shows that the per-sprite path really ran; without that, the test could compare
        // the one-call path with itself.
        ++sprites;
        RecordingGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
    }
    int sprites = 0;
};

// The batch's sprite and tint change, runs of one sprite repeat a tint or not, a record has no
// sprite: the one-call batch writes the bytes of one call per sprite, with every encoding of the
// kernels and with every vertex layout a sprite batch takes.
TEST_F(SpriteRendererTest, OneCallPerBatchWritesTheBytesOfOneCallPerSprite)
{
    // Sprites of 3 and 6 vertices mix with the quads, so the kernels also meet vertex counts that
    // are not whole quads. Some of their z values are non-zero, which makes the matrices' z scale
    // visible in the output.
    StoredSprite triangle;
    triangle.vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0.5F), Vector3f(0, 2, 0)};
    triangle.indices = {0, 1, 2};
    Sprite& odd = ReadSprite(triangle);
    odd.AwakeFromLoad(kDefaultAwakeFromLoad);
    StoredSprite hexagon;
    hexagon.vertices = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 1, 0), Vector3f(2, 2, 1), Vector3f(0, 2, 0), Vector3f(-1, 1, 0)};
    hexagon.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    Sprite& six = ReadSprite(hexagon);
    six.AwakeFromLoad(kDefaultAwakeFromLoad);
    Sprite& narrow = NewSprite(nullptr, Rectf(0, 0, 100, 100), Vector2f(0.5F, 0.5F));
    Sprite& wide = NewSprite(nullptr, Rectf(0, 0, 200, 100), Vector2f(0.25F, 0.5F));
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 0.5F), grey(0.5F, 0.5F, 0.5F, 1);
    const std::vector<std::pair<Sprite*, ColorRGBAf>> shown = {
        {&narrow, red}, {&narrow, red}, {&narrow, blue}, {&wide, blue}, {nullptr, red}, {&odd, grey},
        {&odd, grey},   {&six, red},    {&narrow, grey}, {&narrow, grey}, {&wide, red}};
    std::vector<BatchInstanceData> records;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        SpriteRenderer& renderer = RendererFor(shown[i].first);
        renderer.SetColor(shown[i].second);
        Matrix4x4f matrix;
        // Each record gets a different matrix, so using a neighbour's matrix changes the bytes.
        // Record 4, for example, has translation (4, -2, 0.25), a shear of 0.5 * (4 % 3) = 0.5 and
        // a z scale of 5.
        matrix.SetTranslate(Vector3f(float(i), -0.5F * float(i), 0.25F));
        matrix.Get(0, 1) = 0.5F * float(i % 3);
        matrix.Get(2, 2) = 1.0F + float(i);
        records.push_back(BatchInstanceData{matrix, &renderer, 0, 0});
    }
    const std::vector<std::pair<ShaderChannel, VertexComponent>> layouts[] = {
        {},
        {{kShaderChannelNormal, kVertexCompNormal}},
        {{kShaderChannelNormal, kVertexCompNormal}, {kShaderChannelTangent, kVertexCompTexCoord1}}};
    // SSE2, AVX, AVX-512: each has its own quad-row path.
    for (int encoding = 0; encoding < 3; ++encoding)
        for (const auto& extra : layouts)
        {
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", extra channels " << extra.size());
            // Pass 0 turns both switches off, pass 1 turns on AVX, and pass 2 turns on AVX and
            // AVX-512 together.
            TransformNEON::UseAVXEncoding(encoding > 0);
            TransformNEON::UseAVX512Encoding(encoding > 1);
            // Works on a copy, so the extra channels of one layout do not carry over into the
            // next.
            ChannelAssigns channels = m_Channels;
            for (const auto& [channel, component] : extra)
                channels.Bind(channel, component);
            // New recorders in each pass keep the written bytes of different encodings and layouts
            // apart.
            RecordingGfxDevice batched;
            OneSpriteAtATimeDevice single;
            for (RecordingGfxDevice* device : {static_cast<RecordingGfxDevice*>(&batched), static_cast<RecordingGfxDevice*>(&single)})
            {
                SetGfxDevice(device);
                SpriteRenderer::RenderMultiple(records.data(), records.size(), channels);
            }
            // Both recorders are destroyed at the end of this pass, so the current device must be
            // moved off them first.
            SetGfxDevice(&m_Sprites);
            // Eleven records, one of them without a sprite, give ten calls.
            EXPECT_EQ(single.sprites, 10);
            const RecordingDynamicVBO& one = batched.GetRecordingDynamicVBO();
            const RecordingDynamicVBO& each = single.GetRecordingDynamicVBO();
            // Seven quads, two triangles and one hexagon: 7 * 4 + 2 * 3 + 6 = 40 vertices.
            EXPECT_EQ(one.VertexCount(), 40u);
            EXPECT_EQ(one.vertices, each.vertices);
            EXPECT_EQ(one.chunkIndices, each.chunkIndices);
            // The fixed offset of 12 used below is meant for the layout without extra channels.
            if (!extra.empty())
                continue;
            // Every record's vertices carry its own tint (after the 12 bytes of the position).
            size_t vertex = 0;
            // The vertex counter runs on across records, and the null check makes the record
            // without a sprite add no vertices, as in the drawn chunk.
            for (const auto& [sprite, tint] : shown)
                for (uint32_t k = 0; sprite != nullptr && k < sprite->GetRenderDataForPlayMode().vertices.size(); ++k, ++vertex)
                {
                    ColorRGBA32 written;
                    std::memcpy(&written, one.vertices.data() + vertex * one.Stride() + 12, sizeof(written));
                    EXPECT_EQ(written, ColorRGBA32(tint)) << "vertex " << vertex;
                }
        }
    // The switches are static state shared with later tests, so both are left on whichever pass
    // ran last.
    TransformNEON::UseAVXEncoding(true);
    TransformNEON::UseAVX512Encoding(true);
}

TEST_F(SpriteRendererTest, TheTintIsConvertedToLinearSpaceBeforeItBecomesBytes)
{
    Sprite& sprite = NewSprite(nullptr, Rectf(0, 0, 100, 100), Vector2f(0.5F, 0.5F));
    SpriteRenderer& renderer = RendererFor(&sprite);
    renderer.SetColor(ColorRGBAf(0.5F, 0.04F, 1.0F, 0.5F));
    // Without a colour space source the tint is just scaled and rounded: 0.5 * 255 = 127.5 gives
    // 128, and 0.04 * 255 = 10.2 gives 10.
    EXPECT_EQ(renderer.GetDrawColor(), ColorRGBA32(128, 10, 255, 128));
    // In linear space 0.5 becomes about 0.214, or 55 as a byte, and 0.04 becomes about 0.0031,
    // which rounds to 1. The two channels cover the power curve and the straight segment near
    // black. Alpha is not converted and stays 128.
    SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); });
    // r = ((0.5 + 0.055) / 1.055)^2.4, g = 0.04 / 12.92.
    EXPECT_EQ(renderer.GetDrawColor(), ColorRGBA32(55, 1, 255, 128));

    // A single sprite writes it into every vertex (position, colour, uv).
    renderer.Render(0, m_Channels);
    const RecordingDynamicVBO& chunk = m_Sprites.GetRecordingDynamicVBO();
    ASSERT_EQ(chunk.VertexCount(), 4u);
    ASSERT_EQ(chunk.IndexCount(), 6u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        ColorRGBA32 written;
        std::memcpy(&written, chunk.vertices.data() + i * chunk.Stride() + 12, sizeof(written));
        EXPECT_EQ(written, ColorRGBA32(55, 1, 255, 128));
    }
}

TEST_F(SpriteRendererTest, TheSpriteTextureReachesThePropertyBlock)
{
    const Lumaform::FastPropertyName mainTex = RegisterTestPropertyName("_MainTex");
    const Lumaform::FastPropertyName texelSize = RegisterTestPropertyName("_MainTex_TexelSize");
    Texture2D& texture = NewTexture(256, 128);
    SpriteRenderer& renderer = RendererFor(&NewSprite(&texture, Rectf(0, 0, 10, 10), Vector2f(0, 0)));
    // The pointer is fetched once and read again after the sprite changes, so the test also relies
    // on the renderer updating the same block in place.
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    uint32_t id;
    // The block carries the texture id as the bit pattern of a float. It must be copied bit for
    // bit, as a numeric conversion would give another number.
    std::memcpy(&id, block->FindFloat(mainTex), sizeof(id));
    EXPECT_EQ(id, texture.GetUnscaledTextureID().m_ID);
    EXPECT_EQ(*block->FindVector(texelSize), Vector4f(1.0F / 256, 1.0F / 128, 256, 128));
    const uint32_t texturedHash = renderer.GetCustomPropertiesHash();

    renderer.SetSprite(PPtr<Sprite>(&NewSprite(nullptr, Rectf(0, 0, 10, 10), Vector2f(0, 0))));
    // A sprite without a texture must overwrite the old entries with zeros; leaving them would
    // keep the previous texture bound. The hash has to change too.
    std::memcpy(&id, block->FindFloat(mainTex), sizeof(id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(*block->FindVector(texelSize), Vector4f(0, 0, 0, 0));
    EXPECT_NE(renderer.GetCustomPropertiesHash(), texturedHash);

    // Bounds are the sprite's; shadows are off.
    renderer.UpdateLocalAABB();
    // 10 pixels at 100 per unit are 0.1 units, so the half size is 0.05. The z extent of 0.1 keeps
    // the flat sprite's box from having no depth.
    EXPECT_EQ(renderer.GetTransformInfoNoUpdate().localAABB.GetExtent(), Vector3f(0.05F, 0.05F, 0.1F));
    EXPECT_FALSE(renderer.GetCastShadows());
    EXPECT_FALSE(renderer.GetReceiveShadows());
}

TEST_F(SpriteRendererTest, TheStoredFormEndsWithTheSpriteAndTheColour)
{
    Sprite& sprite = NewSprite(nullptr, Rectf(0, 0, 10, 10), Vector2f(0, 0));
    SpriteRenderer& renderer = RendererFor(&sprite);
    renderer.SetColor(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F));
    const dynamic_array<uint8_t> written = WrittenBytes(renderer);
    // The tail is 24 bytes: two 32-bit integers for the sprite reference, then four floats. The
    // differing colour values would reveal swapped channels. Comparing just the tail leaves the
    // fields written before it open.
    const dynamic_array<uint8_t> tail = StoredBytes().Int32(sprite.GetInstanceID()).Int32(0).Float(0.25F).Float(0.5F).Float(0.75F).Float(1.0F).Bytes();
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(written.end() - tail.size(), written.end()), std::vector<uint8_t>(tail.begin(), tail.end()));

    // Read back into a fresh renderer and awake: the sprite's texture reaches the property block.
    SpriteRenderer& read = RendererFor(nullptr);
    ReadObjectFromVector(&read, written);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read.GetSprite().GetInstanceID(), sprite.GetInstanceID());
    EXPECT_EQ(read.GetColor().b, 0.75F);
    EXPECT_NE(read.GetCustomProperties(), nullptr);
}

TEST_F(SpriteRendererTest, OnlyObjectReferenceCurvesOnTheSpriteBind)
{
    IAnimationBinding* binding = GetGenericAnimationBindingCache()->GetCustomBinding(23);
    ASSERT_NE(binding, nullptr);
    GenericBinding generic;
    // Starts at a non-zero value, so the 0 checked after the successful call must have been
    // written by it.
    generic.attribute = 7;
    // Each refused call has one condition wrong: first the right name without an object reference,
    // then an object reference on another name.
    EXPECT_FALSE(binding->GenerateBinding("m_Sprite", false, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_Color", true, generic));
    EXPECT_TRUE(binding->GenerateBinding("m_Sprite", true, generic));
    EXPECT_EQ(generic.attribute, 0u);

    Sprite& first = NewSprite(nullptr, Rectf(0, 0, 10, 10), Vector2f(0, 0));
    Sprite& second = NewSprite(nullptr, Rectf(0, 0, 10, 10), Vector2f(0, 0));
    SpriteRenderer& renderer = RendererFor(&first);
    BoundCurve bound;
    bound.target = &renderer;
    EXPECT_EQ(binding->BindValue(renderer, generic, bound), ClassID_Sprite);
    // The setter and getter are given the bound curve, not the renderer, so they reach it through
    // the target set above. Using a second sprite shows that the value really changed.
    binding->SetPPtrValue(bound, second.GetInstanceID());
    EXPECT_EQ(binding->GetPPtrValue(bound), second.GetInstanceID());
}
} // namespace
