#pragma once
// The last value sent to each uniform location of one GL program, so that unchanged vector
// uploads cost no GL call, and the uploads of a program's recorded parameters through it.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class BuiltinShaderParamValues;
class GfxDevice;
class GpuProgramParameters;
class Matrix4x4f;

class UniformCacheGLES
{
public:
    UniformCacheGLES() = default;
    ~UniformCacheGLES() { Destroy(); }
    UniformCacheGLES(const UniformCacheGLES&) = delete;
    UniformCacheGLES& operator=(const UniformCacheGLES&) = delete;

    // One entry per location up to the largest the parameters, the per-object vector and the two
    // fog locations use (-1 = absent); every entry starts as 0xFF bytes so the first upload happens.
    void Create(const GpuProgramParameters* params, int fogParamsLocation, int fogColorLocation);
    void Destroy();

    int GetCount() const { return m_Count; }
    // The four words of the entry at location, which must be below GetCount().
    float* GetEntry(int location) { return m_Values + 4 * location; }

private:
    float* m_Values = nullptr;
    int m_Count = 0;
};

// Upload the first N components of value to location unless the cache holds the same bits there.
// Negative locations upload nothing; locations beyond the cache upload every time. Types other
// than float go through glUniformNiv with the components truncated toward zero.
void CachedUniform1(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value);
void CachedUniform2(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value);
void CachedUniform3(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value);
void CachedUniform4(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value);

// Uploads the default block's value parameters of the bound program: from the value buffer at
// *cursor when cursor is given (advancing it past them), else from the built-in values.
void ApplyValuesBaseGLES(UniformCacheGLES* cache, const GpuProgramParameters& params,
                         const BuiltinShaderParamValues* builtins, const unsigned char** cursor);

// Writes per-renderer property values into the bound program.
struct SetValuesFunctorGLES
{
    GfxDevice* device = nullptr;
    UniformCacheGLES* cache = nullptr;

    void SetVectorVal(ShaderParamType type, int location, const float* value, int dim);
    void SetMatrixVal(int location, const Matrix4x4f* value, int);
    void SetTextureVal(ShaderType shaderType, int unit, int samplerUnit, TextureDimension dim, TextureID texture);
};
