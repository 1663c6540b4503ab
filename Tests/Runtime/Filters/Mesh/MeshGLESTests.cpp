// A mesh made from code, drawn from its shared buffer by the real OpenGL ES 2.0 and 3.0 devices and
// read back as pixels, before and after its colours change.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
using QuarnTest::RGBA8;

class MeshGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    // The run time outlives the device: the 3.0 device's buffer pool frees its buffers' records only
    // when the device goes, and frees after the memory manager stopped are dropped.
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>(EngineBootstrapOptions());
        GfxDeviceGLESFixture::SetUp();
    }
    void TearDown() override
    {
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }
    // Paints each vertex's colour.
    std::unique_ptr<Program> MakeVertexColorProgram()
    {
        return MakeProgram("#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nvarying lowp vec4 color;\n"
                           "void main() { color = _glesColor; gl_Position = _glesVertex; }\n#endif\n"
                           "#ifdef FRAGMENT\nvarying lowp vec4 color;\nvoid main() { gl_FragColor = color; }\n#endif\n");
    }
    void Draw(Mesh& mesh, Program& program)
    {
        const ChannelAssigns& channels = *program.output.GetChannelAssigns();
        VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
        ASSERT_NE(vbo, nullptr);
        UseProgram(program, 0, 0, 0, 0);
        const SubMesh& sub = mesh.GetSubMesh(0);
        vbo->DrawVBO(channels, sub.firstByte, sub.indexCount, GfxPrimitiveType(sub.topology), sub.firstVertex, sub.vertexCount);
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_P(MeshGLESTests, AColouredMeshReadsBackItsColoursAndTheNewOnesAfterSetColors)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Two quads: the left half of the target and the right half.
    const Vector3f positions[8] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 8);
    const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    const ColorRGBA32 first[8] = {red, red, red, red, green, green, green, green};
    mesh.SetColors(first, 8);
    const uint32_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ASSERT_TRUE(mesh.SetIndices(indices, 12, 0, kPrimitiveTriangles));
    auto program = MakeVertexColorProgram();

    ClearTo(0, 0, 0, 1);
    Draw(mesh, *program);
    EXPECT_EQ(ReadPixel(4, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(27, 16), (RGBA8{0, 255, 0, 255}));

    const ColorRGBA32 second[8] = {blue, blue, blue, blue, white, white, white, white};
    mesh.SetColors(second, 8);
    ClearTo(0, 0, 0, 1);
    Draw(mesh, *program);
    EXPECT_EQ(ReadPixel(4, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(27, 16), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    DestroySingleObject(&mesh);
}

INSTANTIATE_TEST_SUITE_P(GLES, MeshGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
