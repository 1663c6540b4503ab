#pragma once
// Writes a renderer's material property block into the bound program's uniforms; both OpenGL ES
// devices call it at each draw.

#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/dynamic_array.h"

class GpuProgram;
class GpuProgramParameters;
struct SetValuesFunctorGLES;

// Applies nothing without a program; empties the block in every case.
void ApplyMaterialPropertyBlockValuesES(dynamic_array<MaterialPropertyBlock::Property>& properties,
                                        dynamic_array<float>& values, const GpuProgram* program,
                                        const GpuProgramParameters* params, SetValuesFunctorGLES& functor);
