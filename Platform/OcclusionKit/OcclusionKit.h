#pragma once

// A small occlusion-culling kit of our own: a tome (baked occlusion data) loaded from a byte image,
// queries that answer which of its objects a camera sees (and which local lights reach its visible
// clusters), gate (portal) states and index lists written into caller-owned arrays. This kit has no
// occluders and one cluster: a query answers from the camera's frustum and user clip planes, and an
// object baked behind a gate is hidden while that gate is closed.
//
// Tome image, little-endian:
//   "QTOM", UInt32 status (0 = usable), UInt32 byte size of the whole image, UInt32 object count,
//   UInt32 gate count, UInt32 gate-state size in bytes, UInt32 cluster count (1);
//   per object: UInt32 user id, 3 floats minimum, 3 floats maximum, UInt32 gate index it lies
//   behind (0xFFFFFFFF: none; any other value must be below the gate count);
//   per gate: UInt32 user id.

#include <cstddef>
#include <cstdint>

namespace Umbra
{
enum : uint32_t { kNoGate = 0xFFFFFFFFu };

struct ObjectRecord
{
    uint32_t userID;
    float min[3];
    float max[3];
    // The gate that must be open for the object to be seen.
    uint32_t gate = kNoGate;
};

class Tome
{
public:
    uint32_t getStatus() const { return m_Status; }
    // Byte length of the image the tome was loaded from (written back verbatim).
    size_t getSize() const { return m_Size; }
    const uint8_t* getImage() const { return m_Image; }
    int getObjectCount() const { return int(m_ObjectCount); }
    int getObjectUserID(int index) const;
    void getObjectBounds(int index, float min[3], float max[3]) const;
    // The gate the object lies behind, or -1.
    int getObjectGate(int index) const;
    int getGateCount() const { return int(m_GateCount); }
    int getGateUserID(int index) const;
    int getGateStateSize() const { return int(m_GateStateSize); }
    int getClusterCount() const { return int(m_ClusterCount); }

private:
    friend class TomeLoader;
    uint8_t* m_Image = nullptr;
    size_t m_Size = 0;
    uint32_t m_Status = 0;
    uint32_t m_ObjectCount = 0;
    uint32_t m_GateCount = 0;
    uint32_t m_GateStateSize = 0;
    uint32_t m_ClusterCount = 0;
};

class TomeLoader
{
public:
    // A tome over a copy of the image, or null when the image is truncated or inconsistent.
    static const Tome* loadFromBuffer(const uint8_t* buffer, size_t size);
    static void freeTome(const Tome* tome);
};

// Writes the bytes of a tome image (for tools and tests).
size_t WriteTomeImage(uint8_t* out, size_t capacity, uint32_t status, const ObjectRecord* objects, int objectCount,
                      const uint32_t* gateUserIDs, int gateCount);

class IndexList
{
public:
    IndexList(int* array, int capacity, int size = 0) : m_Array(array), m_Capacity(capacity), m_Size(size) {}
    int getSize() const { return m_Size; }
    void setSize(int size) { m_Size = size; }
    int getCapacity() const { return m_Capacity; }
    int* getPtr() const { return m_Array; }

private:
    int* m_Array;
    int m_Capacity;
    int m_Size;
};

class CameraTransform
{
public:
    // Planes as (a, b, c, d) with a x + b y + c z + d >= 0 inside; at most six are kept.
    void setUserClipPlanes(const float* planes, int count);
    // Column-major world-to-clip matrix (OpenGL clip space), camera position.
    void set(const float* worldToClip, const float* position, int depthRange, int matrixFormat);

    enum { kMaxPlanes = 12 };
    float planes[kMaxPlanes][4] = {};
    int planeCount = 0;

private:
    float m_UserPlanes[6][4] = {};
    int m_UserPlaneCount = 0;
};

class OcclusionBuffer
{
public:
    // False when the box is hidden (here: outside the last query's camera).
    bool testAABBVisibility(const float* min, const float* max, int flags) const;

private:
    friend class QueryExt;
    friend class ShadowCullerExt;
    CameraTransform m_Camera;
    bool m_HasCamera = false;
};

class Visibility
{
public:
    Visibility(IndexList* objects, OcclusionBuffer* buffer) : m_Objects(objects), m_Buffer(buffer) {}
    void setOutputClusters(IndexList* clusters) { m_Clusters = clusters; }
    IndexList* getOutputObjects() const { return m_Objects; }
    OcclusionBuffer* getOutputBuffer() const { return m_Buffer; }
    IndexList* getOutputClusters() const { return m_Clusters; }

private:
    IndexList* m_Objects;
    OcclusionBuffer* m_Buffer;
    IndexList* m_Clusters = nullptr;
};

class GateStateVector
{
public:
    GateStateVector(void* buffer, size_t size, bool clear);
    void setState(int gate, bool open);
    bool getState(int gate) const;

private:
    uint8_t* m_Bits;
    size_t m_Size;
};

class Query
{
public:
    enum ErrorCode
    {
        ERROR_OK = 0,
        ERROR_OUT_OF_MEMORY = 5,
    };
    virtual ~Query() = default;
    void setGateStates(const GateStateVector* states) { m_Gates = states; }
    void setDebugRenderer(void* renderer) { m_DebugRenderer = renderer; }

protected:
    const GateStateVector* m_Gates = nullptr;
    void* m_DebugRenderer = nullptr;
};

// The shadow casters of one directional light for a camera whose portal query filled the
// visibility. A caster is kept when its box, swept away from the light, reaches the camera's view;
// with no occluders (and no camera query yet) that is all this kit can tell. Gates do not hide
// casters: an object behind a closed gate can still shadow what is in view. The visible receivers
// are taken for the interface only.
class ShadowCullerExt
{
public:
    // towardsLight: the direction from the scene to the light; dynamicBoxes: minimum and maximum
    // corners (six floats) per dynamic object.
    ShadowCullerExt(const Tome* tome, const Visibility* visibility, const float* towardsLight, const float* dynamicBoxes,
                    int dynamicBoxCount, const IndexList* visibleDynamic, const void* reserved);
    bool castsIntoView(const float* min, const float* max) const;
    const Tome* getTome() const { return m_Tome; }

private:
    const Tome* m_Tome;
    const OcclusionBuffer* m_Buffer;
    float m_Direction[3];
};

class QueryExt : public Query
{
public:
    explicit QueryExt(const Tome* tome) : m_Tome(tome) {}
    // Lists the tome's objects inside the camera and not behind a closed gate into the visibility's
    // object list (up to its capacity) and keeps the camera for the visibility's buffer test.
    // Without gate states every gate counts open.
    int queryPortalVisibility(uint32_t flags, Visibility& visibility, const CameraTransform& camera, float, float,
                              const void* objectDistances, int, int);

    // The culler's tome objects that cast into view (object indices, up to the list's capacity).
    int queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& out, int, int);
    // Indices into the box array (minimum and maximum corners per box) of the boxes that cast into view.
    int queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& out, const float* boxes, int count);

    // Narrows `lights` (indices into the spheres: centre x, y, z and radius per light) in place to
    // the lights whose sphere reaches one of the visible clusters. This kit bakes one cluster that
    // spans the world, so a light is dropped only for an index outside the spheres or when the
    // camera's query listed clusters and cluster 0 is not among them.
    int queryLocalLights(IndexList& lights, uint32_t flags, const float* spheres, int sphereCount,
                         const IndexList& visibleClusters) const;

    // Test switch: every portal query answers this error code instead (0 turns it off).
    static void setForcedPortalResult(int code);

private:
    const Tome* m_Tome;
};
}
