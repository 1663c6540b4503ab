/*
 * Translates engine format numbers into OpenGL ES sized formats, and sized formats into the format
 * and type that describe their pixels in a transfer. The table and switch lookups keep no state
 * and touch no GL. The framebuffer query reads the current context, so its answer changes with the
 * framebuffer that is bound. Zero stands for "no format" in the results.
 */
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"

#include "Runtime/GfxDevice/opengles/GLESCheck.h"

#include <GLES3/gl3.h>

// The argument indexes the table directly, so the table has to keep the order of the engine's
// format numbers. Slots 1 and 3 hold 0, and a number outside 0 to 19 falls back to GL_RGBA8: 4
// gives GL_RGB565, 20 gives GL_RGBA8.
unsigned GetColorFormatGLES30(int format)
{
    static const GLenum kFormats[] = {GL_RGBA8,   0,        GL_RGBA16F,        0,          GL_RGB565,
                                      GL_RGBA4,   GL_RGB5_A1, GL_RGBA8,        GL_RGB10_A2, GL_R11F_G11F_B10F,
                                      GL_RGBA8,   GL_RGBA32F, GL_RG32F,        GL_RG16F,   GL_R32F,
                                      GL_R16F,    GL_R8,      GL_RGBA32I,      GL_RG32I,   GL_R32I};
    if (format < 0 || format >= int(sizeof(kFormats) / sizeof(kFormats[0])))
        return GL_RGBA8;
    return kFormats[format];
}

// Depth format 0 gives 0 here, while the depth-stencil lookup still returns a stencil-only format
// for it.
unsigned GetDepthOnlyFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    case 1: return GL_DEPTH_COMPONENT16;
    case 2: return GL_DEPTH_COMPONENT24;
    default: return 0;
    }
}

unsigned GetDepthStencilFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    case 0: return GL_STENCIL_INDEX8;
    // ES 3.0 has no sized format that packs 16-bit depth with stencil, so both depth sizes share
    // the 24-bit one.
    case 1:
    case 2: return GL_DEPTH24_STENCIL8;
    default: return 0;
    }
}

// Searches the table for an exact match, so an unsized format or one without a row, such as
// GL_STENCIL_INDEX8, ends at (0, 0). Where GL accepts several types for a format the table settles
// on one: GL_RGB565 gets the packed type, which makes a pixel 2 bytes rather than 3.
TransferFormatGLES30 GetTransferFormatGLES30(unsigned internalFormat)
{
    struct Entry
    {
        GLenum internal, format, type;
    };
    // Integer formats need the _INTEGER transfer formats; GL rejects plain GL_RED or GL_RGBA for
    // them.
    static const Entry kEntries[] = {
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    for (const Entry& e : kEntries)
    {
        if (e.internal == internalFormat)
            return {e.format, e.type};
    }
    return {};
}

unsigned GetDefaultFramebufferColorFormatGLES30()
{
    int r = 0, g = 0, b = 0, a = 0;
    gles::GetGLInteger(GL_RED_BITS, &r);
    gles::GetGLInteger(GL_GREEN_BITS, &g);
    gles::GetGLInteger(GL_BLUE_BITS, &b);
    gles::GetGLInteger(GL_ALPHA_BITS, &a);
    // All four sizes must match exactly. Alpha alone separates the last two cases: 8, 8, 8, 0
    // gives GL_RGB8 and 8, 8, 8, 8 gives GL_RGBA8.
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return GL_RGBA4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return GL_RGB5_A1;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return GL_RGB565;
    if (r == 8 && g == 8 && b == 8 && a == 0)
        return GL_RGB8;
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return GL_RGBA8;
    return 0;
}
