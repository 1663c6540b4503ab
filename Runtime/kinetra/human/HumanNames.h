#pragma once
// The fixed names of the humanoid's parts: body bones, body muscles, fingers, phalanges and finger
// degrees of freedom, each in the order the pose records keep them. Every function returns a static
// text for an index inside its table; the index is not checked.
#include <cstdint>

namespace kinetra
{
namespace human
{
constexpr uint32_t kBoneNameCount = 24;
constexpr uint32_t kMuscleNameCount = 52;

const char* BoneName(uint32_t index);
const char* MuscleName(uint32_t index);
} // namespace human

namespace hand
{
constexpr uint32_t kFingerCount = 5;
constexpr uint32_t kPhalangeCount = 3;
constexpr uint32_t kFingerDoFPerFinger = 4;

const char* FingerName(uint32_t index);
const char* PhalangeName(uint32_t index);
const char* FingerDoFName(uint32_t index);
} // namespace hand
} // namespace kinetra
