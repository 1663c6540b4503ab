#include "Runtime/Camera/BaseRenderer.h"

#include <cstring>

#include "Runtime/Shaders/MaterialPropertyBlock.h"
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
    , m_CustomProperties(nullptr)
    , m_CustomPropertiesHash(0)
    , m_SortingKey(0)
{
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

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    if (index == -1)
        m_LightmapIndex = kNoLightmapIndex;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = uint8_t(index);
    else
    {
        m_LightmapIndex = kNoLightmapIndex;
        ErrorString("Lightmap index must be less than 256");
    }
}
