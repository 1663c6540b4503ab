// Procedural outputs generated over our kit, integrated into their textures on the OpenGL ES 3.0
// device (Mesa), drawn over the target and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Platform/SubstanceKit/SubstancePackageBuilder.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

// Both stages share one string and are told apart by the VERTEX and FRAGMENT defines. Clip
// positions from -1 to 1 become texture coordinates from 0 to 1, so the quad spreads the whole
// texture over the target.
const char* const kSampler2D = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                               "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                               "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";

template<class T> T* New()
{
    return CreateObjectFromCode<T>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
}

// Brings up the engine and the substance system on top of the device fixture, and owns the quad
// and sampling program with which a generated texture is drawn and read back.
class ProceduralGLES : public QuarnTest::GfxDeviceGLES30Fixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GfxDeviceGLES30Fixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this return the
        // engine would start on a device whose setup had failed.
        if (HasFatalFailure())
            return;
        RegisterClass_SubstanceArchive();
        RegisterClass_ProceduralMaterial();
        RegisterClass_ProceduralTexture();
        EngineBootstrapOptions options;
        // The three classes are registered beforehand, as the engine is started with the class
        // list taken here.
        options.classIDs = GameClassIDs();
        m_Engine = new ScopedEngine(options);
        CreateSubstanceSystem(false);
        m_Quad = MakeQuads({{-1, -1, 1, 1, 0}});
    }
    void TearDown() override
    {
        // The quad is null when SetUp returned early. It and the program are released before the
        // base TearDown, which runs last just as the base SetUp ran first.
        if (m_Quad)
            Device().DeleteVBO(m_Quad);
        m_Sampler.reset();
        delete m_Engine;
        DestroySubstanceSystem();
        QuarnTest::GfxDeviceGLES30Fixture::TearDown();
    }
    ::testing::AssertionResult PatternReadsBack(ProceduralTexture& texture, int size, uint32_t seed)
    {
        // Built on first use and kept for the later comparisons of the same test.
        if (m_Sampler == nullptr)
            m_Sampler = MakeProgram(kSampler2D);
        // A clear colour of zero keeps the result of an earlier draw from being taken for this
        // one.
        ClearTo(0, 0, 0, 0);
        UseProgram(*m_Sampler, 0, 0, 0, 0);
        Device().SetTexture(kShaderFragment, 0, 0, texture.GetTextureID(), kTexDim2D, 0);
        m_Quad->DrawVBO(*m_Sampler->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
        const int kSize = QuarnTest::GfxDeviceGLESHarness::kSize;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The fourth component is expected to repeat the pattern of channel 0.
                const RGBA8 expected{substancePatternValue(10, 0, x, y, seed), substancePatternValue(10, 1, x, y, seed),
                                     substancePatternValue(10, 2, x, y, seed), substancePatternValue(10, 0, x, y, seed)};
                // Samples the middle of the square that each texel covers. On a 64-pixel target a
                // 4x4 texture has 16-pixel squares, read at 8, 24, 40 and 56.
                const RGBA8 pixel = ReadPixel(kSize / size * x + kSize / size / 2, kSize / size * y + kSize / size / 2);
                if (pixel != expected)
                    return ::testing::AssertionFailure() << "texel " << x << ", " << y << " reads " << pixel << ", not " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    ScopedEngine* m_Engine = nullptr;
    std::unique_ptr<Program> m_Sampler;
    VBO* m_Quad = nullptr;
};

// Generates three times and compares against the kit's pattern. The expected seed is 16 times the
// sum of the input values: (2 + 2 + 0.5) * 16 = 64 + 8, then (2 + 2 + 2) * 16 = 64 + 32, and
// finally (1 + 1 + 2) * 16 = 32 + 32.
TEST_F(ProceduralGLES, GeneratedOutputsDrawTheKitsPatternAndFollowTheirInputs)
{
    SubstanceArchive* package = New<SubstanceArchive>();
    const std::vector<char> bytes =
        BuildSubstancePackage({{"Bricks", 2, 2, {10}, {{20, 8, "$outputsize", {2, 2, 0, 0}}, {21, 0, "mortar", {0.5f, 0, 0, 0}}}}});
    package->SetPackageData(bytes.data(), bytes.size());

    ProceduralMaterial* material = New<ProceduralMaterial>();
    material->SetSubstanceFlags(0);
    material->SetSubstancePackagePPtr(package);
    material->SetPrototypeName("Bricks");
    ProceduralTexture* texture = New<ProceduralTexture>();
    // Package and output identifiers are both 10 here: the upper half keeps the package's, the
    // lower half is the one that linking replaces.
    texture->SetSubstanceTextureUID((uint64_t(10) << 32) | 10);
    texture->SetOutputFormat(1);
    texture->SetMipmapCount(1);
    texture->FixNormalUsageAndFormatAtRuntime();
    // Nearest filtering returns a texel's exact value; blending with neighbours would break the
    // exact comparison.
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    material->GetTextures().push_back(texture);
    SubstanceInput size, mortar;
    size.name = "$outputsize";
    size.internalType = 8;
    size.internalIdentifier = 20;
    // Sizes are given as powers of two: 2 means 1 << 2 = 4 texels per side, and the later value 1
    // gives the width of 2.
    size.value.scalar[0] = size.value.scalar[1] = 2;
    mortar.name = "mortar";
    mortar.internalIdentifier = 21;
    mortar.value.scalar[0] = 0.5f;
    material->GetSubstanceInputs() = {size, mortar};
    material->AwakeDependencies(false);

    // The worker links and generates; the wait integrates on this (the GL) thread.
    SubstanceSystem& system = GetSubstanceSystem();
    system.StartWorker();
    auto generate = [&]() {
        material->RebuildTextures();
        system.WaitFinished(nullptr);
    };
    generate();
    // Stops here if nothing was uploaded, as the drawing below needs a device texture.
    ASSERT_EQ(texture->GetUploadState(), 4);
    EXPECT_TRUE(PatternReadsBack(*texture, 4, 64 + 8));

    material->SetSubstanceVector("mortar", Vector4f(2, 0, 0, 0));
    generate();
    EXPECT_TRUE(PatternReadsBack(*texture, 4, 64 + 32));

    material->SetSubstanceVector("$outputsize", Vector4f(1, 1, 0, 0));
    generate();
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_TRUE(PatternReadsBack(*texture, 2, 32 + 32));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    // The worker has to end before TearDown destroys the system it runs in.
    system.StopWorker();
}
} // namespace
