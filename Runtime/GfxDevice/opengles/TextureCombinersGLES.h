#pragma once
// Fixed-function texture stages on the OpenGL ES devices. Neither version has texture combiners:
// the stages go into the texture-unit records of the device state and the generated fragment
// program evaluates them at draw time.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxThreadableDevice;
struct Vector4f;
struct RenderStateShadowGLES;
struct TexEnvData;
namespace Lumaform
{
class PropertySheet;
struct TextureBinding;
} // namespace Lumaform

// The pass's bindings are not copied: the pass outlives its combiner set.
struct TextureCombinersGLES
{
    int count;
    const Lumaform::TextureBinding* bindings;
};

namespace gles
{
// Empty when the stages would need more vertex attributes than the device has (position, colour
// and normal take three, each stage one texture-coordinate attribute).
TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings);
void DeleteTextureCombiners(TextureCombinersHandle& combiners);
// Prepares every stage from the sheet and hands the data to the device's threadable entry.
void SetTextureCombiners(GfxThreadableDevice& device, TextureCombinersHandle combiners, const Lumaform::PropertySheet* props);
// Binds the prepared stages, stores their colours and combiners, clears the tex-gen bits of the
// units past them and leaves no GLSL program current. The caller activates unit 0 afterwards.
void ApplyTextureCombiners(RenderStateShadowGLES& s, TextureCombinersHandle combiners, const TexEnvData* data,
                           const Vector4f* colors);
} // namespace gles
