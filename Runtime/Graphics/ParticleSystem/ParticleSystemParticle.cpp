/*
 * Keeps a system's parallel particle arrays in step when they are resized, copied, swapped, merged
 * or laid over external memory. Most operations go through ForEachPresentArray, which skips the
 * optional arrays whose flag is off, so the flags have to be set before arrays are sized or laid
 * out. The SetUses methods for optional arrays turn them on and give the particles already present
 * a defined starting value.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"

#include <cstring>
#include <utility>

namespace
{
template<class T>
void ResizeExact(dynamic_array<T>& array, size_t n)
{
    // No geometric growth: a system's particle count settles quickly and memory is tight.
    if (n > array.capacity())
        array.reserve(n);
    // Added elements hold no defined value until the caller writes them.
    array.resize_uninitialized(n);
}

// A raw byte copy: T has to be trivially copyable, and dst must already hold start + src.size()
// elements. An empty source leaves the destination range as it was.
template<class T>
void CopyRange(dynamic_array<T>& dst, const dynamic_array<T>& src, size_t start)
{
    if (!src.empty())
        std::memcpy(dst.data() + start, src.data(), src.size() * sizeof(T));
}

// No padding goes between runs. The element sizes are multiples of 4, so memory aligned to 4 bytes
// keeps each run aligned.
template<class T>
T* AssignExternal(dynamic_array<T>& array, char*& cursor, size_t n)
{
    T* begin = reinterpret_cast<T*>(cursor);
    array.assign_external(begin, n, n);
    cursor += n * sizeof(T);
    return begin;
}
} // namespace

// Each visitor gets the arrays in the layout order of array_assign_external.
template<class Visit>
static void ForEachPresentArray(ParticleSystemParticles& p, Visit&& visit)
{
    // The order fixes the offsets in external memory: for n = 10, velocity starts at byte 120,
    // animatedVelocity at 240 and rotation at 360. Two sides sharing a block need the same order,
    // flags and n.
    visit(p.position);
    visit(p.velocity);
    visit(p.animatedVelocity);
    visit(p.rotation);
    if (p.usesRotationalSpeed)
        visit(p.rotationalSpeed);
    visit(p.size);
    visit(p.color);
    visit(p.randomSeed);
    visit(p.lifetime);
    visit(p.startLifetime);
    if (p.usesAxisOfRotation)
        visit(p.axisOfRotation);
    for (int i = 0; i < p.numEmitAccumulators; ++i)
        visit(p.emitAccumulator[i]);
}

void ParticleSystemParticles::array_resize(size_t n)
{
    ForEachPresentArray(*this, [n](auto& array) { ResizeExact(array, n); });
}

void ParticleSystemParticles::element_assign(size_t dst, size_t src)
{
    ForEachPresentArray(*this, [dst, src](auto& array) { array[dst] = array[src]; });
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    ForEachPresentArray(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

// This object's own flag decides about angular speeds, while the caller decides about axes and
// accumulators.
void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& other, size_t startIndex,
                                                       bool copyRotationAxes, bool copyAccumulators)
{
    if (other.array_size() == 0)
        return;
    CopyRange(position, other.position, startIndex);
    CopyRange(velocity, other.velocity, startIndex);
    CopyRange(animatedVelocity, other.animatedVelocity, startIndex);
    CopyRange(rotation, other.rotation, startIndex);
    if (usesRotationalSpeed)
        CopyRange(rotationalSpeed, other.rotationalSpeed, startIndex);
    CopyRange(size, other.size, startIndex);
    CopyRange(color, other.color, startIndex);
    CopyRange(randomSeed, other.randomSeed, startIndex);
    CopyRange(lifetime, other.lifetime, startIndex);
    CopyRange(startLifetime, other.startLifetime, startIndex);
    if (copyRotationAxes)
        CopyRange(axisOfRotation, other.axisOfRotation, startIndex);
    if (copyAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyRange(emitAccumulator[i], other.emitAccumulator[i], startIndex);
}

void ParticleSystemParticles::array_assign_external(void* memory, size_t n)
{
    char* cursor = static_cast<char*>(memory);
    ForEachPresentArray(*this, [&cursor, n](auto& array) { AssignExternal(array, cursor, n); });
}

// Counts the optional arrays whatever the flags say, so it is an upper bound: 48 + 20 + 4 + 4 + 8
// = 84 bytes.
size_t ParticleSystemParticles::GetParticleSize()
{
    // position, velocity, animated velocity, rotation axis; rotation, angular speed, size, colour,
    // seed, lifetime, start lifetime; the accumulators.
    return 4 * sizeof(Vector3f) + 5 * sizeof(float) + sizeof(ColorRGBA32) + sizeof(uint32_t) +
           kMaxNumEmitAccumulators * sizeof(float);
}

// Fills every element, so calling it again resets axes that were already set.
void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    const size_t n = array_size();
    ResizeExact(axisOfRotation, n);
    for (size_t i = 0; i < n; ++i)
        axisOfRotation[i] = Vector3f(0.0f, 1.0f, 0.0f);
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    const size_t n = array_size();
    ResizeExact(rotationalSpeed, n);
    for (size_t i = 0; i < n; ++i)
        rotationalSpeed[i] = 0.0f;
}

// Only newly enabled accumulators are sized and zeroed: going from 1 to 2 leaves the first
// untouched. A lower count just stops the later arrays from being visited, and raising it again
// clears them.
void ParticleSystemParticles::SetUsesEmitAccumulator(int count)
{
    count = count < 0 ? 0 : (count > kMaxNumEmitAccumulators ? kMaxNumEmitAccumulators : count);
    const size_t n = array_size();
    for (int i = numEmitAccumulators; i < count; ++i)
    {
        ResizeExact(emitAccumulator[i], n);
        for (size_t k = 0; k < n; ++k)
            emitAccumulator[i][k] = 0.0f;
    }
    numEmitAccumulators = count;
}

// Has to accompany each swap of the particle arrays, or colours and sizes end up on the wrong
// particles.
void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheetIndex)
        std::swap(sheetIndex[i], sheetIndex[j]);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (uses == usesCollisionEvents)
        return;
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}
