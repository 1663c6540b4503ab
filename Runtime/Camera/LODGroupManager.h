#pragma once

// The LOD group manager: level-of-detail selection for every LOD group and camera. Part of cameras
// and culling (issue 46); declared here with what the quality settings set. Programs that use it
// link its implementation.

class LODGroupManager
{
public:
    // The divisor of every distance LOD selection measures (1 when the manager is made).
    void SetLODBias(float bias);
    float GetLODBias() const;
    // Levels below it are never chosen (0 when the manager is made).
    void SetMaximumLODLevel(int level);
    int GetMaximumLODLevel() const;
};

// The process's manager; null before it is made and after it is cleaned up.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
