/*
 * Chooses which levels of each LOD group one camera draws and how far they are faded.
 * CalculateLODMasks turns the camera into a size factor, divides it by the LOD bias and runs each
 * entry through the perspective or the orthographic rule. Both end in ChooseLevel, unless the
 * group forces its mask or, in perspective, lies beyond its maximum distance. The constructor
 * makes entry 0, so real groups start at index 1.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <cmath>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
}

LODGroupManager::LODGroupManager()
{
    LODSelectionData& none = m_SelectionData.push_back();
    none = LODSelectionData();
}

uint32_t LODGroupManager::AddLODGroup(const LODSelectionData& data)
{
    m_SelectionData.push_back(data);
    return uint32_t(m_SelectionData.size() - 1);
}

void CalculateLODFudge(const CullingParameters& parameters, float* fudge)
{
    float factor;
    if (parameters.isOrthographic)
        factor = 2.0F * parameters.orthoSize;
    else
        factor = float(2.0 * std::tan(double(parameters.fieldOfView * 3.14159265F / 360.0F)));
    fudge[0] = factor;
    fudge[1] = factor / float(parameters.cameraPixelHeight);
}

namespace
{
int LevelCount(const LODGroupManager::LODSelectionData& data)
{
    // The mask is one byte.
    return data.lodCount < int(kMaximumLODLevels) ? data.lodCount : int(kMaximumLODLevels);
}

// Perspective groups compare the squared scaled distance with each threshold squared, orthographic
// ones the view size with the threshold itself; both cross-fade by what remains below the threshold.
uint8_t ChooseLevel(const LODGroupManager::LODSelectionData& data, int startLevel, uint32_t startBit, float value,
                    bool squared, float* fade)
{
    uint32_t bit = startBit;
    for (int level = startLevel; level < LevelCount(data); ++level, bit <<= 1)
    {
        const float threshold = data.lodDistances[level];
        // The first level whose threshold lies above the value wins, so a later level with a
        // smaller or equal threshold is never chosen.
        if (!(squared ? value < threshold * threshold : value < threshold))
            continue;
        const float remaining = threshold - (squared ? std::sqrt(value) : value);
        // With threshold 20, fade distance 4 and a scaled distance of 19, 1 remains: the fade is
        // 0.25 and the mask holds this level and the next.
        if (data.fadeDistance != 0.0F && remaining < data.fadeDistance)
        {
            *fade = remaining / data.fadeDistance;
            // For level 7 the second bit falls outside the byte and only the level itself stays.
            return uint8_t(bit | (bit << 1));
        }
        *fade = 1.0F;
        return uint8_t(bit);
    }
    return 0;
}
} // namespace

uint8_t LODGroupManager::CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position,
                                                     int startLevel, uint32_t startBit, float fudge, float* fade)
{
    *fade = 0.0F;
    if (data.forceLODLevelMask != 0)
    {
        *fade = 1.0F;
        return uint8_t(data.forceLODLevelMask);
    }
    // The factor is squared with the distance, so a square root is needed only once a level is
    // found.
    const float scaledSqr = fudge * fudge * SqrMagnitude(position - data.worldReferencePoint);
    if (scaledSqr > data.maxDistanceSqr)
        return 0;
    return ChooseLevel(data, startLevel, startBit, scaledSqr, true, fade);
}

uint8_t LODGroupManager::CalculateOrthoLODMask(const LODSelectionData& data, int startLevel, uint32_t startBit,
                                               float fudge, float* fade)
{
    *fade = 0.0F;
    if (data.forceLODLevelMask != 0)
    {
        *fade = 1.0F;
        return uint8_t(data.forceLODLevelMask);
    }
    return ChooseLevel(data, startLevel, startBit, fudge, false, fade);
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const
{
    float fudge[2];
    CalculateLODFudge(parameters, fudge);
    // With a bias of 2 the measured distance halves, so a level holds out to twice the distance.
    fudge[0] /= m_LODBias;
    fudge[1] /= m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0F;
    const int startLevel = m_MaximumLODLevel;
    // The bit must belong to startLevel, as ChooseLevel advances both together. The range check
    // keeps the shift defined.
    const uint32_t startBit = m_MaximumLODLevel >= 0 && m_MaximumLODLevel < 32 ? 1U << m_MaximumLODLevel : 0U;
    for (size_t i = 1; i < m_SelectionData.size(); ++i)
    {
        const LODSelectionData& data = m_SelectionData[i];
        masks[i] = parameters.isOrthographic
                       ? CalculateOrthoLODMask(data, startLevel, startBit, fudge[0], &fades[i])
                       : CalculatePerspectiveLODMask(data, parameters.lodPosition, startLevel, startBit, fudge[0],
                                                     &fades[i]);
    }
}

void InitializeLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
}

void CleanupLODGroupManager()
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

LODGroupManager& GetLODGroupManager()
{
    return *s_LODGroupManager;
}

static RegisterRuntimeInitializeAndCleanup s_LODGroupManagerCallbacks(InitializeLODGroupManager, CleanupLODGroupManager);
