#pragma once
// Records what a linked GLSL program really uses (uniform blocks, value uniforms, samplers) in
// its GpuProgramParameters, under the engine's names: arrays element by element ("x[0]" of size
// 3 becomes x0, x1, x2) and the fixed-function light uniforms under their built-in names.

#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class GpuProgramParameters;
struct PropertyNamesSet;

// The program must be bound. Samplers are recorded, each given the next texture unit, only with
// assignSamplers.
void FillParamsBaseGLES(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names, bool assignSamplers);

// Record one uniform, or each element of an array (arraySize above 1) under name + index. The
// name buffer holds the name and has room for "[99]" at indexPos.
void AddSizedVectorParamGLES(GpuProgramParameters& params, ShaderParamType type, unsigned program, int dim,
                             int location, int arraySize, int cbIndex, const char* name, char* nameBuffer,
                             int indexPos, PropertyNamesSet* names);
void AddSizedMatrixParamGLES(GpuProgramParameters& params, unsigned program, int rows, int cols, int location,
                             int arraySize, int cbIndex, const char* name, char* nameBuffer, int indexPos,
                             PropertyNamesSet* names);

// The built-in name a fixed-function uniform is recorded under ("_glesLightSource[2].position"
// is quarn_LightPosition2), or null.
const char* GetGLSLPropertyNameRemapGLES(const char* name);
