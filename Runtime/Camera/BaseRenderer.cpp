/*
 * Keeps a renderer's cached world placement current on demand and copies its property overrides
 * into a material. Both dirty flags start set, so the first GetTransformInfo call runs the derived
 * class's UpdateTransformInfo, and later calls reuse the result until a flag is raised again.
 * ApplyCustomProperties changes only the material passed in, not the block or the renderer.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>
#include <cstring>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0F, 1.0F, 0.0F, 0.0F)
    , m_RendererType(uint8_t(type))
    , m_LightmapIndex(kNoLightmapIndex)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisibleInScene(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_NeedsForwardInDeferred(false)
    , m_CustomProperties(nullptr)
    , m_CustomPropertiesHash(0)
    , m_SortingKey(0)
{
    // GetTransformInfoNoUpdate may read the cache before any update, so it must not hold
    // indeterminate values.
    std::memset(static_cast<void*>(&m_TransformInfo), 0, sizeof(m_TransformInfo));
}

BaseRenderer::~BaseRenderer() {}

void BaseRenderer::GetWorldAABB(AABB& result)
{
    result = GetTransformInfo().worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The flags are still set during this call, so an override can test them but must not call
        // GetTransformInfo, which would recurse.
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

uint32_t BaseRenderer::ComputeCustomPropertiesHash()
{
    m_CustomPropertiesHash = m_CustomProperties != nullptr ? m_CustomProperties->ComputeHash() : 0;
    return m_CustomPropertiesHash;
}

void BaseRenderer::ApplyCustomProperties(Quarn::Material& material, Shader* shader, int subShaderIndex) const
{
    if (m_CustomProperties == nullptr || shader == nullptr || shader->GetLumaformShader() == nullptr)
        return;
    const std::vector<Lumaform::SubShader*>& subShaders = shader->GetLumaformShader()->GetSubShaders();
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= subShaders.size())
        return;
    const dynamic_array<int>& read = subShaders[size_t(subShaderIndex)]->m_PassProperties;
    if (read.empty())
        return;
    // The values of all properties share one float buffer; each property's offset counts floats
    // into it, not bytes.
    const float* values = m_CustomProperties->GetBuffer().data();
    for (const MaterialPropertyBlock::Property& property : m_CustomProperties->GetProperties())
    {
        // Textures share the 1 x 1 shape of floats; they are not written.
        if (property.texDim != 0 || std::find(read.begin(), read.end(), property.name.index) == read.end())
            continue;
        const float* v = values + property.offset;
        if (property.rows == 1 && property.cols == 4)
            material.SetColor(property.name, ColorRGBAf(v[0], v[1], v[2], v[3]));
        else if (property.rows == 1 && property.cols == 1)
            material.SetFloat(property.name, v[0]);
        else if (property.rows == 4 && property.cols == 4)
        {
            Matrix4x4f matrix;
            std::memcpy(matrix.GetPtr(), v, 16 * sizeof(float));
            material.SetMatrix(property.name, matrix);
        }
    }
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    // The index must fit one byte in which 255 means none: 3 is stored as 3, while 300 logs an
    // error and stores 255.
    if (index == -1)
        m_LightmapIndex = kNoLightmapIndex;
    else if (index >= 256)
    {
        m_LightmapIndex = kNoLightmapIndex;
        ErrorString("Lightmap index must be less than 256");
    }
    else
        m_LightmapIndex = uint8_t(index);
}
