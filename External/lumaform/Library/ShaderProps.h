#pragma once
// Where the passes find a property's value: the given sheet, then the global properties, then the
// device's built-in values, else a default.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct Vector4f;

namespace Lumaform
{
class PropertySheet;
class TexEnv;
struct FastPropertyName;

extern PropertySheet* g_GlobalProperties;

namespace shaderprops
{
enum PropertyLocation
{
    kPropLocal = 0,
    kPropGlobal = 1,
    kPropBuiltin = 2,
    kPropNoName = 3,
    kPropNotFound = 4,
};

// A value read from here may differ when a recorded display list is played.
inline bool IsPatchable(PropertyLocation location)
{
    return location == kPropGlobal || location == kPropBuiltin || location == kPropNotFound;
}

const float& GetFloat(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location);
const Vector4f& GetVector(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location);
TexEnv* GetTexEnv(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension dim,
                  PropertyLocation& location);
const float* GetValueProp(const PropertySheet* sheet, const FastPropertyName& name, int maxCount, int* outCount,
                          PropertyLocation& location);
// The dimension and coordinate generation of a texture property; both stay as given when the
// property is found nowhere.
void GetTexEnvInfo(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension& dim,
                   TexGenMode& texGen);
const uint32_t& GetComputeBuffer(const PropertySheet* sheet, const FastPropertyName& name,
                                 PropertyLocation& location);
} // namespace shaderprops
} // namespace Lumaform
