#pragma once
// The particles of one system as parallel arrays: particle i is element i of every present array.
// Optional arrays (rotation axes, angular speeds, emit accumulators) stay untouched while their flag
// is off, so modules that never use them cost nothing. Removal moves the last particle into the hole.

#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Utilities/dynamic_array.h"

inline constexpr int kMaxNumEmitAccumulators = 2;

class ParticleSystemParticles
{
public:
    ParticleSystemParticles() = default;

    size_t array_size() const { return position.size(); }
    // Every present array to n elements (new ones uninitialised); growth reserves exactly n.
    void array_resize(size_t n);
    void element_assign(size_t dst, size_t src);
    void element_swap(size_t i, size_t j);
    // Copies all of other's particles to [startIndex, startIndex + other.size); this buffer is
    // already sized for them.
    void array_merge_preallocated(const ParticleSystemParticles& other, size_t startIndex, bool copyRotationAxes,
                                  bool copyAccumulators);
    // Points every present array at its own run of n elements inside memory, which the caller owns
    // and keeps alive; memory holds at least GetParticleSize() * n bytes.
    void array_assign_external(void* memory, size_t n);
    // Bytes per particle of the largest layout.
    static size_t GetParticleSize();

    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // Switching recording off drops the events not yet delivered.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    void SetUsesEmitAccumulator(int count);

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime; // remaining seconds; the particle dies below 0
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxNumEmitAccumulators];
    CollisionEvents collisionEvents;
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int numEmitAccumulators = 0;
};

// Render-time values of the non-incremental modules; the renderer owns the arrays.
struct ParticleSystemParticlesTempData
{
    ColorRGBA32* color = nullptr;
    float* size = nullptr;
    float* sheetIndex = nullptr; // may be null
    uint32_t particleCount = 0;

    void element_swap(size_t i, size_t j);
};
