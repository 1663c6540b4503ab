#pragma once

// Camera tests over terrains: the camera engine with the real terrain data class.

#include <algorithm>

#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

class TerrainCameraEngineTest : public CameraEngineTest
{
protected:
    EngineBootstrapOptions Options() const override
    {
        // The real terrain data class in place of the catalogue's stand-in.
        EngineBootstrapOptions options = CameraEngineTest::Options();
        options.classIDs.erase(std::remove(options.classIDs.begin(), options.classIDs.end(), int(ClassID_TerrainData)),
                               options.classIDs.end());
        RegisterClass_TerrainData();
        return options;
    }
};
