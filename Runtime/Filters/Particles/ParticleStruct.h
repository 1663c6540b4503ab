#pragma once
// The legacy particle model's particle record and the per-emitter information the emitter shares
// with its animator and world collider.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Particle
{
    // World space, or the emitter's space when the emitter does not use world space.
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    // Remaining life in seconds; the particle dies when it is no longer above 0.
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};

// 16-byte aligned, under the particles label (given by the emitter).
typedef dynamic_array<Particle, 16> ParticleArray;

struct PrivateParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hadEverEmitted = false;
    bool isEmitting = false;
};

// No emitter holds more particles than this.
inline constexpr unsigned kMaxLegacyParticleCount = 16250;
