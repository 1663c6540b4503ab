#pragma once
// GLSL ES sources that emulate the fixed-function pipeline (vertex lighting, colour material,
// texture-coordinate generation and matrices, texture combiners, fog, alpha test) for one FfpState.
// The texts read the built-in uniforms the devices upload every draw and a few of their own.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace ffp
{
namespace gles
{
// glslVersion: 200 on OpenGL ES 2.0, 300 on OpenGL ES 3.0.
std::string BuildVProgSource(const FfpState& state, int glslVersion);
std::string BuildFShaderSource(const FfpState& state, int glslVersion);
} // namespace gles
} // namespace ffp

// The interned names of the uniform blocks the generated vertex programs use when built-ins live in
// uniform buffers: "_ffTransform" and "_ffUVTransform".
const Lumaform::FastPropertyName& GetFFPTransformBlockName();
const Lumaform::FastPropertyName& GetFFPUVTransformBlockName();

// One combiner statement for the unit's packed combiner word.
void AddTextureCombinerBody(std::ostream& out, int unit, uint32_t combinerWord, combiner::Channels channels);
// One argument expression.
void AddTexOperandSrc(std::ostream& out, int unit, combiner::Channels channels, combiner::Operand operand,
                      combiner::Source source);
