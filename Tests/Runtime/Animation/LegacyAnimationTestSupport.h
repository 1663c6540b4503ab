#pragma once
// The engine legacy animation tests run in (the game's classes, the time manager on a test clock,
// the world playing) with clips and hierarchies made in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/EngineBootstrap.h"

class LegacyAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Class ids the suite registers itself, their registration left before the engine starts (see
    // ProbeComponent.h); none by default.
    virtual std::vector<int> LeaveOwnClasses() { return {}; }

    // Brings the time manager's current time to the value.
    void SetClock(double seconds);
    // A legacy clip whose range is (0, end) (a float curve on an attribute nothing has), with
    // events at the times.
    AnimationClip& NewClip(const char* name, float end = 2.0f, std::initializer_list<float> events = {});
    Quarn::GameObject& NewObject(const char* name, Transform* parent = nullptr);
    // An Animation on the game object with the clips; the first is the default clip.
    Animation& AddAnimation(Quarn::GameObject& gameObject, std::initializer_list<AnimationClip*> clips);

    std::unique_ptr<ScopedEngine> m_Engine;
    int m_Frame = 1;
};

// A linear curve through the (time, value) pairs.
AnimationCurve LinearFloat(std::initializer_list<std::pair<float, float> > keys);
AnimationCurveVec3 LinearVector(std::initializer_list<std::pair<float, Vector3f> > keys);
AnimationCurveQuat LinearRotation(std::initializer_list<std::pair<float, Quaternionf> > keys);
