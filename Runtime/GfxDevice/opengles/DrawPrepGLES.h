#pragma once
// The parts of the work before a draw that both OpenGL ES devices share: the derived world-view
// matrix, the fixed-function emulation values, the caches of generated fixed-function programs
// and the per-draw built-in matrices (each device decides how a matrix reaches GL).

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstddef>

struct DeviceStateGLES;
struct GfxFogParams;
struct FfpState;
class FfpGpuProgramGLES;
class UniformCacheGLES;
class GpuProgramParameters;

namespace gles
{
struct DrawMaterialGLES
{
    const float* emissive;
    const float* ambient;
    const float* diffuse;
    const float* specular;
    float shininess;
};

// World-view from the dirty bits, the lit material, the fog values and the alpha-test reference.
void PrepareDrawBuiltins(DeviceStateGLES& state, const DrawMaterialGLES& material, const GfxFogParams& fog,
                         BuiltinShaderParamValues& builtins);
// The values only the generated fixed-function programs read.
void PrepareFixedFunctionBuiltins(const DeviceStateGLES& state, const float* color, BuiltinShaderParamValues& builtins);

// Generated fixed-function programs of one device, keyed by state; vertex and fragment shaders are
// shared between states that differ only in the other stage.
class FixedFunctionProgramCacheGLES
{
public:
    explicit FixedFunctionProgramCacheGLES(int glslVersion) : m_Version(glslVersion) {}
    ~FixedFunctionProgramCacheGLES();
    FixedFunctionProgramCacheGLES(const FixedFunctionProgramCacheGLES&) = delete;
    FixedFunctionProgramCacheGLES& operator=(const FixedFunctionProgramCacheGLES&) = delete;

    FfpGpuProgramGLES* Get(const FfpState& state);
    // Deletes every shader and program.
    void Clear();
    size_t GetProgramCount() const;
    size_t GetVertexShaderCount() const;
    size_t GetFragmentShaderCount() const;

private:
    struct Maps;
    Maps& GetMaps();
    int m_Version;
    Maps* m_Maps = nullptr;
};

// The program a draw uses: the current GLSL program (bound with its prepared values for the fog
// mode) or the generated program of the fixed-function state, with what the upload steps need.
struct ProgramChoiceGLES
{
    UniformCacheGLES* cache = nullptr;
    const BuiltinShaderParamIndices* indices = nullptr;
    const GpuProgramParameters* params = nullptr;
};
ProgramChoiceGLES ApplyDrawProgram(DeviceStateGLES& state, const float* color, const GfxFogParams& fog,
                                   BuiltinShaderParamValues& builtins, FixedFunctionProgramCacheGLES& programs);

// How a device sends one built-in matrix to GL.
class MatrixUploaderGLES
{
public:
    virtual void Matrix4(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) = 0;
    virtual void Matrix3(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) = 0;

protected:
    ~MatrixUploaderGLES() = default;
};

// The per-draw matrices the program uses, quarn_Scale through the uniform cache, and the texture
// matrices (identity for units at or beyond the texture count).
void UploadPerDrawBuiltins(const DeviceStateGLES& state, int normalization, const BuiltinShaderParamValues& builtins,
                           const BuiltinShaderParamIndices& indices, UniformCacheGLES* cache,
                           MatrixUploaderGLES& uploader);
} // namespace gles
