#pragma once

// The baseline chain of the joint benchmarks, built directly on Bullet with the settings the kit
// gives its worlds, bodies and hinges (solver iterations of joints, joint feedback, sleep velocities
// and time, angular damping): 100 boxes 0.4 × 0.1 × 0.1 of 1 kg, 0.5 apart along x at y = 50, each
// hinged about z to the one before at the point between them, the first to the world. Released
// level, the chain swings down; nothing else is in the world.

namespace benchmark
{
class State;
}

const int kHingeChainLinks = 100;
const float kHingeChainSpacing = 0.5F;
const float kHingeChainHeight = 50.0F;
// Solver iterations of every joint row, as the kit sets them.
const int kHingeChainJointIterations = 60;

// The baseline benchmark body: each iteration builds the chain untimed and times `steps` steps of `dt`.
void RunBulletHingeChain(benchmark::State& state, int steps, float dt);
