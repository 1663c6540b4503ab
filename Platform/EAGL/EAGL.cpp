/*
 * Builds contexts, layer storage and presents on one EGL display shared by the whole process. A
 * first context without a group initialises the display and makes a root context, and the contexts
 * of that group share their objects through the root. Storing a layer's pixels ties the layer to
 * one context by raw pointers in both directions, and Detach undoes that tie from whichever side
 * goes first. Presenting looks up the layer by the bound renderbuffer, then flushes, blits or
 * draws, depending on the back end and the API. The display state has no lock, while the current
 * context is kept per thread.
 */
#include "Platform/EAGL/EAGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Window.h"

// RenderbufferStorageFromDrawable compares these with the layer's colour format by text, not by
// address, so an equal string from elsewhere matches too.
const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormatRGB565";

namespace
{
const GLenum kRGBA8 = 0x8058; // GL_RGBA8_OES

// The process's EGL display and the objects that keep it in use.
struct DisplayState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool initialized = false;
    // The API whose version override was in force when the display was initialised; contexts of a
    // higher API are refused while objects live.
    int api = 0;
    int platform = 0; // 0 surfaceless, else the native platform of the window back end
    bool window = false;
    // Counts share groups and contexts alike: a first context with its own group makes 2, a second
    // one in the same group makes 3. The display may be terminated only at 0.
    int liveObjects = 0;
};
DisplayState s_Display;

// Mirrors the context EGL has current on this thread. It owns nothing, so the destructor of
// EAGLContext clears it.
thread_local EAGLContext* t_Current = nullptr;

// Chosen along with the display and used for contexts, pbuffers and window surfaces alike, so that
// they are compatible. Null means no config was found: contexts are then made without one and get
// no pbuffer.
EGLConfig s_Config = nullptr;

// Gets the display ready for contexts of the API, and returns at once when it already fits. A
// change of API or native platform needs a new initialisation, which is possible only while
// nothing lives on the old display.
bool InitializeDisplay(int api)
{
    int platform = 0;
    void* native = GetUIKitBackend().eglNativeDisplay(&platform);
    if (s_Display.initialized && (s_Display.api != api || s_Display.platform != platform))
    {
        // With live objects the display must stay as it is. One initialised for API 3 still serves
        // a request for API 2, but not the other way round, and a changed platform is refused in
        // both cases.
        if (s_Display.liveObjects > 0)
            return s_Display.api >= api && s_Display.platform == platform;
        eglTerminate(s_Display.display);
        s_Display.initialized = false;
    }
    if (s_Display.initialized)
        return true;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return false;
    EGLDisplay display = native ? getPlatformDisplay(EGLenum(platform), native, nullptr)
                                : getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return false;
    // Mesa fixes the version its contexts report when the display initialises.
    std::optional<std::string> old;
    // The variable belongs to the whole process, so its former value is copied before setenv
    // replaces it and is put back after eglInitialize, whether or not that succeeded.
    if (const char* value = getenv("MESA_GLES_VERSION_OVERRIDE"))
        old = value;
    setenv("MESA_GLES_VERSION_OVERRIDE", api == kEAGLRenderingAPIOpenGLES3 ? "3.0" : "2.0", 1);
    EGLint major = 0, minor = 0;
    const bool ok = eglInitialize(display, &major, &minor) == EGL_TRUE;
    if (old)
        setenv("MESA_GLES_VERSION_OVERRIDE", old->c_str(), 1);
    else
        unsetenv("MESA_GLES_VERSION_OVERRIDE");
    if (!ok || !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    // The window bit comes on top of the pbuffer bit because each context also makes its pbuffer
    // from this same config.
    const EGLint surfaceType = native ? (EGL_WINDOW_BIT | EGL_PBUFFER_BIT) : EGL_PBUFFER_BIT;
    // A window takes a config of its own visual: 24-bit colour without alpha matches the
    // default visual of an X server; off screen the renderbuffers carry the alpha anyway.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    eglChooseConfig(display, attributes, configs, 64, &count);
    s_Config = nullptr;
    // Off screen the first config returned is taken. With a window the loop looks for 24 bits in
    // total and no alpha, so a 32-bit config with 8 bits of alpha is passed over.
    for (EGLint i = 0; i < count && !s_Config; ++i)
    {
        EGLint alpha = 0, depth = 0;
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(display, configs[i], EGL_BUFFER_SIZE, &depth);
        if (!native || (alpha == 0 && depth == 24))
            s_Config = configs[i];
    }
    // No config had the wanted visual, so the first one is used rather than none.
    if (!s_Config && count > 0)
        s_Config = configs[0];
    s_Display.display = display;
    s_Display.initialized = true;
    s_Display.api = api;
    s_Display.platform = platform;
    s_Display.window = native != nullptr;
    return true;
}

// The context shares objects with `share`, or starts a new set when that is EGL_NO_CONTEXT. The
// display must be initialised first.
EGLContext NewEGLContext(int api, EGLContext share)
{
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    return eglCreateContext(s_Display.display, s_Config ? s_Config : EGL_NO_CONFIG_KHR, share, attributes);
}

// Makes a context current with the given draw surface (or none), as the thread's EGL state.
bool MakeCurrent(void* surface, void* context)
{
    return eglMakeCurrent(s_Display.display, surface ? EGLSurface(surface) : EGL_NO_SURFACE,
                          surface ? EGLSurface(surface) : EGL_NO_SURFACE, context ? EGLContext(context) : EGL_NO_CONTEXT) == EGL_TRUE;
}
} // namespace

void* EAGLGetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Runs when the last holder lets go of the group. Each context holds its group by shared pointer,
// so the root outlives the members that share with it.
EAGLSharegroup::~EAGLSharegroup()
{
    if (m_Root)
        eglDestroyContext(s_Display.display, EGLContext(m_Root));
    --s_Display.liveObjects;
}

CAEAGLLayer::~CAEAGLLayer()
{
    // The context keeps a raw pointer to this layer in m_Layers; without the detach it would
    // dangle.
    if (m_Context)
        m_Context->Detach(this);
}

std::shared_ptr<EAGLContext> EAGLContext::Create(int api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    if (sharegroup && sharegroup->m_API != api)
        return nullptr;
    // Only a new group needs this step: an existing group counts as a live object, which has kept
    // its display initialised.
    if (!sharegroup && !InitializeDisplay(api))
        return nullptr;
    if (!sharegroup)
    {
        EGLContext root = NewEGLContext(api, EGL_NO_CONTEXT);
        if (root == EGL_NO_CONTEXT)
            return nullptr;
        sharegroup.reset(new EAGLSharegroup());
        sharegroup->m_Root = root;
        sharegroup->m_API = api;
        ++s_Display.liveObjects;
    }
    EGLContext egl = NewEGLContext(api, EGLContext(sharegroup->m_Root));
    // Leaving here with a freshly made group destroys that group, whose destructor also takes back
    // its count.
    if (egl == EGL_NO_CONTEXT)
        return nullptr;
    std::shared_ptr<EAGLContext> context(new EAGLContext());
    context->m_API = api;
    context->m_Sharegroup = std::move(sharegroup);
    context->m_Context = egl;
    // The 1x1 pbuffer is merely something to be current with, as drawing goes to the caller's
    // framebuffer objects. If it cannot be made, the null pointer makes MakeCurrent use no surface
    // at all.
    if (s_Config)
    {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface pbuffer = eglCreatePbufferSurface(s_Display.display, s_Config, size);
        context->m_Pbuffer = pbuffer == EGL_NO_SURFACE ? nullptr : pbuffer;
    }
    ++s_Display.liveObjects;
    return context;
}

EAGLContext::~EAGLContext()
{
    // Comes first so that t_Current never points to a destroyed object. A Detach below that has GL
    // objects to delete makes the context current for a moment and then restores the previous one.
    if (t_Current == this)
        SetCurrentContext(nullptr);
    // Detach removes the layer from m_Layers, which is what ends this loop. It needs a working
    // context, so the layers go before the EGL objects.
    while (!m_Layers.empty())
        Detach(m_Layers.back());
    if (m_Presenter)
        eglDestroyContext(s_Display.display, EGLContext(m_Presenter));
    if (m_Pbuffer)
        eglDestroySurface(s_Display.display, EGLSurface(m_Pbuffer));
    eglDestroyContext(s_Display.display, EGLContext(m_Context));
    --s_Display.liveObjects;
}

// Updates EGL first and t_Current only on success, so after a failure the thread still reports its
// former context. Null releases whatever is current and succeeds even before any display exists.
bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    if (!context)
    {
        if (s_Display.initialized)
            MakeCurrent(nullptr, nullptr);
        t_Current = nullptr;
        return true;
    }
    if (!MakeCurrent(context->m_Pbuffer, context->m_Context))
        return false;
    t_Current = context;
    return true;
}

EAGLContext* EAGLContext::CurrentContext()
{
    return t_Current;
}

// Cuts the tie between layer and context and resets the layer to having no storage. The
// renderbuffer itself belongs to the caller and is not deleted here; the present count is kept as
// well.
void EAGLContext::Detach(CAEAGLLayer* layer)
{
    std::erase(m_Layers, layer);
    if (layer->m_PresentFramebuffer || layer->m_WindowSurface)
    {
        EAGLContext* previous = t_Current;
        // Framebuffer objects are not shared between contexts, so the name is valid only in the
        // context that made it. That context has to be current for the deletion.
        if (previous != this)
            SetCurrentContext(this);
        if (layer->m_PresentFramebuffer)
            glDeleteFramebuffers(1, &layer->m_PresentFramebuffer);
        if (layer->m_WindowSurface)
            eglDestroySurface(s_Display.display, EGLSurface(layer->m_WindowSurface));
        if (previous != this)
            SetCurrentContext(previous);
    }
    layer->m_PresentFramebuffer = 0;
    layer->m_WindowSurface = nullptr;
    layer->m_Context = nullptr;
    layer->m_Renderbuffer = 0;
    layer->m_Width = layer->m_Height = 0;
}

// Fails unless this context is current and a renderbuffer is bound. A null layer means release,
// otherwise the renderbuffer gets storage of the layer's size.
bool EAGLContext::RenderbufferStorageFromDrawable(unsigned target, CAEAGLLayer* layer)
{
    if (t_Current != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (bound == 0)
        return false;
    if (!layer)
    {
        // Release: the layer that the bound renderbuffer backs lets go of it.
        auto it = std::find_if(m_Layers.begin(), m_Layers.end(), [&](CAEAGLLayer* l) { return l->m_Renderbuffer == GLuint(bound); });
        if (it == m_Layers.end())
            return false;
        Detach(*it);
        glRenderbufferStorage(GL_RENDERBUFFER, kRGBA8, 0, 0);
        return true;
    }
    const CGRect bounds = layer->Bounds();
    const float scale = layer->ContentsScale();
    // The conversion drops fractions: 320 by 480 points at scale 2 give 640 by 960 pixels, and a
    // width of 100.5 at scale 1 gives 100. An empty layer is refused below.
    const int width = int(bounds.size.width * scale);
    const int height = int(bounds.size.height * scale);
    if (width <= 0 || height <= 0)
        return false;
    // A layer belongs to one context at a time. Its framebuffer and window surface were made for
    // the old one and must go before this context takes over.
    if (layer->m_Context && layer->m_Context != this)
        layer->m_Context->Detach(layer);
    const GLenum format = layer->m_ColorFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : kRGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    // New storage for a layer already held here must not list it twice.
    if (layer->m_Context != this)
        m_Layers.push_back(layer);
    layer->m_Context = this;
    layer->m_Renderbuffer = GLuint(bound);
    layer->m_Width = width;
    layer->m_Height = height;
    return true;
}

// Finds the layer through the bound renderbuffer, so the caller has to bind the one that was given
// storage. With none bound, or one that backs no layer, it returns false.
bool EAGLContext::PresentRenderbuffer(unsigned target)
{
    if (t_Current != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto it = std::find_if(m_Layers.begin(), m_Layers.end(), [&](CAEAGLLayer* l) { return l->m_Renderbuffer == GLuint(bound) && bound != 0; });
    if (it == m_Layers.end())
        return false;
    CAEAGLLayer* layer = *it;
    // Counted before the window is tried, so a frame that is not shown, or whose swap fails,
    // counts too.
    ++layer->m_PresentCount;
    if (s_Display.window)
        return PresentToWindow(layer);
    // Headless: the renderbuffer keeps the frame for read-back.
    glFlush();
    return true;
}

bool EAGLContext::PresentToWindow(CAEAGLLayer* layer)
{
    UIView* view = layer->Delegate();
    UIWindow* window = view ? view->Window() : nullptr;
    NativeWindowHandle handle;
    if (!window || !GetUIKitBackend().nativeWindow(window, &handle))
        return true; // not on screen: the frame stays in the renderbuffer
    // The surface is made at the first present on screen and then kept in the layer until Detach
    // destroys it.
    if (!layer->m_WindowSurface)
    {
        EGLSurface surface = eglCreatePlatformWindowSurface(s_Display.display, s_Config, &handle.window, nullptr);
        if (surface == EGL_NO_SURFACE)
        {
            fprintf(stderr, "EAGL: no window surface (EGL error 0x%04X)\n", eglGetError());
            return false;
        }
        layer->m_WindowSurface = surface;
    }
    if (m_API < kEAGLRenderingAPIOpenGLES3)
        return DrawToWindowGLES2(layer, handle);
    // The caller's two framebuffer bindings are saved here and restored after the swap, as the
    // blit needs both.
    GLint readFramebuffer = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    if (!layer->m_PresentFramebuffer)
    {
        glGenFramebuffers(1, &layer->m_PresentFramebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->m_PresentFramebuffer);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layer->m_Renderbuffer);
    }
    // Framebuffer 0 stands for the surface that is current, so the window surface must be current
    // before the blit. The context stays the same, hence its framebuffer objects remain valid and
    // t_Current needs no change.
    MakeCurrent(layer->m_WindowSurface, m_Context);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->m_PresentFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Scales when storage and window differ: 640 by 960 pixels fill a window of 320 by 480. Both
    // sides count rows from the bottom, so no flip is needed.
    glBlitFramebuffer(0, 0, layer->m_Width, layer->m_Height, 0, 0, handle.pixelWidth, handle.pixelHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const bool swapped = eglSwapBuffers(s_Display.display, EGLSurface(layer->m_WindowSurface)) == EGL_TRUE;
    // Goes back to the pbuffer, so that the window surface is current only for the length of a
    // present.
    MakeCurrent(m_Pbuffer, m_Context);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    return swapped;
}

namespace
{
// Builds the program that draws the frame over the whole window, or returns 0 if linking fails.
// The corner -1 maps to texture coordinate 0 and 1 maps to 1. The sampler is never set and so
// reads texture unit 0.
GLuint CompilePresentProgram()
{
    static const char* const kVertex = "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
    static const char* const kFragment = "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, uv); }";
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), kVertex}, std::pair{GLenum(GL_FRAGMENT_SHADER), kFragment}})
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here and goes away with the program.
        glDeleteShader(shader);
    }
    // Must precede the link, which is when the location takes effect; the draw code relies on
    // attribute 0.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace

// Reads the frame in the caller's context, then uploads and draws it in the presenter, whose
// separate state takes all the other changes.
bool EAGLContext::DrawToWindowGLES2(CAEAGLLayer* layer, const NativeWindowHandle& handle)
{
    // Read the frame here, touching only the framebuffer binding.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (!layer->m_PresentFramebuffer)
    {
        glGenFramebuffers(1, &layer->m_PresentFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, layer->m_PresentFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layer->m_Renderbuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layer->m_PresentFramebuffer);
    // Four bytes per pixel: 640 by 960 needs 2457600 bytes. The buffer is a member so that later
    // frames can reuse its memory.
    m_PresentPixels.resize(size_t(layer->m_Width) * size_t(layer->m_Height) * 4);
    glReadPixels(0, 0, layer->m_Width, layer->m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_PresentPixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));

    if (!m_Presenter)
    {
        // Made at the first present and kept until this context is destroyed.
        m_Presenter = NewEGLContext(m_API, EGLContext(m_Context));
        if (m_Presenter == EGL_NO_CONTEXT)
        {
            m_Presenter = nullptr;
            return false;
        }
    }
    if (!MakeCurrent(layer->m_WindowSurface, m_Presenter))
    {
        // The caller's context is made current again on this path too, since t_Current still names
        // it.
        MakeCurrent(m_Pbuffer, m_Context);
        return false;
    }
    if (!m_PresentProgram)
    {
        m_PresentProgram = CompilePresentProgram();
        glGenTextures(1, &m_PresentTexture);
        glBindTexture(GL_TEXTURE_2D, m_PresentTexture);
        // OpenGL ES 2.0 samples a texture whose sides are not powers of two only with clamped
        // edges and without mipmaps. The default settings would give black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, m_PresentTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layer->m_Width, layer->m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_PresentPixels.data());
    glViewport(0, 0, handle.pixelWidth, handle.pixelHeight);
    glUseProgram(m_PresentProgram);
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer below is read as an address in client memory, which is
    // where kQuad lies.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const bool swapped = eglSwapBuffers(s_Display.display, EGLSurface(layer->m_WindowSurface)) == EGL_TRUE;
    MakeCurrent(m_Pbuffer, m_Context);
    return swapped;
}
