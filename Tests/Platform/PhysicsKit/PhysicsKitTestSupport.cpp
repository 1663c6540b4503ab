/*
 * Backs the kit's tests with an in-memory stream, a 16-byte aligned heap and cloth set-up. Typed
 * reads funnel through one bounds-checked copy, and writes append to the same byte vector. A cloth
 * is built by cooking a mesh into such a stream, having the SDK read it back, then creating the
 * cloth over vectors the grid object owns. The hanging scenario adds a box and attaches the cloth
 * to it. Release needs the SDK and scene used at creation to be still alive.
 */
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Value-initialised first, so a refused read returns zero: with 3 bytes left, a 4-byte read gives
// 0 and the position stays put.
template<class T>
T ReadValue(const BytesStream& stream)
{
    T value{};
    stream.readBuffer(&value, sizeof(value));
    return value;
}
} // namespace

uint8_t BytesStream::readByte() const
{
    return ReadValue<uint8_t>(*this);
}
uint16_t BytesStream::readWord() const
{
    return ReadValue<uint16_t>(*this);
}
uint32_t BytesStream::readDword() const
{
    return ReadValue<uint32_t>(*this);
}
float BytesStream::readFloat() const
{
    return ReadValue<float>(*this);
}
double BytesStream::readDouble() const
{
    return ReadValue<double>(*this);
}

void BytesStream::readBuffer(void* buffer, uint32_t size) const
{
    // Subtracting keeps the test from overflowing, given position never exceeds the byte count. A
    // short read is refused whole, leaving the buffer untouched.
    if (size > bytes.size() - position)
        return;
    std::memcpy(buffer, bytes.data() + position, size);
    position += size;
}

// Appends at the end whatever the read position, so a freshly written stream reads back from its
// first byte without a rewind.
PhysicsKit::Stream& BytesStream::storeBuffer(const void* buffer, uint32_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), b, b + size);
    return *this;
}

void* AlignedAllocator::malloc(size_t size)
{
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 becomes
    // 32, and 32 stays 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void* AlignedAllocator::realloc(void* memory, size_t size)
{
    return std::realloc(memory, size);
}

void AlignedAllocator::free(void* memory)
{
    std::free(memory);
}

bool GridCloth::Create(PhysicsKit::SDK& kitSDK, PhysicsKit::Scene& kitScene, int side, float spacing, PhysicsKit::ClothDesc desc, int room)
{
    sdk = &kitSDK;
    scene = &kitScene;
    std::vector<PhysicsKit::Vec3> points;
    std::vector<uint16_t> triangles;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            points.push_back(PhysicsKit::Vec3{float(c) * spacing, 0.0F, float(r) * spacing});
    // Indices must fit 16 bits, so side can be at most 256, whose last particle is 65535.
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            // Facing up (+y).
            const uint16_t a = uint16_t(At(side, r, c)), b = uint16_t(At(side, r, c + 1)), d = uint16_t(At(side, r + 1, c)),
                           e = uint16_t(At(side, r + 1, c + 1));
            // The two triangles share the edge b-d. For side 3, the first cell has a=0, b=1, d=3,
            // e=4 and gives 0,3,1 and 1,3,4.
            triangles.insert(triangles.end(), {a, d, b, b, d, e});
        }
    return CreateFromMesh(kitSDK, kitScene, points, triangles, desc, room);
}

bool GridCloth::CreateFromMesh(PhysicsKit::SDK& kitSDK, PhysicsKit::Scene& kitScene, const std::vector<PhysicsKit::Vec3>& points,
                               const std::vector<uint16_t>& triangles, PhysicsKit::ClothDesc desc, int room)
{
    sdk = &kitSDK;
    scene = &kitScene;
    PhysicsKit::ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(points.size());
    meshDesc.numTriangles = uint32_t(triangles.size() / 3);
    meshDesc.pointStrideBytes = sizeof(PhysicsKit::Vec3);
    meshDesc.triangleStrideBytes = 3 * sizeof(uint16_t);
    meshDesc.points = points.data();
    meshDesc.triangles = triangles.data();
    meshDesc.flags = PhysicsKit::kClothMesh16BitIndices | PhysicsKit::kClothMeshTearable;
    BytesStream stream;
    if (!PhysicsKit::CookClothMesh(meshDesc, stream))
        return false;
    mesh = sdk->createClothMesh(stream);
    if (mesh == nullptr)
        return false;
    // Room scales the vertex, normal and parent buffers but not the indices: 9 points with room 2
    // give 18 slots.
    const size_t capacity = points.size() * size_t(room);
    positions.assign(capacity, PhysicsKit::Vec3{});
    normals.assign(capacity, PhysicsKit::Vec3{});
    indices.assign(triangles.size(), 0);
    parents.assign(capacity, 0);
    // The descriptor is a by-value copy, so the caller's stays unchanged. It takes raw pointers
    // into this object's vectors and counters, so neither may move or be resized while the cloth
    // lives.
    PhysicsKit::MeshData& data = desc.meshData;
    data.verticesPosBegin = positions.data();
    data.verticesNormalBegin = normals.data();
    data.verticesPosByteStride = data.verticesNormalByteStride = sizeof(PhysicsKit::Vec3);
    data.maxVertices = uint32_t(capacity);
    data.numVerticesPtr = &numVertices;
    data.indicesBegin = indices.data();
    data.indicesByteStride = sizeof(uint16_t);
    data.maxIndices = uint32_t(indices.size());
    data.numIndicesPtr = &numIndices;
    data.parentIndicesBegin = parents.data();
    data.parentIndicesByteStride = sizeof(uint16_t);
    data.maxParentIndices = uint32_t(capacity);
    data.numParentIndicesPtr = &numParents;
    data.flags = PhysicsKit::kMeshData16BitIndices;
    desc.clothMesh = mesh;
    cloth = scene->createCloth(desc);
    return cloth != nullptr;
}

// The cloth goes before the mesh it was created from. Clearing both pointers makes a second call
// harmless, and the null checks cover a creation that failed after cooking.
void GridCloth::Release()
{
    if (cloth != nullptr)
        scene->releaseCloth(*cloth);
    if (mesh != nullptr)
        sdk->releaseClothMesh(*mesh);
    cloth = nullptr;
    mesh = nullptr;
}

PhysicsKit::Actor* HangClothFromBox(PhysicsKit::SDK& sdk, PhysicsKit::Scene& scene, GridCloth& cloth, int side, float spacing)
{
    const float width = float(side - 1) * spacing;
    PhysicsKit::ActorDesc holder;
    holder.globalPose.position = PhysicsKit::Vec3{0.5F * width, 2.0F, 0.0F};
    PhysicsKit::ShapeDesc box;
    // Half extents: with side 5 and spacing 0.25 the width is 1, so the box spans x from -0.1 to
    // 1.1 and overlaps both end particles.
    box.dimensions = PhysicsKit::Vec3{0.5F * width + 0.1F, 0.05F, 0.05F};
    holder.shapes.push_back(box);
    PhysicsKit::Actor* actor = scene.createActor(holder);
    if (actor == nullptr)
        return nullptr;
    PhysicsKit::ClothDesc desc;
    desc.globalPose.position = PhysicsKit::Vec3{0.0F, 2.0F, 0.0F};
    desc.thickness = 0.02F;
    desc.flags |= PhysicsKit::kClothDamping;
    desc.dampingCoefficient = 0.5F;
    if (!cloth.Create(sdk, scene, side, spacing, desc))
        return nullptr;
    cloth.cloth->attachToShape(actor->getShapes()[0], 0);
    return actor;
}
