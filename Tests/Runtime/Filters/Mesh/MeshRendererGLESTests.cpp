// Mesh and sprite renderers drawing on the real OpenGL ES 2.0 and 3.0 devices, read back as pixels:
// batched draws against the same objects drawn one by one, and texels through both renderers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using QuarnTest::RGBA8;

// The position goes through the object's matrix, so the same mesh can be drawn at many places and
// the batched and single draws can be compared.
const char kVertexColorProgram[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 color;\nvoid main() { color = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvarying lowp vec4 color;\nvoid main() { gl_FragColor = color; }\n#endif\n";

// The texel at the vertex's first coordinate times the vertex colour.
const char kTintedTextureProgram[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
    "void main() { color = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }\n#endif\n";

// Moves in the plane of the target only; z stays 0.
Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m;
    return m.SetTranslate(Vector3f(x, y, 0));
}

class RendererGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        // The engine must run before the device starts and, in TearDown, until the device is gone,
        // because the device still frees memory while it shuts down.
        m_Engine = std::make_unique<ScopedEngine>(EngineBootstrapOptions());
        GfxDeviceGLESFixture::SetUp();
    }
    // Assets give their buffers and fences back to the device that made them.
    void TearDown() override
    {
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }

    // The class ID and T must name the same component type, as the caller passes them separately.
    // The transform is added before the renderer.
    template<class T> T& NewRenderer(int classID)
    {
        Quarn::GameObject& gameObject = NewGameObject("Drawn");
        AddComponentOfClass(gameObject, ClassID_Transform);
        return AddComponentOfClass<T>(gameObject, classID);
    }

    // A cube of half-size h around the origin, each face in its own colour.
    Mesh& NewCube(float h)
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colors;
        std::vector<uint32_t> indices;
        // Face / 2 picks the axis and the remainder its sign: face 3 is axis 1 with -1, so it
        // points to (0, -1, 0). The other two axes, here z and x, span the face.
        for (int face = 0; face < 6; ++face)
        {
            const Vector3f n = axes[face / 2] * (face % 2 == 0 ? 1.0F : -1.0F);
            const Vector3f u = axes[(face / 2 + 1) % 3];
            const Vector3f v = axes[(face / 2 + 2) % 3];
            // Each face gets four vertices of its own instead of sharing the cube's eight corners,
            // since a shared corner could carry only one colour.
            const uint32_t base = uint32_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // The corners go round the face: (-1, -1), (1, -1), (1, 1), (-1, 1). Both
                // triangles below start at the first corner and share the diagonal to the third.
                const float su = corner == 1 || corner == 2 ? 1.0F : -1.0F;
                const float sv = corner >= 2 ? 1.0F : -1.0F;
                positions.push_back((n + u * su + v * sv) * h);
                // Stays within a byte for all six faces: face 5 gives (230, 75, 250).
                colors.push_back(ColorRGBA32(uint8_t(40 * face + 30), uint8_t(250 - 35 * face), uint8_t(face * 50), 255));
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        mesh.SetVertices(positions.data(), 24);
        mesh.SetColors(colors.data(), 24);
        mesh.SetIndices(indices.data(), 36, 0, kPrimitiveTriangles);
        return mesh;
    }

    // Expects the texels row by row, the first row being the one at v = 0, and no more than width
    // * height of them, as the count is not checked.
    Texture2D& NewTexture(int width, int height, const std::vector<RGBA8>& texels)
    {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        for (size_t i = 0; i < texels.size(); ++i)
        {
            uint8_t* bytes = texture.GetRawImageData() + i * 4;
            bytes[0] = texels[i].r, bytes[1] = texels[i].g, bytes[2] = texels[i].b, bytes[3] = texels[i].a;
        }
        // Nearest filtering shows one texel per pixel unmixed, so the tests can compare exact
        // values.
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        texture.Apply(false, false);
        return texture;
    }

    // Goes row by row, so pixel (x, y) is element y * kSize + x and two images can be compared as
    // whole vectors.
    std::vector<RGBA8> ReadAll() const
    {
        std::vector<RGBA8> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

// Draws the same records once as a batch and once one by one, and requires equal images. The
// singly drawn image serves as the reference, so no expected colours are written down.
TEST_P(RendererGLESTests, TwentyBatchedCubesReadBackThePixelsOfTheCubesDrawnSingly)
{
    // On a target 32 pixels wide a unit is 16 pixels, so a cube is 2 pixels across and the grid
    // below leaves gaps between them.
    Mesh& cube = NewCube(0.0625F);
    std::vector<BatchInstanceData> records;
    for (int i = 0; i < 20; ++i)
    {
        MeshRenderer& renderer = NewRenderer<MeshRenderer>(ClassID_MeshRenderer);
        renderer.SetSharedMesh(PPtr<Mesh>(&cube));
        // Five columns and four rows: i = 7 is column 2 of row 1, at (0, -0.25).
        records.push_back(BatchInstanceData{Translation(-0.75F + 0.375F * float(i % 5), -0.75F + 0.5F * float(i / 5)),
                                            &renderer, 0, 0});
    }
    auto program = MakeProgram(kVertexColorProgram);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();

    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 0, 0, 0, 0);
    MeshRenderer::RenderMultiple(records.data(), records.size(), channels);
    // Read before the next clear, which wipes the batched image.
    const std::vector<RGBA8> batched = ReadAll();

    ClearTo(0, 0, 0, 1);
    for (const BatchInstanceData& record : records)
    {
        UseProgram(*program, 0, 0, 0, 0);
        // A single draw needs its matrix set up front, while RenderMultiple takes the transforms
        // from the records.
        SetupObjectMatrix(record.xform, record.xformType);
        record.renderer->Render(record.subsetIndex, channels);
    }
    EXPECT_EQ(batched, ReadAll());
    // The cubes were drawn at all: the first one covers pixel (4, 4).
    EXPECT_NE(ReadPixel(4, 4), (RGBA8{0, 0, 0, 255}));
    // The corner lies outside the cubes and must keep the clear colour, so an image filled all
    // over would fail too.
    EXPECT_EQ(ReadPixel(0, 0), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(RendererGLESTests, ATexturedQuadMeshShowsItsTexels)
{
    const std::vector<RGBA8> texels = {{250, 0, 0, 255}, {0, 250, 0, 255}, {0, 0, 250, 255}, {250, 250, 250, 255}};
    Texture2D& texture = NewTexture(2, 2, texels);
    Mesh& quad = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The program multiplies texel and vertex colour, so white lets the texels through unchanged.
    const ColorRGBA32 white[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                  ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    // Positions come first, because the other channels must match the vertex count.
    quad.SetVertices(positions, 4);
    quad.SetUv(0, uv, 4);
    quad.SetColors(white, 4);
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    quad.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    MeshRenderer& renderer = NewRenderer<MeshRenderer>(ClassID_MeshRenderer);
    renderer.SetSharedMesh(PPtr<Mesh>(&quad));

    auto program = MakeProgram(kTintedTextureProgram);
    ClearTo(0, 0, 0, 0);
    UseProgram(*program, 0, 0, 0, 0);
    // The renderer is called directly, without a material, so the test binds the texture itself.
    Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
    SetupObjectMatrix(Matrix4x4f::identity, 0);
    renderer.Render(0, *program->output.GetChannelAssigns());
    // The quad fills the target, so a texel covers 16 by 16 pixels and these are points near the
    // four middles. Texels 2 and 3 are the upper row, at y = 24.
    EXPECT_EQ(ReadPixel(8, 8), texels[0]);
    EXPECT_EQ(ReadPixel(24, 8), texels[1]);
    EXPECT_EQ(ReadPixel(8, 24), texels[2]);
    EXPECT_EQ(ReadPixel(24, 24), texels[3]);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Draws one sprite alone, then two as a batch, and checks the same four texels in each sprite.
TEST_P(RendererGLESTests, ATintedSpriteReadsBackTexelTimesTintAloneAndInABatch)
{
    const std::vector<RGBA8> texels = {{200, 100, 40, 255}, {60, 220, 120, 255}, {20, 40, 240, 255}, {250, 250, 250, 255}};
    Texture2D& texture = NewTexture(2, 2, texels);
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Two pixels per unit: the sprite spans -0.5..0.5.
    sprite.Initialize(&texture, Rectf(0, 0, 2, 2), Vector2f(0.5F, 0.5F), 2, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.AwakeFromLoad(kDefaultAwakeFromLoad);
    SpriteRenderer& left = NewRenderer<SpriteRenderer>(ClassID_SpriteRenderer);
    SpriteRenderer& right = NewRenderer<SpriteRenderer>(ClassID_SpriteRenderer);
    for (SpriteRenderer* renderer : {&left, &right})
    {
        renderer->SetSprite(PPtr<Sprite>(&sprite));
        // Factors of exactly 1 and 0 need no rounding: texel (200, 100, 40) must read back as
        // (200, 0, 40).
        renderer->SetColor(ColorRGBAf(1.0F, 0.0F, 1.0F, 1.0F));
    }
    // A sprite is one unit wide, so centres at -0.5 and 0.5 put one in each half of the target,
    // side by side.
    const BatchInstanceData records[2] = {{Translation(-0.5F, 0), &left, 0, 0}, {Translation(0.5F, 0), &right, 0, 0}};
    auto program = MakeProgram(kTintedTextureProgram);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    auto tinted = [&](int texel) { return RGBA8{texels[size_t(texel)].r, 0, texels[size_t(texel)].b, 255}; };
    // x0 is the first pixel column of the sprite's half. The sprite spans y from 8 to 24, so its
    // two texel rows are sampled at 12 and 20.
    auto expectSprite = [&](int x0) {
        EXPECT_EQ(ReadPixel(x0 + 4, 12), tinted(0));
        EXPECT_EQ(ReadPixel(x0 + 12, 12), tinted(1));
        EXPECT_EQ(ReadPixel(x0 + 4, 20), tinted(2));
        EXPECT_EQ(ReadPixel(x0 + 12, 20), tinted(3));
    };

    ClearTo(0, 0, 0, 0);
    UseProgram(*program, 0, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
    SetupObjectMatrix(records[0].xform, 0);
    left.Render(0, channels);
    expectSprite(0);
    // This pixel belongs to the right sprite, which is not drawn yet, so it must still be clear.
    EXPECT_EQ(ReadPixel(20, 16), (RGBA8{0, 0, 0, 0}));

    ClearTo(0, 0, 0, 0);
    UseProgram(*program, 0, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
    SpriteRenderer::RenderMultiple(records, 2, channels);
    // The left half must look as it did when drawn alone, and the right half must show the same
    // sprite 16 pixels further on.
    expectSprite(0);
    expectSprite(16);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Supplies the device versions as parameters; without it the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(GLES, RendererGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
