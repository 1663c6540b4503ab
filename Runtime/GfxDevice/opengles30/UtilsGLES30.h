#pragma once
// The OpenGL ES 3.0 render-target format tables.

struct TransferFormatGLES30
{
    unsigned format = 0;
    unsigned type = 0;
};

// RenderTextureFormat to a sized colour format; none for formats that have no colour target.
unsigned GetColorFormatGLES30(int renderTextureFormat);
// DepthBufferFormat to a depth-only / depth-stencil format; none above 2.
unsigned GetDepthOnlyFormatGLES30(int depthFormat);
unsigned GetDepthStencilFormatGLES30(int depthFormat);
// The format and type that go with a sized internal format; (0, 0) for any other value.
TransferFormatGLES30 GetTransferFormatGLES30(unsigned internalFormat);
// The sized format of the bound framebuffer's colour bits; 0 when no sized format matches.
unsigned GetDefaultFramebufferColorFormatGLES30();
