// The camera's depth-texture shaders of the game's data build and run on real OpenGL ES 2.0 and 3.0
// contexts (their programs compile and link, so the shaders are supported).
#include <gtest/gtest.h>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

namespace
{
class DepthTextureShadersGLES : public MaterialGLESFixture
{
};

TEST_P(DepthTextureShadersGLES, BothAreSupported)
{
    for (const char* resource : {"Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader", "BlitCopy.shader",
                                 "Internal-Halo.shader", "Internal-Flare.shader", "Shadow-ScreenBlur.shader",
                                 "Shadow-ScreenBlurRotated.shader",
                                 "Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                 "Internal-CombineDepthNormals.shader"})
    {
        SCOPED_TRACE(resource);
        Shader* shader = m_Scene.NewMaterial(GetBuiltinShaderText(resource)).GetShader();
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->IsSupported());
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, DepthTextureShadersGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
