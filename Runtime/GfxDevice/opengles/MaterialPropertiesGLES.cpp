/*
 * Matches the properties of a block by name with the program's parameters and hands their values
 * to the functor. A nonzero texDim selects the texture path; otherwise the row count chooses
 * between matrix and vector. Properties without a fitting parameter are passed over.
 */
#include "Runtime/GfxDevice/opengles/MaterialPropertiesGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <cstring>

void ApplyMaterialPropertyBlockValuesES(dynamic_array<MaterialPropertyBlock::Property>& properties,
                                        dynamic_array<float>& values, const GpuProgram* program,
                                        const GpuProgramParameters* params, SetValuesFunctorGLES& functor)
{
    if (program != nullptr && params != nullptr)
    {
        for (const MaterialPropertyBlock::Property& property : properties)
        {
            // A property whose values lie outside the value array is skipped, never read.
            if (property.offset < 0 || size_t(property.offset) >= values.size())
                continue;
            const float* data = values.data() + property.offset;
            if (property.texDim != 0)
            {
                const TextureParameter* texture = params->FindTextureParam(property.name, TextureDimension(property.texDim));
                if (texture)
                {
                    TextureID id;
                    // The id lies in the float array as raw bits, so it is copied bytewise; a
                    // float conversion would change it.
                    std::memcpy(&id.m_ID, data, sizeof(id.m_ID));
                    functor.SetTextureVal(kShaderFragment, texture->m_Index, texture->m_SamplerIndex, texture->m_Dim, id);
                }
                continue;
            }
            const ValueParameter* param = params->FindParam(property.name);
            if (param == nullptr || param->m_RowCount != property.rows)
                continue;
            // A matrix takes 16 floats, a vector as many as the parameter has columns. With 8
            // values, offset 6 and 3 columns, 9 would be needed, so the property is skipped.
            const size_t needed = property.rows == 4 ? 16 : size_t(param->m_ColCount);
            if (size_t(property.offset) + needed > values.size())
                continue;
            if (property.rows == 4)
                functor.SetMatrixVal(param->m_Index, reinterpret_cast<const Matrix4x4f*>(data), 1);
            else if (property.rows == 1)
                functor.SetVectorVal(param->m_Type, param->m_Index, data, param->m_ColCount);
        }
    }
    // This stands outside the program test, so values of a draw that had no program do not reach
    // the next one.
    properties.resize_uninitialized(0);
    values.resize_uninitialized(0);
}
