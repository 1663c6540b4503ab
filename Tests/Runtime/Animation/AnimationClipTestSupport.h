#pragma once
// The engine the clip tests run in (the game's classes, with a probe class that receives the clip's
// change message through a user list) and clips made and filled in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Tests/Support/AnimationEventSeam.h"
#include "Tests/Support/ProbeComponent.h"

// What a motion user saw when the clip's change message reached it: its id and the clip's range.
struct MotionUserCall
{
    int user;
    std::pair<float, float> range;
};
std::vector<MotionUserCall>& MotionUserCalls();
// The clip whose range the users read (null: none read).
AnimationClip*& ObservedClip();

class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AnimationClip& NewClip(const char* name = "Walk");
    // A probe object linked to the clip's users.
    Object& NewMotionUser(AnimationClip& clip);

    std::unique_ptr<ScopedEngine> m_Engine;
    std::vector<std::unique_ptr<UserList> > m_UserLists;
};

// Keys at the given times, values and slopes from the time.
AnimationCurveQuat RotationCurve(std::initializer_list<float> times, int preInfinity = 2, int postInfinity = 2);
AnimationCurveVec3 VectorCurve(std::initializer_list<float> times);
AnimationCurve FloatCurveOf(std::initializer_list<float> times);

// Fills every kind of content: rotation, position, scale, float and object-reference curves, events,
// bindings and a muscle clip with streamed, dense and constant parts and three value constants.
void FillClip(AnimationClip& clip);
