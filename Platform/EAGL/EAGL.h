#pragma once
// EAGL over EGL: OpenGL ES contexts with share groups, the current context of the calling
// thread, and the drawing layer whose storage backs a renderbuffer.
//
// Implements: contexts for API 2 and 3 (null when the API cannot be had); a share group per
// first context, joined by later ones; current-context get and set; renderbuffer storage from a
// layer (a renderbuffer of the view's pixel size, which the caller attaches to a framebuffer
// object of its own: nothing draws into framebuffer 0) and its release; present: headless (Mesa
// surfaceless, a 1x1 pbuffer per context) keeps the renderbuffer for read-back, the SDL2 window
// back end copies it into the window's EGL surface and swaps (a blit on OpenGL ES 3.0; on 2.0,
// which has no blit, the pixels are read back and drawn as a texture by a second context of the
// share group, so the caller's GL state stays as it was).
// Does not implement: API 1, retained backing, multisample drawables.
//
// One EGL display per process, initialised by the first context for its API (Mesa's
// MESA_GLES_VERSION_OVERRIDE): while an API 2 display lives, API 3 contexts cannot be made; the
// display is initialised again when no context or share group is left.

#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/View.h"

struct NativeWindowHandle;

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

extern const char* const kEAGLColorFormatRGBA8;
extern const char* const kEAGLColorFormatRGB565;

class EAGLContext;

// An OpenGL ES function by name (extension entry points), null when the driver has none.
void* EAGLGetProcAddress(const char* name);

class EAGLSharegroup
{
public:
    ~EAGLSharegroup();
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;
    EAGLSharegroup() = default;
    void* m_Root = nullptr; // a context that is never current: the anchor the members share with
    int m_API = 0;
};

class CAEAGLLayer : public CALayer
{
public:
    bool RetainedBacking() const { return m_RetainedBacking; }
    const std::string& ColorFormat() const { return m_ColorFormat; }
    void SetDrawableProperties(bool retainedBacking, const std::string& colorFormat)
    {
        m_RetainedBacking = retainedBacking;
        m_ColorFormat = colorFormat;
    }

    // The storage the layer currently backs (0 when none) and how often it was presented.
    unsigned Renderbuffer() const { return m_Renderbuffer; }
    int StorageWidth() const { return m_Width; }
    int StorageHeight() const { return m_Height; }
    int PresentCount() const { return m_PresentCount; }

    ~CAEAGLLayer() override;

private:
    friend class EAGLContext;
    bool m_RetainedBacking = false;
    std::string m_ColorFormat = "EAGLColorFormatRGBA8";
    EAGLContext* m_Context = nullptr;
    unsigned m_Renderbuffer = 0;
    int m_Width = 0, m_Height = 0;
    int m_PresentCount = 0;
    void* m_WindowSurface = nullptr; // EGL surface of the native window, window back end only
    unsigned m_PresentFramebuffer = 0;
};

class EAGLContext
{
public:
    // A context of the API in the given share group (a new group when null); null when the API
    // is not 2 or 3, when the group has another API, or when the driver refuses.
    static std::shared_ptr<EAGLContext> Create(int api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int API() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& Sharegroup() const { return m_Sharegroup; }

    // The calling thread's current context (not retained: a destroyed context stops being current).
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

    // With a layer: storage of the layer's pixel size (bounds times contents scale) and colour
    // format for the renderbuffer bound to `target` (GL_RENDERBUFFER); without one: releases the
    // storage of the bound renderbuffer. This context must be current.
    bool RenderbufferStorageFromDrawable(unsigned target, CAEAGLLayer* layer);
    // Presents the layer whose storage the bound renderbuffer holds. This context must be current.
    bool PresentRenderbuffer(unsigned target);

private:
    friend class CAEAGLLayer;
    EAGLContext() = default;
    void Detach(CAEAGLLayer* layer);
    bool PresentToWindow(CAEAGLLayer* layer);
    bool DrawToWindowGLES2(CAEAGLLayer* layer, const NativeWindowHandle& handle);

    int m_API = 0;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    void* m_Context = nullptr;
    void* m_Pbuffer = nullptr;
    std::vector<CAEAGLLayer*> m_Layers; // layers whose storage this context holds
    // OpenGL ES 2.0 window present: a context of the share group drawing the read-back pixels.
    void* m_Presenter = nullptr;
    unsigned m_PresentTexture = 0, m_PresentProgram = 0;
    std::vector<unsigned char> m_PresentPixels;
};
