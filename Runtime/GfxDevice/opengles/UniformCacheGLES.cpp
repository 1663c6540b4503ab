/*
 * Sends uniform values to the bound GL program and skips vector uploads whose bits match the last
 * ones sent. Values arrive from a packed value buffer, from the built-in parameters or from
 * per-renderer properties, and the vectors among them are checked against a UniformCacheGLES,
 * while matrices go straight to GL. GL keeps uniform values per program, so the cache passed in
 * must belong to the program that is bound. A vector uploaded around the cache would leave its
 * entry stale and could suppress a later upload that is needed.
 */
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Four floats. GetEntry steps by the same amount, and a vector in the value buffer takes this many
// bytes too, so the three have to change together.
const int kEntryBytes = 16;
const int kMatrixFloats = 16;

// Truncation toward zero; values no int holds (and NaN) become 0 instead of undefined behaviour.
GLint TruncateToInt(float value)
{
    // The test is negated so that NaN, which fails every comparison, also lands here. Exactly
    // -2147483648 gives 0 as well.
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return GLint(value);
}

// N is a compile-time constant, so each instance keeps a single case of either switch. The integer
// path converts into a local array and leaves the caller's floats, which the cache compares,
// untouched.
template<int N>
__attribute__((noinline)) void UploadUniform(ShaderParamType type, int location, const float* value)
{
    if (type == kShaderParamFloat)
    {
        switch (N)
        {
        case 1: GLES_CHK(glUniform1fv(location, 1, value)); break;
        case 2: GLES_CHK(glUniform2fv(location, 1, value)); break;
        case 3: GLES_CHK(glUniform3fv(location, 1, value)); break;
        default: GLES_CHK(glUniform4fv(location, 1, value)); break;
        }
        return;
    }
    GLint ints[N];
    for (int i = 0; i < N; ++i)
        ints[i] = TruncateToInt(value[i]);
    switch (N)
    {
    case 1: GLES_CHK(glUniform1iv(location, 1, ints)); break;
    case 2: GLES_CHK(glUniform2iv(location, 1, ints)); break;
    case 3: GLES_CHK(glUniform3iv(location, 1, ints)); break;
    default: GLES_CHK(glUniform4iv(location, 1, ints)); break;
    }
}

template<int N>
inline void CachedUniform(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value)
{
    if (location < 0)
        return;
    // With no cache, or a location past its end, control falls through to an unconditional upload.
    if (cache && location < cache->GetCount())
    {
        float* entry = cache->GetEntry(location);
        // Bits are compared, not numbers: 0.0 and -0.0 count as different, while a NaN with the
        // same bits counts as unchanged. The entry holds the floats before truncation, so an int
        // uniform going from 1.2 to 1.7 is sent again although GL receives 1 both times.
        if (memcmp(entry, value, N * sizeof(float)) == 0)
            return;
        memcpy(entry, value, N * sizeof(float));
    }
    UploadUniform<N>(type, location, value);
}

inline void UploadVector(UniformCacheGLES* cache, ShaderParamType type, int columns, int location, const float* value)
{
    switch (columns)
    {
    case 1: CachedUniform<1>(cache, type, location, value); break;
    case 2: CachedUniform<2>(cache, type, location, value); break;
    case 3: CachedUniform<3>(cache, type, location, value); break;
    case 4: CachedUniform<4>(cache, type, location, value); break;
    default: break;
    }
}

void UploadMatrix(const ValueParameter& param, const float* m)
{
    if (param.m_Index < 0)
        return;
    if (param.m_RowCount == 3 && param.m_ColCount == 3)
    {
        // The source is a 4 x 4 matrix stored column by column. The fourth float of each column
        // and the whole last column are dropped, giving the nine tightly packed floats that GL
        // expects.
        const float upperLeft[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        GLES_CHK(glUniformMatrix3fv(param.m_Index, 1, GL_FALSE, upperLeft));
    }
    else
        GLES_CHK(glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, m));
}

bool IsVector(const ValueParameter& param)
{
    return param.m_RowCount == 1 && param.m_ArraySize == 1;
}

// The built-in number of a name of that family, or -1.
int BuiltinNumber(int nameID, uint32_t tag, int count)
{
    // The range check matters because callers use the result as an index into the built-in values.
    const Lumaform::FastPropertyName name(nameID);
    if (!name.IsValid() || name.Tag() != tag || name.BuiltinIndex() >= count)
        return -1;
    return name.BuiltinIndex();
}
} // namespace

void UniformCacheGLES::Create(const GpuProgramParameters* params, int fogParamsLocation, int fogColorLocation)
{
    // Frees the values of an earlier Create, so the cache can be set up again for another program.
    Destroy();
    int largest = std::max(fogParamsLocation, fogColorLocation);
    if (params)
    {
        for (const ValueParameter& param : params->GetValueParams())
        {
            // Matrices are never cached, so their locations need not enlarge the table.
            if (IsVector(param))
                largest = std::max(largest, param.m_Index);
        }
        largest = std::max(largest, params->GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex);
    }
    // A largest location of 7 gives 8 entries, or 128 bytes. If every location is -1 the count is
    // 0 and nothing is allocated.
    m_Count = largest + 1;
    if (m_Count <= 0)
    {
        m_Count = 0;
        return;
    }
    m_Values = static_cast<float*>(QUARN_MALLOC_ALIGNED(kMemShader, size_t(m_Count) * kEntryBytes, 16));
    memset(m_Values, 0xFF, size_t(m_Count) * kEntryBytes);
}

void UniformCacheGLES::Destroy()
{
    if (m_Values)
        QUARN_FREE(kMemShader, m_Values);
    m_Values = nullptr;
    m_Count = 0;
}

void CachedUniform1(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value)
{
    CachedUniform<1>(cache, type, location, value);
}

void CachedUniform2(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value)
{
    CachedUniform<2>(cache, type, location, value);
}

void CachedUniform3(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value)
{
    CachedUniform<3>(cache, type, location, value);
}

void CachedUniform4(UniformCacheGLES* cache, ShaderParamType type, int location, const float* value)
{
    CachedUniform<4>(cache, type, location, value);
}

namespace
{
// The value buffer path. The cursor stays in a register, and float vectors the cache covers (the
// common case) are compared and sent here instead of through the general per-type dispatch.
void ApplyValuesFromBuffer(UniformCacheGLES* cache, const ValueParameter* param, const ValueParameter* end,
                           const unsigned char** cursor)
{
    // The buffer carries no names or locations, so its values must lie in exactly the order of the
    // parameter array. Every parameter has to advance the cursor by its full size, even when
    // nothing is uploaded, or all later ones would read the wrong bytes.
    const unsigned char* at = *cursor;
    const int cached = cache ? cache->GetCount() : 0;
    for (; param != end; ++param)
    {
        if (IsVector(*param))
        {
            // The value buffer keeps every slot on a 4-byte boundary.
            const float* value = reinterpret_cast<const float*>(at);
            // A vector takes 16 bytes whatever its column count; a two-component one just leaves
            // the last 8 unused.
            at += kEntryBytes;
            const int location = param->m_Index;
            // The unsigned comparison rejects negative locations too: -1 becomes 4294967295. Those
            // go on to UploadVector, which ignores them.
            if (param->m_ColCount == 4 && param->m_Type == kShaderParamFloat && unsigned(location) < unsigned(cached))
            {
                float* entry = cache->GetEntry(location);
                if (memcmp(entry, value, 4 * sizeof(float)) == 0)
                    continue;
                memcpy(entry, value, 4 * sizeof(float));
                GLES_CHK(glUniform4fv(location, 1, value));
                continue;
            }
            UploadVector(cache, param->m_Type, param->m_ColCount, location, value);
            continue;
        }

        int32_t count = 0;
        // A matrix is stored as its float count followed by the floats, so a 4 x 4 one takes 4 +
        // 64 = 68 bytes. A negative count is treated as 0 and moves the cursor past the count
        // alone.
        memcpy(&count, at, sizeof(count));
        count = std::max(count, 0);
        float m[kMatrixFloats];
        // Fewer floats than a 4 x 4 matrix cannot be uploaded as one.
        const bool whole = count >= kMatrixFloats;
        if (whole)
            memcpy(m, at + sizeof(count), sizeof(m));
        // The stored count decides the step, not the 16 floats copied, so a shorter or longer
        // record is still passed over whole.
        at += sizeof(count) + size_t(count) * sizeof(float);
        if (whole)
            UploadMatrix(*param, m);
    }
    *cursor = at;
}
} // namespace

void ApplyValuesBaseGLES(UniformCacheGLES* cache, const GpuProgramParameters& params,
                         const BuiltinShaderParamValues* builtins, const unsigned char** cursor)
{
    const GpuProgramParameters::ValueParameterArray& values = params.GetValueParams();
    if (cursor)
    {
        ApplyValuesFromBuffer(cache, values.data(), values.data() + values.size(), cursor);
        return;
    }
    // Without a buffer only parameters with built-in names can be filled. The others are skipped
    // and keep the value the program already has.
    for (const ValueParameter& param : values)
    {
        if (IsVector(param))
        {
            const int number = BuiltinNumber(param.m_Name, Lumaform::FastPropertyName::kTagBuiltinVector, kShaderVecCount);
            if (number < 0 || !builtins)
                continue;
            UploadVector(cache, param.m_Type, param.m_ColCount, param.m_Index, builtins->GetVectorParam(number).GetPtr());
            continue;
        }
        const int number = BuiltinNumber(param.m_Name, Lumaform::FastPropertyName::kTagBuiltinMatrix, kShaderMatCount);
        if (number >= 0 && builtins)
            UploadMatrix(param, builtins->GetMatrixParam(number).GetPtr());
    }
}

void SetValuesFunctorGLES::SetVectorVal(ShaderParamType type, int location, const float* value, int dim)
{
    // A dim outside 1 to 4 uploads nothing.
    UploadVector(cache, type, dim, location, value);
}

void SetValuesFunctorGLES::SetMatrixVal(int location, const Matrix4x4f* value, int)
{
    if (location < 0)
        return;
    GLES_CHK(glUniformMatrix4fv(location, 1, GL_FALSE, value->GetPtr()));
}

void SetValuesFunctorGLES::SetTextureVal(ShaderType shaderType, int unit, int samplerUnit, TextureDimension dim,
                                         TextureID texture)
{
    device->SetTexture(shaderType, unit, samplerUnit, texture, dim, std::numeric_limits<float>::infinity());
}
