#pragma once
// The built-in resources lights use: the default spot cookie "Soft.psd" (a soft round spot on a
// square texture) and the light volumes of the pre-pass, "icosahedron.fbx" and "icosphere.fbx"
// (both enclose the unit sphere) and "pyramid.fbx" (apex at the origin, base square at z = 1
// spanning -1 to 1 in x and y). Triangles are clockwise seen from outside.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class Object;
struct SerializedFileLayout;

// Writes the object into the layout at the path id and destroys it (every built-in resource).
void StoreBuiltinResource(SerializedFileLayout& layout, Object& object, int pathID, int classID);

// The built-in resources file's writer has no remapping: a reference written as (marker instance
// id, 0) is turned into the local reference (0, path id) here. Every such reference is turned; the
// count of them is returned.
int PointMarkerAtLocalObject(dynamic_array<uint8_t>& data, int32_t marker, int32_t pathID);

// Appends them at their built-in resource ids.
void AddLightResources(SerializedFileLayout& layout);

enum LightVolume
{
    kLightVolumeIcosahedron,
    kLightVolumeIcosphere,
    kLightVolumePyramid,
};
// A new mesh object of that volume (the caller destroys it).
Mesh* NewLightVolumeMesh(LightVolume volume);
