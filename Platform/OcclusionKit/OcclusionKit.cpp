/*
 * Loads a tome's byte image and answers visibility, light and shadow queries from it by testing
 * boxes against planes. TomeLoader checks the image once, so the Tome getters can read records
 * straight from the copied bytes by offset. A portal query writes the visible object indices and
 * stores its camera in the OcclusionBuffer; the buffer's box test and the shadow culler then read
 * that camera, so they follow the last portal query. Until such a query has run, both answer yes
 * for every box. User clip planes count only if they are given before CameraTransform::set, which
 * copies them in after the frustum planes.
 */
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <cstring>
#include <new>

namespace Umbra
{
namespace
{
const char kMagic[4] = {'Q', 'T', 'O', 'M'};
// The sizes are sums of the packed field sizes, not sizeof of a struct, so compiler padding cannot
// shift the format. The header takes 28 bytes and an object 32.
const size_t kHeaderSize = 4 + 6 * 4;
const size_t kObjectSize = 4 + 6 * 4 + 4;
const size_t kObjectGateOffset = 4 + 6 * 4;
const size_t kGateSize = 4;
// One value shared by all QueryExt instances; it stays in force until it is set back to 0.
int s_ForcedPortalResult = 0;

// Builds the value byte by byte, so the pointer needs no alignment and the result is the same on
// any host byte order.
uint32_t ReadUInt32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float ReadFloat(const uint8_t* p)
{
    const uint32_t bits = ReadUInt32(p);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the aliasing rules
    // forbid.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void WriteUInt32(uint8_t* p, uint32_t value)
{
    // Lowest byte first, the mirror of ReadUInt32: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

void WriteFloat(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteUInt32(p, bits);
}

// Does no range check; callers bound the index first. Object 2 starts at byte 28 + 2 * 32 = 92.
const uint8_t* ObjectAt(const uint8_t* image, int index)
{
    return image + kHeaderSize + size_t(index) * kObjectSize;
}

// The plane's signed distance for the box corner farthest along its normal.
bool BoxOutsidePlane(const float* plane, const float* min, const float* max)
{
    float d = plane[3];
    // Taking the maximum where the normal component is positive and the minimum where it is
    // negative gives the largest distance any corner has. If even that is below zero, the whole
    // box is outside. Plane (1, 0, 0, -2) with a box whose largest x is 1 gives -2 + 1 = -1:
    // outside.
    for (int i = 0; i < 3; ++i)
        d += plane[i] * (plane[i] >= 0.0F ? max[i] : min[i]);
    return d < 0.0F;
}

// Errs towards visible: a box is rejected only when it lies wholly outside one single plane, so a
// box near a frustum corner can pass without touching the view. With no planes every box passes.
bool BoxInside(const CameraTransform& camera, const float* min, const float* max)
{
    for (int p = 0; p < camera.planeCount; ++p)
        if (BoxOutsidePlane(camera.planes[p], min, max))
            return false;
    return true;
}
} // namespace

int Tome::getObjectUserID(int index) const
{
    if (index < 0 || uint32_t(index) >= m_ObjectCount)
        return -1;
    return int(ReadUInt32(ObjectAt(m_Image, index)));
}

void Tome::getObjectBounds(int index, float min[3], float max[3]) const
{
    // A bad index leaves min and max as the caller had them.
    if (index < 0 || uint32_t(index) >= m_ObjectCount)
        return;
    const uint8_t* p = ObjectAt(m_Image, index) + 4;
    for (int i = 0; i < 3; ++i)
    {
        min[i] = ReadFloat(p + 4 * i);
        max[i] = ReadFloat(p + 12 + 4 * i);
    }
}

int Tome::getObjectGate(int index) const
{
    if (index < 0 || uint32_t(index) >= m_ObjectCount)
        return -1;
    const uint32_t gate = ReadUInt32(ObjectAt(m_Image, index) + kObjectGateOffset);
    // kNoGate is turned into -1 here, so callers can test for a gate with `gate >= 0`.
    return gate == kNoGate ? -1 : int(gate);
}

int Tome::getGateUserID(int index) const
{
    if (index < 0 || uint32_t(index) >= m_GateCount)
        return -1;
    // The gate ids follow the last object record, so their start depends on the object count.
    return int(ReadUInt32(m_Image + kHeaderSize + size_t(m_ObjectCount) * kObjectSize + size_t(index) * kGateSize));
}

// The status is stored but not judged: an image with a nonzero status still loads, and the caller
// has to ask getStatus. A tome returned here is released with freeTome.
const Tome* TomeLoader::loadFromBuffer(const uint8_t* buffer, size_t size)
{
    if (buffer == nullptr || size < kHeaderSize || std::memcmp(buffer, kMagic, 4) != 0)
        return nullptr;
    const uint32_t status = ReadUInt32(buffer + 4);
    const uint32_t declaredSize = ReadUInt32(buffer + 8);
    const uint32_t objectCount = ReadUInt32(buffer + 12);
    const uint32_t gateCount = ReadUInt32(buffer + 16);
    const uint32_t gateStateSize = ReadUInt32(buffer + 20);
    const uint32_t clusterCount = ReadUInt32(buffer + 24);
    // The declared size must match exactly, so both a cut-off image and one with trailing bytes
    // are refused.
    if (declaredSize != size || clusterCount != 1)
        return nullptr;
    // Counts are checked against the bytes present before anything is read past the header.
    const size_t rest = size - kHeaderSize;
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing. The subtraction in the next check relies on this one having passed.
    if (objectCount > rest / kObjectSize)
        return nullptr;
    if (gateCount > (rest - size_t(objectCount) * kObjectSize) / kGateSize)
        return nullptr;
    if (kHeaderSize + size_t(objectCount) * kObjectSize + size_t(gateCount) * kGateSize != size)
        return nullptr;
    // One bit per gate, rounded up to bytes, with at most 64 spare bytes: 9 gates need 2 bytes,
    // and 2 to 66 are accepted.
    if (gateStateSize < (gateCount + 7) / 8 || gateStateSize > (gateCount + 7) / 8 + 64)
        return nullptr;
    // A query indexes the gate states with these.
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        const uint32_t gate = ReadUInt32(ObjectAt(buffer, int(i)) + kObjectGateOffset);
        if (gate != kNoGate && gate >= gateCount)
            return nullptr;
    }
    Tome* tome = new (std::nothrow) Tome();
    uint8_t* image = new (std::nothrow) uint8_t[size];
    // Either allocation may have failed alone; deleting a null pointer does nothing, so both can
    // be released without asking which.
    if (tome == nullptr || image == nullptr)
    {
        delete tome;
        delete[] image;
        return nullptr;
    }
    // The tome owns this copy, so the caller may free its buffer after the call.
    std::memcpy(image, buffer, size);
    tome->m_Image = image;
    tome->m_Size = size;
    tome->m_Status = status;
    tome->m_ObjectCount = objectCount;
    tome->m_GateCount = gateCount;
    tome->m_GateStateSize = gateStateSize;
    tome->m_ClusterCount = clusterCount;
    return tome;
}

void TomeLoader::freeTome(const Tome* tome)
{
    if (tome == nullptr)
        return;
    delete[] tome->m_Image;
    delete tome;
}

// Returns the size needed in every case and writes nothing when `out` is null or too small. A
// caller can ask with null first, then allocate. Two objects and one gate need 28 + 64 + 4 = 96
// bytes.
size_t WriteTomeImage(uint8_t* out, size_t capacity, uint32_t status, const ObjectRecord* objects, int objectCount,
                      const uint32_t* gateUserIDs, int gateCount)
{
    const size_t size = kHeaderSize + size_t(objectCount) * kObjectSize + size_t(gateCount) * kGateSize;
    if (out == nullptr || capacity < size)
        return size;
    std::memcpy(out, kMagic, 4);
    WriteUInt32(out + 4, status);
    WriteUInt32(out + 8, uint32_t(size));
    WriteUInt32(out + 12, uint32_t(objectCount));
    WriteUInt32(out + 16, uint32_t(gateCount));
    WriteUInt32(out + 20, uint32_t((gateCount + 7) / 8));
    WriteUInt32(out + 24, 1);
    uint8_t* p = out + kHeaderSize;
    for (int i = 0; i < objectCount; ++i, p += kObjectSize)
    {
        WriteUInt32(p, objects[i].userID);
        for (int c = 0; c < 3; ++c)
        {
            WriteFloat(p + 4 + 4 * c, objects[i].min[c]);
            WriteFloat(p + 16 + 4 * c, objects[i].max[c]);
        }
        WriteUInt32(p + kObjectGateOffset, objects[i].gate);
    }
    for (int i = 0; i < gateCount; ++i, p += kGateSize)
        WriteUInt32(p, gateUserIDs[i]);
    return size;
}

void CameraTransform::setUserClipPlanes(const float* planes, int count)
{
    // Clamped to the six slots of m_UserPlanes: a count of 8 keeps the first 6, a negative count
    // keeps none.
    m_UserPlaneCount = count < 0 ? 0 : (count > 6 ? 6 : count);
    std::memcpy(m_UserPlanes, planes, sizeof(float) * 4 * size_t(m_UserPlaneCount));
}

void CameraTransform::set(const float* m, const float*, int, int)
{
    // The frustum planes of a column-major OpenGL world-to-clip matrix: row 3 plus or minus rows 0-2.
    planeCount = 0;
    // A point is in view when -w <= x, y, z <= w, so each row gives two planes. They are not
    // normalised, which is enough because only the sign of a distance is used. Six of these plus
    // six user planes fill kMaxPlanes exactly.
    for (int row = 0; row < 3; ++row)
    {
        for (int sign = 1; sign >= -1; sign -= 2)
        {
            float* plane = planes[planeCount++];
            for (int c = 0; c < 4; ++c)
                plane[c] = m[c * 4 + 3] + float(sign) * m[c * 4 + row];
        }
    }
    for (int i = 0; i < m_UserPlaneCount; ++i)
        std::memcpy(planes[planeCount++], m_UserPlanes[i], sizeof(float) * 4);
}

bool OcclusionBuffer::testAABBVisibility(const float* min, const float* max, int) const
{
    return !m_HasCamera || BoxInside(m_Camera, min, max);
}

// Works on the caller's memory without owning it, so the buffer must outlive this object. Clearing
// closes every gate, as a set bit means open.
GateStateVector::GateStateVector(void* buffer, size_t size, bool clear) : m_Bits(static_cast<uint8_t*>(buffer)), m_Size(size)
{
    if (clear)
        std::memset(m_Bits, 0, m_Size);
}

void GateStateVector::setState(int gate, bool open)
{
    if (gate < 0 || size_t(gate) / 8 >= m_Size)
        return;
    // Gate 10 is bit 2 of byte 1, mask 4.
    const uint8_t bit = uint8_t(1U << (gate % 8));
    m_Bits[gate / 8] = open ? uint8_t(m_Bits[gate / 8] | bit) : uint8_t(m_Bits[gate / 8] & ~bit);
}

bool GateStateVector::getState(int gate) const
{
    return gate >= 0 && size_t(gate) / 8 < m_Size && (m_Bits[gate / 8] >> (gate % 8) & 1) != 0;
}

void QueryExt::setForcedPortalResult(int code)
{
    s_ForcedPortalResult = code;
}

int QueryExt::queryPortalVisibility(uint32_t, Visibility& visibility, const CameraTransform& camera, float, float,
                                    const void*, int, int)
{
    // Returns before any output is touched, so the lists and the buffer keep their earlier
    // contents.
    if (s_ForcedPortalResult != 0)
        return s_ForcedPortalResult;
    IndexList* objects = visibility.getOutputObjects();
    int size = 0;
    // Stops at the list's capacity; later objects in tome order are then left out. Without an
    // object list only the camera and the clusters are recorded.
    for (int i = 0; i < m_Tome->getObjectCount() && objects != nullptr && size < objects->getCapacity(); ++i)
    {
        float min[3], max[3];
        const int gate = m_Tome->getObjectGate(i);
        if (gate >= 0 && m_Gates != nullptr && !m_Gates->getState(gate))
            continue;
        m_Tome->getObjectBounds(i, min, max);
        if (BoxInside(camera, min, max))
            objects->getPtr()[size++] = i;
    }
    if (objects != nullptr)
        objects->setSize(size);
    if (OcclusionBuffer* buffer = visibility.getOutputBuffer())
    {
        buffer->m_Camera = camera;
        buffer->m_HasCamera = true;
    }
    if (IndexList* clusters = visibility.getOutputClusters(); clusters != nullptr && clusters->getCapacity() > 0)
    {
        clusters->getPtr()[0] = 0;
        clusters->setSize(1);
    }
    return ERROR_OK;
}

int QueryExt::queryLocalLights(IndexList& lights, uint32_t, const float* spheres, int sphereCount,
                               const IndexList& visibleClusters) const
{
    // An empty cluster list is taken as no cluster information, so it drops no light.
    bool clusterVisible = visibleClusters.getSize() == 0;
    for (int i = 0; i < visibleClusters.getSize(); ++i)
        clusterVisible = clusterVisible || visibleClusters.getPtr()[i] == 0;
    int kept = 0;
    for (int i = 0; i < lights.getSize(); ++i)
    {
        const int light = lights.getPtr()[i];
        // `kept` never passes `i`, so compacting in place overwrites no unread entry. With 3
        // spheres, lights 2, 5, 0 become 2, 0.
        if (clusterVisible && spheres != nullptr && light >= 0 && light < sphereCount)
            lights.getPtr()[kept++] = light;
    }
    lights.setSize(kept);
    return ERROR_OK;
}

// Keeps a pointer to the output buffer, not its camera, so the buffer must outlive the culler and
// a later portal query changes the culler's answers. The direction is negated to point the way the
// shadow falls.
ShadowCullerExt::ShadowCullerExt(const Tome* tome, const Visibility* visibility, const float* towardsLight, const float*,
                                 int, const IndexList*, const void*)
    : m_Tome(tome), m_Buffer(visibility != nullptr ? visibility->getOutputBuffer() : nullptr)
{
    for (int i = 0; i < 3; ++i)
        m_Direction[i] = -towardsLight[i];
}

bool ShadowCullerExt::castsIntoView(const float* min, const float* max) const
{
    if (m_Buffer == nullptr || !m_Buffer->m_HasCamera)
        return true;
    const CameraTransform& camera = m_Buffer->m_Camera;
    for (int p = 0; p < camera.planeCount; ++p)
    {
        const float* plane = camera.planes[p];
        // The sweep only leaves a plane it moves away from (or along).
        const float towardsInside = plane[0] * m_Direction[0] + plane[1] * m_Direction[1] + plane[2] * m_Direction[2];
        // A box outside a plane can still enter if the sweep heads inwards. For plane x >= 0 and a
        // box from x = -3 to -2, direction (1, 0, 0) keeps the box and (-1, 0, 0) drops it.
        if (towardsInside <= 0.0F && BoxOutsidePlane(plane, min, max))
            return false;
    }
    return true;
}

int QueryExt::queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& out, int, int)
{
    // The culler's tome wins over the query's own, so the indices returned refer to that tome.
    const Tome* tome = culler.getTome() != nullptr ? culler.getTome() : m_Tome;
    int size = 0;
    for (int i = 0; tome != nullptr && i < tome->getObjectCount() && size < out.getCapacity(); ++i)
    {
        float min[3], max[3];
        tome->getObjectBounds(i, min, max);
        if (culler.castsIntoView(min, max))
            out.getPtr()[size++] = i;
    }
    out.setSize(size);
    return ERROR_OK;
}

int QueryExt::queryDynamicShadowCasters(const ShadowCullerExt& culler, IndexList& out, const float* boxes, int count)
{
    int size = 0;
    // Each box is six floats, minimum corner first: box 2 has its minimum at floats 12 to 14 and
    // its maximum at 15 to 17.
    for (int i = 0; i < count && size < out.getCapacity(); ++i)
        if (culler.castsIntoView(boxes + 6 * i, boxes + 6 * i + 3))
            out.getPtr()[size++] = i;
    out.setSize(size);
    return ERROR_OK;
}
}
