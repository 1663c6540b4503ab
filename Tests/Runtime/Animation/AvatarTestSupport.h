#pragma once
// A small humanoid avatar made in code and the transform hierarchy it describes, for the avatar,
// matching and binding tests, and the curves of a clip that walks it.
//
// "Character" (node 0) holds "Hips" (1); the hips hold the legs (2 to 7: upper, lower, foot, left
// then right, as two chains) and "Spine" (8); the spine holds "Head" (9), "Cape" (17) and the arms
// (10 to 15: upper, lower, hand, left then right); "Sword" (16) hangs under the right hand. The human
// skeleton is nodes 0 to 15, mapping the fifteen bones every human has. Hips carry root motion.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Tools/DataBuilder/ClipBuilder.h"

class Avatar;

struct TestAvatarNode
{
    const char* name;
    int parent;
};
// The nodes above in node order.
const std::vector<TestAvatarNode>& TestAvatarNodes();
constexpr uint32_t kTestAvatarNodeCount = 18;
constexpr uint32_t kTestHumanNodeCount = 16;

// The path of node i below the character ("" for the root), names joined with "/".
std::string TestAvatarPath(uint32_t node);

// Fills the avatar with the constant (in its arena) and a table of strings of its paths.
void BuildTestAvatar(Avatar& avatar);

// Game objects named after the nodes under a new "Character" (whose transform is returned), with
// children attached in node order or, reversed, in the opposite order.
Transform& BuildTestHierarchy(Transform* parent = nullptr, bool reversed = false);

// The body's motion along x, one unit per second for a second, as a humanoid clip carries it
// (motion and root slots; the root stays put).
std::vector<ClipBuilder::Binding> TestWalkBindings();
