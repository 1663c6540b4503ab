/*
 * Builds the soft spot cookie and the three light volume meshes in memory and serialises them into
 * the built-in resources layout. A volume begins as plain point and triangle lists, which are
 * turned to face outwards and, for the round solids, scaled before NewMesh hands them to an engine
 * object. StoreBuiltinResource destroys each object once it is written, so the layout is what
 * remains. PointMarkerAtLocalObject works on serialised bytes and needs no object.
 */
#include "Tools/DataBuilder/LightResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
typedef std::array<uint32_t, 3> Triangle;


// Not unit length: FaceOutwards needs its sign alone, while EncloseUnitSphere has to normalise it
// to measure a distance.
Vector3f Normal(const std::vector<Vector3f>& v, const Triangle& t)
{
    return Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
}

// Front faces are clockwise on screen, which in the engine's world makes the face's cross product
// point outwards: turn every triangle whose cross product points at the inside point.
void FaceOutwards(const std::vector<Vector3f>& v, std::vector<Triangle>& triangles, const Vector3f& inside)
{
    // Pyramid side {0, 1, 2} has the cross product (0, 2, 2); its apex minus the inside point is
    // (0, 0, -0.5), so the dot product is -1 and the side becomes {0, 2, 1}. This holds for convex
    // solids with the point strictly inside.
    for (Triangle& t : triangles)
        if (Dot(Normal(v, t), v[t[0]] - inside) < 0.0f)
            std::swap(t[1], t[2]);
}

// Scales the convex, origin-centred solid so that its nearest face plane is at distance 1.
void EncloseUnitSphere(std::vector<Vector3f>& v, const std::vector<Triangle>& triangles)
{
    // The triangles must already face outwards: an inward one would give a negative distance and
    // so a negative scale. The icosahedron's faces lie about 0.795 from the centre, so its points
    // move out to about 1.26.
    double nearest = 1e30;
    for (const Triangle& t : triangles)
    {
        const Vector3f n = Normalize(Normal(v, t));
        nearest = std::min(nearest, double(Dot(n, v[t[0]])));
    }
    // A hair more than needed, so rounding never leaves a plane inside the sphere.
    const float scale = float(1.0001 / nearest);
    for (Vector3f& p : v)
        p = p * scale;
}

void Icosahedron(std::vector<Vector3f>& v, std::vector<Triangle>& triangles)
{
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    // Corners of three golden rectangles, one per coordinate plane; with this g every edge is 2
    // long until the points are normalised.
    v = {Vector3f(-1, g, 0), Vector3f(1, g, 0),  Vector3f(-1, -g, 0), Vector3f(1, -g, 0),
         Vector3f(0, -1, g), Vector3f(0, 1, g),  Vector3f(0, -1, -g), Vector3f(0, 1, -g),
         Vector3f(g, 0, -1), Vector3f(g, 0, 1),  Vector3f(-g, 0, -1), Vector3f(-g, 0, 1)};
    triangles = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                 {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (Vector3f& p : v)
        p = Normalize(p);
}

// Each triangle into four, the new corners pushed out onto the unit sphere.
void Subdivide(std::vector<Vector3f>& v, std::vector<Triangle>& triangles)
{
    // Keyed by edge with the lower index first, so the two triangles on an edge share its middle
    // point. The icosahedron's 30 edges add 30 points to its 12, and 20 triangles become 80.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b) {
        const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        v.push_back(Normalize((v[a] + v[b]) * 0.5f));
        return middles[key] = uint32_t(v.size() - 1);
    };
    std::vector<Triangle> finer;
    for (const Triangle& t : triangles)
    {
        const uint32_t ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
        finer.push_back({t[0], ab, ca});
        finer.push_back({t[1], bc, ab});
        finer.push_back({t[2], ca, bc});
        finer.push_back({ab, bc, ca});
    }
    triangles.swap(finer);
}

Mesh* NewMesh(const char* name, const std::vector<Vector3f>& v, const std::vector<Triangle>& triangles)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    mesh->SetName(name);
    mesh->SetVertices(v.data(), int(v.size()));
    std::vector<uint32_t> indices;
    for (const Triangle& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// Alpha falls from 1 at the centre to 0 at the inscribed circle; the border stays 0.
void StoreSpotCookie(SerializedFileLayout& layout)
{
    const int size = 64;
    Texture2D* cookie = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    cookie->SetName("Soft");
    cookie->InitTexture(size, size, kTexFormatAlpha8);
    uint8_t* texels = cookie->GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Measured at texel centres: at x = y = 31 both offsets are about -0.016 and the alpha
            // rounds to 255; at x = 0, y = 31 it is 0.24, which rounds to 0. With clamped
            // wrapping, lookups outside the square thus read 0.
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float r2 = std::min(1.0f, dx * dx + dy * dy);
            texels[y * size + x] = uint8_t(std::lround((1.0f - r2) * (1.0f - r2) * 255.0f));
        }
    // Set without applying: the builder has no device.
    cookie->GetSettings().m_WrapMode = kTexWrapClamp;
    StoreBuiltinResource(layout, *cookie, 10001, ClassID_Texture2D);
}
} // namespace

Mesh* NewLightVolumeMesh(LightVolume volume)
{
    if (volume == kLightVolumePyramid)
    {
        // Never passed to EncloseUnitSphere: the sides' planes go through the origin, so the
        // nearest distance would be 0 and the scale would divide by it.
        const std::vector<Vector3f> pyramid = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1),
                                               Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
        std::vector<Triangle> sides = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 3, 2}, {1, 4, 3}};
        FaceOutwards(pyramid, sides, Vector3f(0, 0, 0.5f));
        return NewMesh("pyramid", pyramid, sides);
    }
    std::vector<Vector3f> v;
    std::vector<Triangle> triangles;
    Icosahedron(v, triangles);
    if (volume == kLightVolumeIcosphere)
        Subdivide(v, triangles);
    // Facing comes before scaling, which relies on it, and both follow the subdivision, whose
    // finer faces lie at other distances from the centre.
    FaceOutwards(v, triangles, Vector3f(0, 0, 0));
    EncloseUnitSphere(v, triangles);
    return NewMesh(volume == kLightVolumeIcosphere ? "icosphere" : "icosahedron", v, triangles);
}

void AddLightResources(SerializedFileLayout& layout)
{
    StoreSpotCookie(layout);
    StoreBuiltinResource(layout, *NewLightVolumeMesh(kLightVolumeIcosphere), 10211, ClassID_Mesh);
    StoreBuiltinResource(layout, *NewLightVolumeMesh(kLightVolumeIcosahedron), 10212, ClassID_Mesh);
    StoreBuiltinResource(layout, *NewLightVolumeMesh(kLightVolumePyramid), 10213, ClassID_Mesh);
}

int PointMarkerAtLocalObject(dynamic_array<uint8_t>& data, int32_t marker, int32_t pathID)
{
    const int32_t written[2] = {marker, 0};
    const int32_t reference[2] = {0, pathID};
    int count = 0;
    // A reference is found where it starts at a multiple of 4. Any pair equal to the marker and 0
    // is rewritten, so the marker must be a value no other data holds in front of a 0. Data
    // shorter than 8 bytes gives 0.
    for (size_t at = 0; at + sizeof(written) <= data.size(); at += 4)
        if (std::memcmp(data.data() + at, written, sizeof(written)) == 0)
        {
            std::memcpy(data.data() + at, reference, sizeof(reference));
            ++count;
        }
    return count;
}

void StoreBuiltinResource(SerializedFileLayout& layout, Object& object, int pathID, int classID)
{
    SerializedFileLayout::StoredObject stored;
    stored.pathID = pathID;
    stored.classID = stored.typeID = classID;
    // Serialised before the destruction below; the caller must not touch the object after this
    // call.
    WriteObjectToVector(object, &stored.data);
    layout.objects.push_back(std::move(stored));
    LockObjectCreation();
    delete_object_internal(&object);
    UnlockObjectCreation();
}
