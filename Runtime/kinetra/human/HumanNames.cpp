/*
 * Holds constant tables of text and hands out their entries by index. An accessor is one array
 * read, so the returned pointers stay valid for the whole run and must not be freed. A name's
 * position is its meaning: reordering a table renames existing pose values without a compile
 * error.
 */
#include "Runtime/kinetra/human/HumanNames.h"

namespace kinetra
{
namespace
{
// The header fixes the size: one name too many fails to compile, while one too few leaves a null
// pointer in the last slot.
const char* const kBoneNames[human::kBoneNameCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
};

// Slots 18–25 and 26–33 are the left and right leg, 34–42 and 43–51 the left and right arm. The
// pose mirror swaps sides by these offsets, so both sides must list their muscles alike: 21 and 29
// are both the lower leg's stretch.
const char* const kMuscleNames[human::kMuscleNameCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out",
    "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out",
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out",
};

const char* const kFingerNames[hand::kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[hand::kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
// With four values per finger, the Index finger (1) has its Spread at 1 · 4 + 1 = 5.
const char* const kFingerDoFNames[hand::kFingerDoFPerFinger] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
} // namespace

const char* human::BoneName(uint32_t index) { return kBoneNames[index]; }
const char* human::MuscleName(uint32_t index) { return kMuscleNames[index]; }
const char* hand::FingerName(uint32_t index) { return kFingerNames[index]; }
const char* hand::PhalangeName(uint32_t index) { return kPhalangeNames[index]; }
const char* hand::FingerDoFName(uint32_t index) { return kFingerDoFNames[index]; }
} // namespace kinetra
