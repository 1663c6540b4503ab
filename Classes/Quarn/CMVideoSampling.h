#pragma once
// The latest frame of one video stream as a texture: the stream's texture cache, the texture of the
// latest sampled frame and its image buffer, which is held until the next frame so the texture stays
// valid.

#include "Classes/Quarn/CVTextureCache.h"

struct CMSampleBuffer;

struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    CVPixelBuffer* cvImageBuffer;
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The texture of the new frame (0 when none could be made); the frame's size goes to the outs.
QuarnTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CMSampleBuffer* buffer, unsigned* width,
                                                unsigned* height);
QuarnTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
