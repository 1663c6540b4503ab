#pragma once

// Pieces the kit's tests and benchmarks share: a stream over a byte vector, a plain aligned
// allocator and an error stream that drops everything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Reads past the end give zero and do not move.
class BytesStream : public PhysicsKit::Stream
{
public:
    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* buffer, uint32_t size) const override;
    Stream& storeByte(uint8_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeWord(uint16_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeDword(uint32_t value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeFloat(float value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeDouble(double value) override { return storeBuffer(&value, sizeof(value)); }
    Stream& storeBuffer(const void* buffer, uint32_t size) override;

    std::vector<uint8_t> bytes;
    mutable size_t position = 0;
};

class AlignedAllocator : public PhysicsKit::UserAllocator
{
public:
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};

class SilentErrors : public PhysicsKit::UserErrorStream
{
public:
    void reportError(int, const char*, const char*, int) override {}
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
};

// A side × side grid of particles `spacing` apart in the x-z plane of the pose, cooked tearable
// with 16-bit indices and created in the scene over buffers of its own, with room for `room` ×
// the particles. The kit writes the buffers at every fetchResults.
class GridCloth
{
public:
    GridCloth() = default;
    GridCloth(const GridCloth&) = delete;
    GridCloth& operator=(const GridCloth&) = delete;
    // False when cooking or creation failed.
    bool Create(PhysicsKit::SDK& sdk, PhysicsKit::Scene& scene, int side, float spacing, PhysicsKit::ClothDesc desc, int room = 1);
    // Any mesh of 16-bit triangles (tearable), with the same buffers.
    bool CreateFromMesh(PhysicsKit::SDK& sdk, PhysicsKit::Scene& scene, const std::vector<PhysicsKit::Vec3>& points,
                        const std::vector<uint16_t>& triangles, PhysicsKit::ClothDesc desc, int room = 1);
    void Release();
    // The particle at row r (along z), column c (along x).
    static uint32_t At(int side, int r, int c) { return uint32_t(r * side + c); }

    PhysicsKit::SDK* sdk = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    PhysicsKit::ClothMesh* mesh = nullptr;
    PhysicsKit::Cloth* cloth = nullptr;
    std::vector<PhysicsKit::Vec3> positions;
    std::vector<PhysicsKit::Vec3> normals;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> parents;
    uint32_t numVertices = 0;
    uint32_t numIndices = 0;
    uint32_t numParents = 0;
};

// The hanging-cloth scenario of tests and benchmarks: a grid cloth at y = 2 whose row z = 0 lies
// inside a thin static box and is attached to it; damping 0.5. The box's actor, or null.
PhysicsKit::Actor* HangClothFromBox(PhysicsKit::SDK& sdk, PhysicsKit::Scene& scene, GridCloth& cloth, int side, float spacing);
