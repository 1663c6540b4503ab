// The context glue over the shell on real OpenGL ES contexts (Mesa, headless).
#include <gtest/gtest.h>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Platform/EAGL/EAGL.h"
#include "PlatformDependent/iPhonePlayer/ContextGLES.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Classes/ShellFixture.h"

namespace
{
class ContextGlue : public QuarnTest::ShellFixture
{
protected:
    // The glue's contexts go first, while the shell that the fixture takes down still exists.
    void TearDown() override
    {
        ContextGLES::Destroy();
        ShellFixture::TearDown();
    }
};

TEST_F(ContextGlue, ContextCreationMakesTheMainScreensContextCurrent)
{
    Launch(apiOpenGLES2, true);
    RenderManager::InitializeClass();
    EXPECT_TRUE(ContextGLES::Create(2));
    EAGLContext* mainContext = QuarnGetMainScreenContextGLES();
    ASSERT_NE(mainContext, nullptr);
    EXPECT_NE(mainContext, dataContext.get());
    EXPECT_EQ(EAGLContext::CurrentContext(), mainContext);
    EXPECT_EQ(ContextGLES::GetDataContext(), dataContext.get());
    // Copied before CleanupClass, since the manager cannot be asked afterwards.
    const Rectf rect = GetRenderManager().GetWindowRect();
    RenderManager::CleanupClass();
    EXPECT_EQ(rect.x, 0);
    EXPECT_GT(rect.width, 0);
    EXPECT_GT(rect.height, 0);

    // Starts as true, so the later false proves that the call wrote to it. A valid context needs
    // no reload.
    bool reload = true;
    EXPECT_TRUE(ContextGLES::IsValid());
    EXPECT_TRUE(ContextGLES::HandleInvalidState(&reload));
    EXPECT_FALSE(reload);

    // Release leaves no context current. Acquiring through the GLES30 function brings back the
    // same main context, although this one was created for version 2.
    ReleaseGLES20Context();
    EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
    AcquireGLES30Context();
    EXPECT_EQ(EAGLContext::CurrentContext(), mainContext);
}

TEST_F(ContextGlue, WithoutADataContextCreationReportsFailure)
{
    // Same launch as above apart from the flag, so the missing data context alone accounts for the
    // failure.
    Launch(apiOpenGLES2, false);
    EXPECT_FALSE(ContextGLES::Create(2));
}

} // namespace
