// The OpenGL ES 2.0 entry-point table on a fake driver: names tried in order, multisampling
// families, and flags that always match their entries.
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using QuarnTest::FakeGLDriver;

// Function pointers of differing types become void*, so that the entries can share one list and be
// compared with the addresses that FakeGLDriver::ProcAddress returns.
template<class Function>
void* Entry(Function* entry)
{
    return reinterpret_cast<void*>(entry);
}

// Fills the driver with a chosen set of names, loads the table once and compares each entry with
// the address of the name it should have taken.
TEST(ExtFuncGLES2, EachEntryTakesTheFirstNameThatResolves)
{
    FakeGLDriver driver;
    // With both suffixes available, an entry equal to the EXT address shows that EXT is tried
    // before NV. glQueryCounter further down has its NV name alone and must take that.
    driver.AddProc("glGenQueriesEXT");
    driver.AddProc("glGenQueriesNV");
    driver.AddProc("glMapBufferOES");
    driver.AddProc("glDiscardFramebufferEXT");
    driver.AddProc("glDrawBuffersNVEXT");
    driver.AddProc("glQueryCounterNV");
    driver.AddProc("glDebugMessageControl");
    driver.AddProc("glDebugMessageCallback");
    // The names have to be registered before this call, because it looks them up and stores the
    // results in gExtFuncGLES2.
    ExtFuncGLES2_InitExt();

    EXPECT_EQ(gExtFuncGLES, &gExtFuncGLES2);
    const ExtFuncGLES& ext = gExtFuncGLES2;
    // ProcAddress returns null for a name that was not added. The names compared here were all
    // added, so an entry left empty cannot pass as equal.
    EXPECT_EQ(Entry(ext.glGenQueries), driver.ProcAddress("glGenQueriesEXT"));
    EXPECT_EQ(Entry(ext.glMapBuffer), driver.ProcAddress("glMapBufferOES"));
    EXPECT_EQ(Entry(ext.glDiscardFramebuffer), driver.ProcAddress("glDiscardFramebufferEXT"));
    EXPECT_EQ(Entry(ext.glDrawBuffers), driver.ProcAddress("glDrawBuffersNVEXT"));
    EXPECT_EQ(Entry(ext.glQueryCounter), driver.ProcAddress("glQueryCounterNV"));
    // The unsuffixed debug functions only when both suffixed ones are missing.
    EXPECT_EQ(Entry(ext.glDebugMessageControl), driver.ProcAddress("glDebugMessageControl"));
    EXPECT_EQ(Entry(ext.glDebugMessageCallback), driver.ProcAddress("glDebugMessageCallback"));
    // glDeleteQueries and glBeginQuery stay empty although glGenQueries resolved: an entry depends
    // on its own names, not on its group. The other entries listed have no name in the driver
    // either.
    for (void* empty : {Entry(ext.glDeleteQueries), Entry(ext.glBeginQuery), Entry(ext.glGetProgramBinary),
                        Entry(ext.glMapBufferRange), Entry(ext.glBindBufferBase), Entry(ext.glUniformBlockBinding),
                        Entry(ext.glRenderbufferStorageMultisample), Entry(ext.glPushGroupMarker)})
        EXPECT_EQ(empty, nullptr);
}

// Runs table loading and multisample detection against different pairs of extension string and
// entry points. A family counts when it is advertised and its entries resolve; one without the
// other gives neither flags nor entries.
TEST(ExtFuncGLES2, MultisampleFamiliesSetFlagsOnlyWithTheirEntries)
{
    struct Case
    {
        const char* what;
        const char* extensions;
        std::initializer_list<const char*> procs;
        bool resolve, renderToTexture;
        // The query name reported with the accepted family, or 0 when no family is accepted.
        int samplesQuery;
        const char* storage; // the renderbuffer-storage entry, null: empty
        const char* framebufferTexture;
    };
    // With APPLE and EXT both complete, the EXT storage entry wins while the APPLE resolve stays
    // usable. When EXT is advertised without entries, the storage entry is APPLE's. APPLE without
    // its resolve function counts as no family, so even the storage function that does resolve
    // must not show in the table.
    const Case cases[] = {
        {"none", "GL_OES_depth24", {}, false, false, 0, nullptr, nullptr},
        {"APPLE and EXT", "GL_APPLE_framebuffer_multisample GL_EXT_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
          "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         true, true, 0x8D57, "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
        {"APPLE, EXT advertised without entries", "GL_APPLE_framebuffer_multisample GL_EXT_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"},
         true, false, 0x8D57, "glRenderbufferStorageMultisampleAPPLE", nullptr},
        {"IMG", "GL_IMG_multisampled_render_to_texture",
         {"glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG"},
         false, true, 0x9135, "glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG"},
        {"APPLE missing its resolve", "GL_APPLE_framebuffer_multisample",
         {"glRenderbufferStorageMultisampleAPPLE"}, false, false, 0, nullptr, nullptr},
        {"entries without extensions", "",
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"}, false, false, 0, nullptr,
         nullptr},
    };
    for (const Case& c : cases)
    {
        // A new driver for each case starts with empty tables, and its destructor forgets the
        // extension list, so nothing registered for one case is visible to the next.
        FakeGLDriver driver;
        driver.SetString(GL_EXTENSIONS, c.extensions);
        for (const char* proc : c.procs)
            driver.AddProc(proc);
        // gExtFuncGLES2 is global and outlives the driver. It must be loaded again before the
        // multisample set-up, or entries of the previous case would fail the null checks below.
        ExtFuncGLES2_InitExt();
        // These start at the values expected without a usable family, so such a case passes
        // whether the call writes them or leaves them alone.
        bool resolve = false, renderToTexture = false;
        int samplesQuery = 0;
        ExtFuncGLES2_InitMSAASupport(&resolve, &renderToTexture, &samplesQuery);

        const ExtFuncGLES& ext = gExtFuncGLES2;
        EXPECT_EQ(resolve, c.resolve) << c.what;
        EXPECT_EQ(renderToTexture, c.renderToTexture) << c.what;
        EXPECT_EQ(samplesQuery, c.samplesQuery) << c.what;
        // A null name means that the entry must be empty. It is tested first because ProcAddress
        // takes a std::string, which cannot be built from a null pointer.
        EXPECT_EQ(Entry(ext.glRenderbufferStorageMultisample), c.storage ? driver.ProcAddress(c.storage) : nullptr)
            << c.what;
        EXPECT_EQ(Entry(ext.glFramebufferTexture2DMultisample),
                  c.framebufferTexture ? driver.ProcAddress(c.framebufferTexture) : nullptr)
            << c.what;
        // The resolve entry must be present exactly when the flag is set, so it is empty for IMG,
        // which renders to texture without a separate resolve.
        EXPECT_EQ(ext.glResolveMultisampleFramebufferAPPLE != nullptr, c.resolve) << c.what;
        // A set flag always has its entries.
        if (resolve)
        {
            EXPECT_NE(ext.glRenderbufferStorageMultisample, nullptr) << c.what;
        }
    }
}

// Follows the same detection through the full capability set-up, with APPLE and EXT both complete,
// so that resolve and render-to-texture hold together.
TEST(ExtFuncGLES2, CapabilitySetUpTakesTheMultisampleResults)
{
    FakeGLDriver driver;
    driver.SetPlainDriver("PowerVR SGX 543", "OpenGL ES 2.0 IMGSGX543",
                          "GL_APPLE_framebuffer_multisample GL_EXT_multisampled_render_to_texture "
                          "GL_OES_get_program_binary");
    for (const char* proc : {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
                             "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"})
        driver.AddProc(proc);
    // The sample limit is answered under the same query name that the set-up reports in
    // maxSamplesQuery, so the 4 given here has to arrive in maxSamples.
    driver.SetInteger(0x8D57, 4);
    LogCapture log;
    GraphicsCaps caps;
    InitCommonExtensionsGLES2(&caps);
    EXPECT_TRUE(caps.gles.hasMSAAResolve);
    EXPECT_TRUE(caps.gles.hasMSAARenderToTextureExt);
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.hasMultiSampleRenderToTexture);
    EXPECT_EQ(caps.gles.maxSamplesQuery, 0x8D57);
    EXPECT_EQ(caps.gles.maxSamples, 4);
    EXPECT_EQ(caps.gles.halfFloatType, 0x8D61);
    EXPECT_FALSE(caps.gles.useUniformBuffersForBuiltins);
}
} // namespace
