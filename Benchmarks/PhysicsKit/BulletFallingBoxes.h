#pragma once

// The baseline scene of the physics benchmarks, built directly on Bullet with the physical settings
// the kit gives its worlds and bodies (sleep velocities and time, angular damping, contact
// thresholds, multipoint contacts, split impulses, the solver iterations the bodies ask for): 1,000
// unit boxes in a 10 × 10 × 10 block,
// 1.5 apart, the lowest layer at y = 2, over a static ground whose top is at y = 0; friction 0.6.

namespace benchmark
{
class State;
}

struct FallingBoxPosition
{
    float x, y, z;
};

const int kFallingBoxesPerSide = 10;
const int kFallingBoxes = kFallingBoxesPerSide * kFallingBoxesPerSide * kFallingBoxesPerSide;
// What Bullet multiplies, per body, to slide with 0.6.
const float kFallingBoxesFriction = 0.7745967F;

FallingBoxPosition FallingBoxAt(int index);

class BulletFallingBoxes
{
public:
    explicit BulletFallingBoxes(int solverIterations);
    ~BulletFallingBoxes();
    BulletFallingBoxes(const BulletFallingBoxes&) = delete;
    BulletFallingBoxes& operator=(const BulletFallingBoxes&) = delete;

    void Step(float dt);

private:
    struct Scene;
    Scene* m_Scene;
};

// The baseline benchmark body: each iteration builds the scene untimed and times `steps` steps of `dt`.
void RunBulletFallingBoxes(benchmark::State& state, int steps, float dt, int solverIterations);
