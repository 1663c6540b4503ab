#pragma once
// The solver tests' humanoid (KinetraHumanoidFixture.h: T-pose, every human bone, five-finger
// hands, axes with limits by body part) as an avatar asset, with the transform hierarchy it
// describes. The human scale is the hips' height, so avatars of other proportions (the humanoid's
// options) have their own. The avatar's root node is the animator's object.
#include <cstdint>
#include <string>

#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"

class Avatar;
class Transform;

// The humanoid's nodes by name: a human bone's ("Hips", "LeftUpperLeg"), "<Left|Right><Finger>
// <Phalange>" for a finger bone ("LeftIndexProximal"); "" for the root.
std::string HumanoidNodeName(const humanoidtest::Humanoid& humanoid, int32_t node);
// The path of a node below the root, names joined with "/".
std::string HumanoidNodePath(const humanoidtest::Humanoid& humanoid, int32_t node);

// Fills the avatar: the humanoid's records in the avatar's arena, the constant, and the table of its
// paths. Returns the human scale.
float BuildHumanoidAvatar(Avatar& avatar, const humanoidtest::Options& options);

// Game objects named after the nodes below a new "Character", in the reference pose.
Transform& BuildHumanoidHierarchy(const humanoidtest::Options& options, Transform* parent = nullptr);
