#pragma once

// The list of enabled lights and the forward path's per-object light choice: one main directional
// light, per-pixel lights that each get an additive pass, up to four vertex lights, and the rest
// folded with ambient into nine spherical-harmonics coefficients. Also uploads such a choice into
// the device's built-in shader values.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class LightProbes;
struct ActiveLight;
struct ActiveLights;
struct VisibleNode;
class BuiltinShaderParamValues;

enum { kMaxForwardVertexLights = 4 };

struct CulledLight
{
    uint32_t lightIndex;
    float importance;
};

// One object's choice, followed in its byte array by addLightCount additive-light pointers and then
// vertexLightCount vertex-light pointers. Records are placed at multiples of the record's alignment.
struct ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight** GetLights() { return reinterpret_cast<const ActiveLight**>(this + 1); }
    size_t GetRecordSize() const { return sizeof(*this) + size_t(addLightCount + vertexLightCount) * sizeof(const ActiveLight*); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "light pointers follow the record aligned");

// The vertex-lit path's choice for one object, followed in its byte array by lightCount light
// pointers, most important first. Aligned like a pointer so the pointers behind it are too.
struct alignas(alignof(const ActiveLight*)) VertexLightsBlock
{
    int32_t lightCount;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    size_t GetRecordSize() const { return sizeof(*this) + size_t(lightCount) * sizeof(const ActiveLight*); }
};
static_assert(sizeof(VertexLightsBlock) % alignof(const ActiveLight*) == 0, "light pointers follow the record aligned");

// One camera pass's forward light choice, object by object. What every object shares (the light
// list, the scene's probes, whether the main light can light any object, the settings) is looked at
// once. Neighbouring objects mostly see the same lights in the same order: the chooser keeps the
// previous object's light list as a table (importances four lights at a time), checks the previous
// order against the new importances before sorting again from it, and when that order holds repeats
// the previous walk over the lights. Every record equals the one a fresh chooser makes. The active
// lights must not change while a chooser is used.
class ForwardLightChooser
{
public:
    ForwardLightChooser(const ActiveLights* activeLights, bool dualLightmapsMode, int pixelLightCount,
                        const ColorRGBAf& ambient);
    // Appends one record (and its light pointers) to `dest`.
    void Choose(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount, const VisibleNode& node,
                bool lightmappedObject, bool vertexLightsOnly, bool disableAddLights);

    // Longer light lists are sorted and walked afresh for every object.
    enum { kTableLights = 16 };

private:
    bool TableHolds(const uint32_t* lightIndices, int lightCount, bool vertexLightsOnly) const;
    void FillTable(const uint32_t* lightIndices, int lightCount, bool vertexLightsOnly);
    // The table's importances for an object at `center`, in list order.
    void TableImportances(const Vector3f& center, float* importances) const;

    const ActiveLight* m_Records;
    // The first light when it can be main for some object: listed as main and without a cookie.
    const ActiveLight* m_MainCandidate;
    LightProbes* m_Probes; // null when the scene has no probe cells
    float m_AmbientSH[3];
    int m_PixelLightCount;
    bool m_MainForEveryLayer;
    bool m_ProbesDropMain; // probe-lit objects lose a lightmapped main light in single-lightmap mode

    // The previous object's light list (count -1: none) and the lights it considers, with what
    // their importances are made of in lanes of four; spare lanes hold zeros.
    struct LightTable
    {
        int count = -1;
        int considered;
        bool vertexLightsOnly;
        uint32_t indices[kTableLights];
        alignas(16) float x[kTableLights];
        alignas(16) float y[kTableLights];
        alignas(16) float z[kTableLights];
        alignas(16) float quadFac[kTableLights];
        alignas(16) float baseImportance[kTableLights];
        alignas(16) float renderModeBias[kTableLights];
        alignas(16) uint32_t directional[kTableLights]; // all bits set for directional lights
    } m_Table;
    // The table's lights (as list positions) most important first for the previous object; list
    // order for a new table.
    uint8_t m_Order[kTableLights];
    // The previous walk over the table's lights in that order, and what it chose before fading.
    struct Walk
    {
        bool valid = false;
        bool lightmappedObject;
        bool disableAddLights;
        const ActiveLight* mainBefore;
        const ActiveLight* mainAfter;
        int addCount;
        int vertexCount;
        int shCount;
        int fadePosition;
        const ActiveLight* addLights[kTableLights];
        const ActiveLight* vertexLights[kMaxForwardVertexLights];
        const ActiveLight* shLights[kTableLights];
    } m_Walk;
};

class LightManager
{
public:
    static void InitializeClass();
    static void CleanupClass();

    void AddLight(Light& light);
    void RemoveLight(Light& light);
    Light* GetFirstLight() const { return m_First; }
    int GetLightCount() const;
    // Every listed light of the type whose culling mask has bit `layer`, in list order.
    std::vector<Light*> GetLights(int type, int layer) const;

    // One CulledLight per index, most important first.
    static void SortLights(CulledLight* out, const uint32_t* lightIndices, int lightCount,
                           const ActiveLights& activeLights, const Vector3f& objectCenter);
    // Appends one record (and its light pointers) to `dest`; a render pass keeps one
    // ForwardLightChooser for all its objects instead.
    static void FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount,
                                           const ActiveLights* activeLights, const VisibleNode& node,
                                           bool lightmappedObject, bool dualLightmapsMode, bool vertexLightsOnly,
                                           int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient);
    // Appends a VertexLightsBlock with at most the device's vertex-light count of the most
    // important lights; returns its offset (the array's size rounded up to the record's alignment).
    static size_t FindVertexLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount,
                                            const ActiveLights* activeLights, const VisibleNode& node);
    static void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight);
    // Spherical harmonics, vertex lights and main light of a forward base pass.
    static void SetupForwardBaseLights(const ForwardLightsBlock& lights);
    static void SetupForwardAddLight(const Light& light, float blend);
    // Sets at most the device's vertex-light count of the lights and switches the rest off.
    static void SetupVertexLights(int count, const ActiveLight* const* lights);

private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
};

LightManager& GetLightManager();

// The nine (red, green, blue) coefficients as the seven built-in vectors "quarn_SHAr" to "quarn_SHC".
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params);
