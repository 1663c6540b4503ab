/*
 * Checks that surfaces built over real OpenGL ES contexts get the sizes, formats and attachments
 * their settings ask for, and that a repainted frame's colour arrives in the on-screen buffer.
 * Tests launch the shell, set the recording engine's answers and only then call InitGraphics,
 * because the surfaces are built from those answers at that point. The fixture's helpers read GL
 * state back in the display's own context. One parameterised body covers combinations of API,
 * sample count, formats and extensions, and the last test records the order of the plug-in
 * callbacks.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <regex>
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

// Channels are widened to int so that failures print numbers rather than characters.
struct Pixel
{
    int r, g, b, a;
};

class Surfaces : public QuarnTest::ShellFixture
{
protected:
    // The on-screen buffer's pixel, read in the display's own context.
    Pixel SystemPixel(int x, int y)
    {
        QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
        // Framebuffer objects are not shared between contexts, even within a share group, so the
        // name means something only in the display's context. The guard puts the caller's context
        // back on return.
        EAGLContextSetCurrentAutoRestore guard(s->context);
        glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Pixel{p[0], p[1], p[2], p[3]};
    }

    GLint RenderbufferParameter(GLuint renderbuffer, GLenum name)
    {
        EAGLContextSetCurrentAutoRestore guard(main->SurfaceGLES()->context);
        // A failed query leaves the variable untouched, so -1 shows up as a mismatch instead of a
        // believable 0.
        GLint value = -1;
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
        return value;
    }

    GLint AttachedName(GLuint framebuffer, GLenum attachment)
    {
        EAGLContextSetCurrentAutoRestore guard(main->SurfaceGLES()->context);
        GLint type = GL_NONE, value = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // OpenGL ES 2.0 raises an error when asked for the name of an empty attachment, so the
        // type is read first and 0 is returned when nothing is attached.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
        return value;
    }
};

TEST_F(Surfaces, TargetCode5MakesA320x480TargetBlittedIntoTheSystemBuffer)
{
    Launch(apiOpenGLES3, true);
    Engine().targetResolution = 5;
    InitGraphics();
    QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
    EXPECT_EQ(s->systemWidth, 640u);
    EXPECT_EQ(s->systemHeight, 1136u);
    EXPECT_EQ(s->targetWidth, 320u);
    EXPECT_EQ(s->targetHeight, 480u);
    ASSERT_NE(s->targetColorTexture, 0u);
    ASSERT_NE(s->systemFramebuffer, 0u);
    EXPECT_EQ(s->msaaFramebuffer, 0u);
    EXPECT_EQ(RenderbufferParameter(s->systemColorRenderbuffer, GL_RENDERBUFFER_WIDTH), 640);
    // Depth belongs to the buffer the engine draws into, so it follows the 320-wide target and not
    // the 640-wide screen.
    EXPECT_EQ(RenderbufferParameter(s->depthRenderbuffer, GL_RENDERBUFFER_WIDTH), 320);
    EXPECT_EQ(s->colorFormat, 0x8058u);
    EXPECT_EQ(s->depthFormat, 0x88F0u);

    // Object names are known only at run time, so the expected calls are formatted here. The
    // target's colour is passed as a texture, the system buffer's as a renderbuffer, and the
    // system depth has neither because nothing is depth-tested there.
    char expected[4][128];
    snprintf(expected[0], 128, "CreateUpdateExternalColorSurfaceGLES(3, null, %u, 0, 320, 480, 1, 0, 1)", s->targetColorTexture);
    snprintf(expected[1], 128, "CreateUpdateExternalDepthSurfaceGLES(3, null, 0, %u, 320, 480, 1, 0, 1)", s->depthRenderbuffer);
    snprintf(expected[2], 128, "CreateUpdateExternalColorSurfaceGLES(3, null, 0, %u, 640, 1136, 1, 1, 1)", s->systemColorRenderbuffer);
    snprintf(expected[3], 128, "CreateUpdateExternalDepthSurfaceGLES(3, null, 0, 0, 640, 1136, 1, 1, 1)");
    std::vector<std::string> creates;
    for (const std::string& call : Engine().calls)
        if (call.rfind("CreateUpdateExternal", 0) == 0)
            creates.push_back(call);
    EXPECT_EQ(creates, (std::vector<std::string>{expected[0], expected[1], expected[2], expected[3]}));
    EXPECT_EQ(Engine().Surface(s->engineColorBuffer)->framebuffer, s->targetFramebuffer);
    EXPECT_EQ(Engine().Surface(s->systemColorBuffer)->framebuffer, s->systemFramebuffer);

    Engine().clearColor[0] = 1.0f;
    Engine().clearColor[1] = 0.5f;
    Engine().clearColor[2] = 0.0f;
    EAGLContext::SetCurrentContext(dataContext.get());
    QuarnRepaint();
    EXPECT_EQ(EAGLContext::CurrentContext(), dataContext.get()) << "the frame's guarded steps restore the caller's context";
    EXPECT_EQ(Engine().Count("BlitToSystemFB(" + std::to_string(s->targetColorTexture) + ", 320, 480, 640, 1136)"), 1);
    // The centre and two opposite corners show that the target was stretched over the whole
    // screen: an unscaled 320x480 copy would reach (0,0) but neither of the other two.
    for (const auto& [x, y] : {std::pair{320, 568}, std::pair{0, 0}, std::pair{639, 1135}})
    {
        const Pixel p = SystemPixel(x, y);
        EXPECT_EQ(p.r, 255) << x << "," << y;
        // Half intensity is 0.5 * 255 = 127.5, which may be stored as 127 or 128.
        EXPECT_NEAR(p.g, 128, 1) << x << "," << y;
        EXPECT_EQ(p.b, 0) << x << "," << y;
    }
    EXPECT_EQ(main->Surface()->capturesScreenshots, 1);
}

TEST_F(Surfaces, AtNativeSizeTheEngineDrawsStraightIntoTheSystemFramebuffer)
{
    Launch(apiOpenGLES3, true);
    InitGraphics();
    QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
    EXPECT_EQ(s->targetColorTexture, 0u);
    EXPECT_EQ(s->targetFramebuffer, 0u);
    // Null system buffers go with drawing directly: there is no second stage, so the repaint below
    // must not blit.
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemDepthBuffer, nullptr);
    EXPECT_EQ(Engine().Surface(s->engineColorBuffer)->framebuffer, s->systemFramebuffer);
    EXPECT_EQ(Engine().Surface(s->engineColorBuffer)->renderbuffer, s->systemColorRenderbuffer);
    EXPECT_EQ(AttachedName(s->systemFramebuffer, GL_DEPTH_ATTACHMENT), GLint(s->depthRenderbuffer));
    QuarnRepaint();
    EXPECT_EQ(Engine().blits, 0);
    const Pixel p = SystemPixel(5, 5);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.r, 0);
}

TEST_F(Surfaces, AReadableTargetAtNativeSizeIsBackedByTheTextureCache)
{
    Launch(apiOpenGLES3, true);
    InitGraphics();
    // The counters restart after the first build, so the totals at the end cover only the readable
    // surface.
    CVStandInReset();
    RenderingSurfaceParams params;
    params.readableTarget = true;
    params.color32Bit = true;
    main->RecreateSurface(params);
    QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
    ASSERT_NE(s->texCacheTexture, nullptr);
    ASSERT_NE(s->texCachePixelBuffer, nullptr);
    EXPECT_EQ(s->targetColorTexture, GetGLTextureFromCVTextureCache(s->texCacheTexture));
    EXPECT_NE(s->targetFramebuffer, 0u);
    EXPECT_NE(s->systemColorBuffer, nullptr) << "blitted into the system buffer each frame";
    QuarnRepaint();
    EXPECT_EQ(Engine().blits, 1);

    // Default parameters no longer ask for a readable target, so this rebuild has to release the
    // texture, its pixel buffer and the cache, once each. The record is rebuilt in place, which
    // keeps s usable afterwards.
    main->RecreateSurface(RenderingSurfaceParams());
    const CVStandInCounters counters = CVStandInGetCounters();
    EXPECT_EQ(counters.texturesReleased, 1);
    EXPECT_EQ(counters.buffersFreed, 1);
    EXPECT_EQ(counters.cachesReleased, 1);
    EXPECT_EQ(s->texCache, nullptr);
    EXPECT_EQ(s->targetColorTexture, 0u);
}

TEST_F(Surfaces, AGLErrorIsPrintedWithItsSourceAndTheOperationGoesOn)
{
    Launch(apiOpenGLES3, true);
    InitGraphics();
    QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
    // GL keeps error flags per context, so the bad call must be made in the context the checked
    // call will use.
    EAGLContext::SetCurrentContext(s->context);
    glEnable(0xFFFF); // GL_INVALID_ENUM, left for the next checked call
    testing::internal::CaptureStdout();
    CreateSharedDepthbufferGLES(s);
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole output has to match and the dot does not cross a newline, so a second printed line
    // would fail. The line number is left open.
    EXPECT_TRUE(std::regex_match(out, std::regex("OpenGLES error 0x0500 in .*RenderingGLES\\.cpp:[0-9]+\n"))) << out;
    EXPECT_NE(s->depthRenderbuffer, 0u);
}

// One row of the table: the inputs come first, and the fields from msaa on are what the built
// surface must show. Rows are filled by position, so a field inserted in the middle shifts the
// values in every row.
struct FlagCase
{
    const char* name;
    int api;
    int samples;
    int color32, depth24;
    int packedStencil; // -1: the driver's answer
    int discard;       // -1: the driver's answer
    bool msaa;
    unsigned colorFormat, depthFormat;
    bool stencil;
    bool discards;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes.
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class SurfaceFlags : public Surfaces, public ::testing::WithParamInterface<FlagCase>
{
};

TEST_P(SurfaceFlags, BuffersFollowTheAPIAndTheFlags)
{
    const FlagCase& c = GetParam();
    Launch(c.api, true);
    Engine().qualityMSAA = c.samples;
    Engine().use32bitDisplayBuffer = c.color32;
    Engine().use24bitDepthBuffer = c.depth24;
    // With -1 no override is entered at all; 0 and 1 force the answer.
    if (c.packedStencil >= 0)
        Engine().extensionOverrides["GL_OES_packed_depth_stencil"] = c.packedStencil;
    if (c.discard >= 0)
        Engine().extensionOverrides["GL_EXT_discard_framebuffer"] = c.discard;
    InitGraphics();
    QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
    EXPECT_EQ(s->msaaFramebuffer != 0, c.msaa);
    EXPECT_EQ(s->sampleCount, c.msaa ? c.samples : 0);
    EXPECT_EQ(s->colorFormat, c.colorFormat);
    EXPECT_EQ(s->depthFormat, c.depthFormat);
    EXPECT_EQ(RenderbufferParameter(s->systemColorRenderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT), GLint(c.colorFormat));
    EXPECT_EQ(RenderbufferParameter(s->depthRenderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT), GLint(c.depthFormat));
    // At native size the engine draws into the multisampled framebuffer if there is one, otherwise
    // straight into the system one. A packed format serves depth and stencil from one
    // renderbuffer, so the stencil attachment must carry the depth renderbuffer's name.
    const GLuint engineFramebuffer = s->msaaFramebuffer ? s->msaaFramebuffer : s->systemFramebuffer;
    EXPECT_EQ(AttachedName(engineFramebuffer, GL_STENCIL_ATTACHMENT), c.stencil ? GLint(s->depthRenderbuffer) : 0);
    // The sample count of a renderbuffer cannot be queried in core OpenGL ES 2.0.
    if (c.api > 2)
    {
        EXPECT_EQ(RenderbufferParameter(s->depthRenderbuffer, GL_RENDERBUFFER_SAMPLES), c.msaa ? c.samples : 0);
        if (c.msaa)
        {
            EXPECT_EQ(RenderbufferParameter(s->msaaColorRenderbuffer, GL_RENDERBUFFER_SAMPLES), c.samples);
        }
    }

    Engine().clearColor[0] = 1.0f;
    Engine().clearColor[1] = 0.0f;
    Engine().clearColor[2] = 1.0f;
    // The counter keeps running, so requests made while the surfaces were built are left out by
    // comparing with its value before the frame.
    const int discardsBefore = GLESDiscardRequestCount();
    QuarnRepaint();
    EXPECT_EQ(GLESDiscardRequestCount() > discardsBefore, c.discards);
    // SystemPixel reads only the system framebuffer, so in the multisampled case this also shows
    // that the samples were resolved into it.
    const Pixel p = SystemPixel(100, 200);
    EXPECT_EQ(p.r, 255) << "the frame reached the on-screen buffer";
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 255);
}

// Both 4-sample rows ask for the same thing, but the ES 2 row expects msaa false and therefore a
// sample count of 0. The lambda turns each row's name into the test's suffix, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GLES, SurfaceFlags,
    ::testing::Values(FlagCase{"ES3_4Samples", 3, 4, 1, 1, -1, -1, true, 0x8058, 0x88F0, true, true},
                      FlagCase{"ES2_4SamplesWithoutMultisample", 2, 4, 1, 1, -1, -1, false, 0x8058, 0x88F0, true, true},
                      FlagCase{"ES2_Depth24PackedStencil", 2, 0, 1, 1, 1, -1, false, 0x8058, 0x88F0, true, true},
                      FlagCase{"ES2_Depth24WithoutPackedStencil", 2, 0, 1, 1, 0, -1, false, 0x8058, 0x81A6, false, true},
                      FlagCase{"ES2_Color16Depth16", 2, 0, 0, 0, -1, -1, false, 0x8D62, 0x81A5, false, true},
                      FlagCase{"ES2_NoDiscard", 2, 0, 1, 1, -1, 0, false, 0x8058, 0x88F0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

class PluginOrder : public Surfaces
{
};

TEST_F(PluginOrder, NotificationsArriveAtTheirPointsOfTheSurfaceAndFrameLifeCycle)
{
    struct Recorder : RenderPluginDelegate
    {
        std::vector<std::string> log;
        RenderingSurfaceParams seen;
        void MainDisplayInited(QuarnDisplaySurfaceBase* s) override
        {
            // The recorder never sets mainDisplaySurface itself; it relies on the base call for
            // it, and the after-recreate callback reads it.
            RenderPluginDelegate::MainDisplayInited(s);
            log.push_back("inited");
        }
        void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* p) override
        {
            // The parameters are copied because the pointer is only known to be good during the
            // call.
            seen = *p;
            log.push_back("before recreate");
        }
        void OnAfterMainDisplaySurfaceRecreate() override
        {
            log.push_back(mainDisplaySurface && mainDisplaySurface->engineColorBuffer ? "after recreate" : "after recreate without buffers");
        }
        void OnOrientationChange(int o) override { log.push_back("orientation " + std::to_string(o)); }
        void OnFrameResolved() override { log.push_back("resolved"); }
    };
    auto recorder = std::make_shared<Recorder>();
    Launch(apiOpenGLES3, true);
    // The delegate has to be in place before InitGraphics, which produces the first three entries
    // of the log; the repaint then adds "resolved" and the rotation "orientation 3".
    app._renderDelegate = recorder;
    Engine().targetResolution = 5;
    InitGraphics();
    EXPECT_EQ(recorder->mainDisplaySurface, main->Surface()) << "the record that is rebuilt in place";
    EXPECT_EQ(recorder->seen.renderWidth, 320);
    EXPECT_EQ(recorder->seen.renderHeight, 480);
    EXPECT_FALSE(recorder->seen.readableTarget);
    QuarnRepaint();
    app._quarnView->WillRotateTo(3);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"inited", "before recreate", "after recreate", "resolved", "orientation 3"}));
}
} // namespace
