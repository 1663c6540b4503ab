#pragma once
// What the running GPU and driver can do. Constructed with conservative defaults; the
// graphics device fills it at start-up and everything else only reads it.

struct GraphicsCapsGLES
{
    int maxVaryings = 0; // GL_MAX_VARYING_VECTORS
};

struct GraphicsCaps
{
    GraphicsCapsGLES gles;
    bool hasSRGB = false; // sRGB textures and render targets can be read and written
};

extern GraphicsCaps gGraphicsCaps;
