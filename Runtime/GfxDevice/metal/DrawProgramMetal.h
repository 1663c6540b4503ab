#pragma once
// What the draw path asks of the programs it draws with: the Metal function for a fog mode, the
// pipeline label, and the fixed-function pair for draws where a stage has no program. Programs
// compiled from Metal source derive from MetalDrawProgram; the fixed-function generator installs
// its source of programs with SetMetalFixedFunctionProgramSource.

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"

class BuiltinShaderParamValues;
class GfxDeviceMetal;
class GpuProgramParameters;
class MTLFunction;

enum
{
    kGpuProgramKindMetal = 3
};

class MetalDrawProgram : public GpuProgram
{
public:
    MetalDrawProgram() { m_Kind = kGpuProgramKindMetal; }
    // The entry function for the fog mode (below 1: the program as supplied); null when there is none.
    // Not owned by the caller.
    virtual MTLFunction* GetShader(int fogMode) = 0;
    // Writes the parameters' values from the built-ins instead of a parameter buffer.
    virtual void ApplyFFPGpuProgram(const GpuProgramParameters& params, const BuiltinShaderParamValues& builtins) = 0;
    // The render pipeline's label when not empty.
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const std::string& label) { m_Label = label; }

private:
    std::string m_Label;
};

// The generated programs for the device's current fixed-function state, with their parameters.
struct MetalFixedFunctionPrograms
{
    MetalDrawProgram* vertex = nullptr;
    MetalDrawProgram* fragment = nullptr;
    const GpuProgramParameters* vertexParams = nullptr;
    const GpuProgramParameters* fragmentParams = nullptr;
};

// Fills `out` from the device's fixed-function state (creating programs on a miss); a program that
// failed to build is null. Called only when the vertex or the fragment slot is empty.
typedef void (*MetalFixedFunctionProgramSource)(GfxDeviceMetal& device, MetalFixedFunctionPrograms& out);
// Null removes it: draws that need fixed-function programs are then skipped.
void SetMetalFixedFunctionProgramSource(MetalFixedFunctionProgramSource source);
MetalFixedFunctionProgramSource GetMetalFixedFunctionProgramSource();
