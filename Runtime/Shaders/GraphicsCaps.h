#pragma once
// What the running GPU and driver can do. Constructed with conservative defaults; the
// graphics device fills it at start-up and everything else only reads it.

struct GraphicsCapsGLES
{
    int maxVaryings = 0; // GL_MAX_VARYING_VECTORS
};

struct GraphicsCaps
{
    int maxRenderTextureSize = 2048;
    GraphicsCapsGLES gles;
    bool hasSRGB = false; // sRGB textures and render targets can be read and written

    // Finishes the record after a back end filled it.
    void SharedCapsPostInitialize();
};

extern GraphicsCaps gGraphicsCaps;
