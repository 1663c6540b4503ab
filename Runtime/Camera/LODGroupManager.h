#pragma once

// The LOD group manager: per camera, one mask byte (the levels to draw) and one cross-fade value for
// every LOD group. Entry 0 stands for "no group" and always selects nothing.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CullingParameters;

enum { kMaximumLODLevels = 8 };

class LODGroupManager
{
public:
    struct LODSelectionData
    {
        Vector3f worldReferencePoint;
        float maxDistanceSqr;
        // Per level, the largest scaled distance (or orthographic view size) that still picks it.
        float lodDistances[kMaximumLODLevels];
        int lodCount;
        // Width of the cross-fade band; 0 for none.
        float fadeDistance;
        // When non-zero, the group's mask with fade 1.
        int forceLODLevelMask;
    };

    LODGroupManager();

    // The divisor of every distance LOD selection measures (1 when the manager is made).
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    // Levels below it are never chosen (0 when the manager is made).
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

    // Adds a group's selection entry and answers its index (never 0).
    uint32_t AddLODGroup(const LODSelectionData& data);
    LODSelectionData& GetSelectionData(uint32_t index) { return m_SelectionData[index]; }
    int GetLODGroupCount() const { return int(m_SelectionData.size()); }

    // Fills one mask and one fade per entry; both arrays hold GetLODGroupCount() values.
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const;
    static uint8_t CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position, int startLevel,
                                               uint32_t startBit, float fudge, float* fade);
    static uint8_t CalculateOrthoLODMask(const LODSelectionData& data, int startLevel, uint32_t startBit, float fudge,
                                         float* fade);

private:
    dynamic_array<LODSelectionData> m_SelectionData;
    float m_LODBias = 1.0F;
    int m_MaximumLODLevel = 0;
};

// The view-size factor and the same per pixel.
void CalculateLODFudge(const CullingParameters& parameters, float* fudge);

void InitializeLODGroupManager();
void CleanupLODGroupManager();
// The process's manager; null before it is made and after it is cleaned up.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
