#pragma once
// Metal shading-language programs that stand in for the fixed-function pipeline (vertex lighting,
// colour material, texgen and texture matrices, texture combiners, fog, alpha test): the source
// for one FfpState, the uniform tables the programs read, and the process-wide caches of the
// programs made from them.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Runtime/GfxDevice/FixedFunctionState.h"

class GfxDeviceMetal;
class GpuProgramMetal;
class GpuProgramParameters;
struct MetalFixedFunctionPrograms;

namespace ffp
{
namespace metal
{
// The two header lines, then both bodies under their comment lines.
std::string BuildShaderSource(const FfpState& state);
std::string BuildVProgSource(const FfpState& state);
std::string BuildFShaderSource(const FfpState& state);
// The bodies alone (entry points "ffpMtlVProgMain" and "ffpMtlFShaderMain").
void GenerateVProgBody(std::ostream& out, const FfpState& state);
void GenerateFShaderBody(std::ostream& out, const FfpState& state);
// One combiner statement for the unit's descriptor.
void AddTextureCombinerBody(std::ostream& out, int unit, uint32_t descriptor, combiner::Channels channels);
// One argument expression.
void AddTexOperandSrc(std::ostream& out, int unit, combiner::Channels channels, int operand, int source);
// Units below the count whose colour or alpha combiner reads the texture.
bool IsTextureUsed(const FfpState& state, int unit);
// Whether some unit 4-7 reads its constant colour: the fragment uniforms then carry
// "textureEnvColor4" to "textureEnvColor7" after "alphaTestReference".
bool UsesUpperConstantColors(const FfpState& state);

// The uniform buffers "ffpMtlVProgUniform" and "ffpMtlFShaderUniform" of every generated program,
// each declared with this many bytes.
constexpr int kUniformBufferSize = 1424;
void FillProgramParams(GpuProgramParameters& vertexParams, GpuProgramParameters& fragmentParams);
// The one pair of parameters all generated programs share, filled on first use.
const GpuProgramParameters& GetVertexProgramParams();
const GpuProgramParameters& GetFragmentProgramParams();

// The generated programs for a state: both from one library when neither is cached, else only the
// missing one from a library of its own. A failed creation is cached as null.
void GetPrograms(const FfpState& state, GpuProgramMetal** outVertex, GpuProgramMetal** outFragment);
// Forgets the cached programs (deleting them) and the shared parameters.
void ClearPrograms();
// The draw path's source of fixed-function programs: the device's state, its programs and the shared
// parameters (SetMetalFixedFunctionProgramSource).
void ProgramSource(GfxDeviceMetal& device, MetalFixedFunctionPrograms& out);
// The state's alpha-test function for a blend state's: 0 for none (0, -1) and for always (8).
int AlphaTestOfBlend(int function);
} // namespace metal
} // namespace ffp
