// Textures uploaded by the texture classes to the OpenGL ES 2.0 device on a real context (Mesa),
// drawn over the target and read back.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/GfxDevice/opengles20/GfxDeviceGLES20Fixture.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
using QuarnTest::RGBA8;

// Each test draws one texture over the whole target with a plain sampling program and compares
// pixels read back. SetUp builds the program and the quad, the test fills and uploads its texture,
// and Draw ties them together.
class TextureGLES20Test : public QuarnTest::GfxDeviceGLES20Fixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because MakeProgram and MakeQuad below need its device.
        GfxDeviceGLES20Fixture::SetUp();
        // One engine for the process: the GLES layer keeps names it interned while the run time was up.
        static ScopedEngine* engine = [] {
            EngineBootstrapOptions options;
            options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_Cubemap, ClassID_Texture3D};
            // The engine is allocated once and never deleted, so later tests in the process find
            // it already running.
            return new ScopedEngine(options);
        }();
        (void)engine;
        // The vertex stage maps clip coordinates -1..1 to uv 0..1: x = -1 gives 0 and x = 1 gives
        // 1, so the first stored row lands at the bottom of the target.
        m_Sampler = MakeProgram("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                                "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                                "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                                "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n");
        m_Quad = MakeQuad();
    }
    void TearDown() override
    {
        // The quad, the program and the textures belong to the device, so they are given up before
        // the base fixture takes it down.
        Device().DeleteVBO(m_Quad);
        m_Sampler.reset();
        builtintex::ResetBuiltinTextures();
        DeleteAllObjects();
        GfxDeviceGLES20Fixture::TearDown();
    }
    // Two triangles over the whole target.
    VBO* MakeQuad()
    {
        static const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        // Both triangles share the diagonal from the bottom-left to the top-right corner, so four
        // vertices and six indices cover the target without a gap.
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        VBO* vbo = Device().CreateVBO();
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        // Three floats of 4 bytes each per vertex, with nothing between vertices, give 12.
        data.streams[0].stride = 12;
        // The structure takes a mutable pointer, hence the cast. The arrays are static, so they
        // stay valid however long the buffer refers to them.
        data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(positions));
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = const_cast<uint16_t*>(indices);
        index.count = 6;
        vbo->UpdateIndexData(index);
        return vbo;
    }
    void Draw(Texture& texture)
    {
        // A target cleared to transparent black differs from the opaque texels both tests expect,
        // so a draw that does nothing fails them.
        ClearTo(0, 0, 0, 0);
        UseProgram(*m_Sampler, 0, 0, 0, 0);
        Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
        m_Quad->DrawVBO(*m_Sampler->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    }

    std::unique_ptr<Program> m_Sampler;
    VBO* m_Quad = nullptr;
};
} // namespace

TEST_F(TextureGLES20Test, EachTexelOfAPointFilteredTextureReadsBack)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Rows are stored one after another at 4 bytes a texel: texel (2, 1) starts at byte (1
            // * 4 + 2) * 4 = 24.
            uint8_t* texel = texture->GetRawImageData() + (y * 4 + x) * 4;
            // Red takes 10, 50, 90, 130 and green 20, 60, 100, 140. The two sets share no value,
            // so swapped axes or channels show up in the comparison.
            texel[0] = uint8_t(40 * x + 10);
            texel[1] = uint8_t(40 * y + 20);
            texel[2] = uint8_t(60 + 10 * (x + y));
            texel[3] = 255;
        }
    // Point filtering makes a pixel take exactly one texel. It is set before Apply so that the
    // upload already carries it.
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->Apply(false, false);
    Draw(*texture);
    // Each texel covers 8 x 8 pixels of the 32 x 32 target, the first row at the bottom.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ReadPixel(8 * x + 4, 8 * y + 4),
                      (RGBA8{uint8_t(40 * x + 10), uint8_t(40 * y + 20), uint8_t(60 + 10 * (x + y)), 255}))
                << "texel " << x << ", " << y;
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(TextureGLES20Test, TheWhiteBuiltInReadsBackWhite)
{
    builtintex::GenerateBuiltinTextures();
    Draw(*builtintex::GetWhiteTexture());
    // Both ends and the middle of the diagonal show that the texture covers the whole target.
    for (int p : {0, 16, 31})
        EXPECT_EQ(ReadPixel(p, p), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
