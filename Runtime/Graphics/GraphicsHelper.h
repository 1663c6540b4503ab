#pragma once
// Clears that respect the viewport, and the fixed-function state setters that resolve shader
// values against a property sheet or, while the device records, hand them on unresolved.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceBlendState;
namespace Lumaform { class PropertySheet; struct FloatVal; struct VectorVal; }

namespace GraphicsHelper
{
using Lumaform::FloatVal;
using Lumaform::VectorVal;

// Flags: 1 colour, 2 depth, 4 stencil. A viewport short of the whole target is cleared by drawing
// the screen-clear shader's quad, unless the device's own clear stops at the viewport.
void Clear(unsigned flags, const float* color, float depth, int stencil);
// Draws a full-viewport quad with pass (flags & 7) of the screen-clear shader, which gives the depth
// and stencil values; nothing without that shader or when it does not have exactly eight passes.
void ClearByDrawingQuad(unsigned flags, const float* color, float depth, int stencil);

void SetBlendState(const DeviceBlendState* state, const FloatVal& alphaRef, const Lumaform::PropertySheet* props);
void SetMaterial(const VectorVal& ambient, const VectorVal& diffuse, const VectorVal& specular,
                 const VectorVal& emissive, const FloatVal& shininess, const Lumaform::PropertySheet* props);
void SetColor(const VectorVal& color, const Lumaform::PropertySheet* props);
void EnableFog(FogMode fogMode, const FloatVal& fogStart, const FloatVal& fogEnd, const FloatVal& fogDensity,
               const VectorVal& fogColor, const Lumaform::PropertySheet* props);
} // namespace GraphicsHelper
