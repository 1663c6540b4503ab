/*
 * Checks EAGL contexts and the layer storage they draw into against a real GL implementation. The
 * context tests cover sharing within a group, the current context of each thread and the rule that
 * one API version is in use at a time. The layer tests give a renderbuffer its storage from a
 * view's layer, draw, present and read the result back. A context has to be made current before GL
 * calls or storage requests, so the tests do that first unless the refusal itself is being
 * checked.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <thread>
#include "Platform/EAGL/EAGL.h"

namespace
{
// A view whose layer can serve as a drawable. CreateLayer() supplies a CAEAGLLayer, and that makes
// the static_cast in EAGLLayer() valid.
class EAGLView : public UIView
{
public:
    using UIView::UIView;
    CAEAGLLayer* EAGLLayer() { return static_cast<CAEAGLLayer*>(Layer()); }

protected:
    std::unique_ptr<CALayer> CreateLayer() override { return std::make_unique<CAEAGLLayer>(); }
};

TEST(EAGLContext, MakesAPI2And3ContextsSharingTheFirstOnesGroup)
{
    EXPECT_EQ(EAGLContext::Create(kEAGLRenderingAPIOpenGLES1), nullptr);
    auto data = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(data, nullptr);
    // Asks for the API and the group of the first context, which is the combination that allows
    // sharing.
    auto second = EAGLContext::Create(data->API(), data->Sharegroup());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Sharegroup(), data->Sharegroup());
    EXPECT_EQ(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, data->Sharegroup()), nullptr) << "a group has one API";

    ASSERT_TRUE(EAGLContext::SetCurrentContext(data.get()));
    EXPECT_EQ(EAGLContext::CurrentContext(), data.get());
    // rfind() with position 0 tests only the start of the version string, so whatever the driver
    // appends does not matter.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 3.0", 0), 0u);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name. The texture exists after its first bind, and glIsTexture
    // would be false in either context without it.
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second.get()));
    EXPECT_TRUE(glIsTexture(texture)) << "objects are shared within the group";

    // Starts as a pointer that is not null, so the null checked below must have come from the
    // other thread.
    EAGLContext* seenByOtherThread = data.get();
    std::thread([&] { seenByOtherThread = EAGLContext::CurrentContext(); }).join();
    EXPECT_EQ(seenByOtherThread, nullptr) << "the current context is per thread";

    // The second context is the current one here, so destroying it must also clear the current
    // pointer.
    second.reset();
    EXPECT_EQ(EAGLContext::CurrentContext(), nullptr) << "a destroyed context stops being current";
    EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr));
}

TEST(EAGLContext, AnAPI2DisplayRefusesAPI3UntilNothingUsesIt)
{
    // The test depends on no other context being alive, because the first one in use settles the
    // API version.
    auto es2 = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(es2, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(es2.get()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES 2.0", 0), 0u);
    EXPECT_EQ(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3), nullptr);
    // This context is a temporary destroyed at the end of the statement, so es2 is again the only
    // user when it is reset.
    EXPECT_NE(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2), nullptr);
    // With the last context gone, the display is free to be used with API 3.
    es2.reset();
    auto es3 = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(es3, nullptr);
}

// One combination of API version and layer color format, with the internal format GL must then
// report.
struct StorageCase
{
    int api;
    const char* colorFormat;
    GLint internalFormat;
};

class LayerStorage : public ::testing::TestWithParam<StorageCase>
{
};

TEST_P(LayerStorage, BacksARenderbufferOfTheViewsPixelSizeKeptForReadBackAfterPresent)
{
    auto context = EAGLContext::Create(GetParam().api);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context.get()));
    // The size is in points. With a scale factor of 2, 160 by 284 becomes the 320 by 568 pixels
    // expected below.
    auto view = std::make_shared<EAGLView>(CGRectMake(0, 0, 160, 284));
    view->SetContentScaleFactor(2);
    CAEAGLLayer* layer = view->EAGLLayer();
    // Set before the storage is requested, because the color format decides the renderbuffer's
    // internal format.
    layer->SetDrawableProperties(false, GetParam().colorFormat);

    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Works on the renderbuffer bound at this moment, so the bind above has to come first.
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    GLint width = 0, height = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 568);
    EXPECT_EQ(format, GetParam().internalFormat);
    // The layer remembers which renderbuffer it backs, and the release further down sets this back
    // to 0.
    EXPECT_EQ(layer->Renderbuffer(), renderbuffer);

    glGenFramebuffers(1, &framebuffer);
    ASSERT_NE(framebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // A complete framebuffer shows that storage from a layer can be drawn to like ordinary
    // renderbuffer storage.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(layer->PresentCount(), 1);
    uint8_t pixel[4] = {};
    // Read after the present, so the red clear color must have survived it.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    // A null drawable detaches the layer, and this counts as success.
    EXPECT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(layer->Renderbuffer(), 0u);
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "released storage has nothing to present";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The index in the name keeps the tests unique, since two cases share API 3. The names are
// GLES3_0, GLES3_1 and GLES2_2.
INSTANTIATE_TEST_SUITE_P(EAGL, LayerStorage,
                         ::testing::Values(StorageCase{3, "EAGLColorFormatRGBA8", 0x8058}, StorageCase{3, "EAGLColorFormatRGB565", 0x8D62},
                                           StorageCase{2, "EAGLColorFormatRGBA8", 0x8058}),
                         [](const auto& info) { return std::string("GLES") + std::to_string(info.param.api) + "_" + std::to_string(info.index); });

TEST(CAEAGLLayer, StorageNeedsTheContextCurrentAndALayerWithPixels)
{
    auto context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    // An empty view, used first without a current context and then with one.
    auto view = std::make_shared<EAGLView>(CGRectMake(0, 0, 0, 0));
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, view->EAGLLayer())) << "not current";
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context.get()));
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, view->EAGLLayer())) << "an empty view has no pixels";
    // Only the bounds change, and the same call on the same renderbuffer now succeeds, so the
    // empty size was the reason for the refusal.
    view->SetBounds(CGRectMake(0, 0, 4, 4));
    EXPECT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, view->EAGLLayer()));
    // The layer going first leaves the context with nothing to present, and no dangling layer.
    view.reset();
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER));
}
} // namespace
