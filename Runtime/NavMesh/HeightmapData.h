#pragma once

// One terrain a navigation mesh was baked over; 16 bytes in a resource image (position, instance id).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct HeightmapData
{
    QUARN_DECLARE_SERIALIZE(HeightmapData)

    Vector3f position;
    PPtr<Object> terrainData;
};
