// Legacy animation, curves and animation events from scripts: playing by name, walking and indexing
// states, state times, curves made from keys, event records and the animator's name hash.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Tests/Classes/Native/MediaBindingsFixture.h"
#include "Tests/Classes/Native/NativeTestSupport.h"

using Oxbind::Ref;
using System::String;

namespace
{
class LegacyAnimationBindings : public MediaBindingsTest
{
protected:
    // An Animation with clips "A" (2 s), "B" (1 s) and "C" (4 s), all on layer 0.
    QuarnEngine::Animation* ThreeStates()
    {
        Quarn::GameObject& gameObject = NewObject("Animated");
        m_Animation = &AddAnimation(gameObject, {&NewClip("A", 2.0f), &NewClip("B", 1.0f), &NewClip("C", 4.0f)});
        return Script<QuarnEngine::Animation>(m_Animation);
    }
    Animation* m_Animation = nullptr;
};

Ref<String> Text(const char* text)
{
    return String::New(text);
}

const char kOutOfBounds[] = "QuarnEngine.QuarnException|Animation State out of bounds!";
const char kOutOfScope[] = "System.NullReferenceException|Animation Event is out of scope";

TEST_F(LegacyAnimationBindings, EnumeratesIndexesAndPlaysStatesByName)
{
    QuarnEngine::Animation* animation = ThreeStates();
    std::vector<std::string> names;
    Ref<System::Collections::IEnumerator> walk = animation->GetEnumerator();
    while (walk->MoveNext())
        names.push_back(Oxbind::Cast<QuarnEngine::AnimationState>(walk->get_Current())->get_name()->ToUTF8());
    EXPECT_THAT(names, ::testing::ElementsAre("A", "B", "C"));
    EXPECT_FALSE(walk->MoveNext());

    // The same script object per native state, by name and by index.
    EXPECT_EQ(animation->get_Item(Text("B")).GetObject(), animation->GetStateAtIndex(1).GetObject());
    EXPECT_EQ(animation->get_Item(Text("Nope")), nullptr);
    EXPECT_EQ(Outcome([&] { animation->GetStateAtIndex(-1); }), kOutOfBounds);
    EXPECT_EQ(Outcome([&] { animation->GetStateAtIndex(3); }), kOutOfBounds);
    EXPECT_EQ(animation->get_clip()->get_name()->ToUTF8(), "A");

    // One argument: StopSameLayer, so the state playing on the layer stops.
    EXPECT_TRUE(animation->Play(Text("A")));
    EXPECT_TRUE(m_Animation->GetState("A")->GetEnabled());
    EXPECT_TRUE(animation->Play(Text("B")));
    EXPECT_FALSE(m_Animation->GetState("A")->GetEnabled());
    EXPECT_TRUE(m_Animation->GetState("B")->GetEnabled());

    // Normalised time is in units of the state's length.
    Ref<QuarnEngine::AnimationState> a = animation->get_Item(Text("A"));
    EXPECT_EQ(a->get_length(), 2.0f);
    a->set_normalizedTime(0.5f);
    EXPECT_EQ(m_Animation->GetState("A")->GetTime(), 1.0);
    a->set_speed(-2.0f);
    EXPECT_EQ(m_Animation->GetState("A")->GetSpeed(), -2.0f);
}

TEST_F(LegacyAnimationBindings, NoStatesEndAtOnceAndAGoneStateRaisesGetRef)
{
    Quarn::GameObject& gameObject = NewObject("Empty");
    QuarnEngine::Animation* empty = Script<QuarnEngine::Animation>(&AddAnimation(gameObject, {}));
    EXPECT_FALSE(empty->GetEnumerator()->MoveNext());
    EXPECT_EQ(empty->GetStateCount(), 0);
    EXPECT_EQ(Outcome([&] { empty->GetStateAtIndex(0); }), kOutOfBounds);

    // A state object kept past its component no longer reaches the freed state.
    QuarnEngine::Animation* animation = ThreeStates();
    Oxbind::Handle<QuarnEngine::AnimationState> kept(animation->GetStateAtIndex(0));
    DestroyObjectHighLevel(m_Animation);
    EXPECT_EQ(Outcome([&] { kept.Get()->get_length(); }), "System.NullReferenceException|GetRef");
}

TEST_F(LegacyAnimationBindings, CurvesTakeASortedCopyOfTheirKeys)
{
    auto keys = Oxbind::Array<QuarnEngine::Keyframe>::New(3);
    const float times[] = {2.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
        (*keys)[i] = QuarnEngine::Keyframe{times[i], times[i] * 10.0f, 10.0f, 10.0f};
    Ref<QuarnEngine::AnimationCurve> curve = Oxbind::New<QuarnEngine::AnimationCurve>(keys);
    (*keys)[0].m_Value = 99.0f;
    const AnimationCurveTpl<float>& native = *static_cast<AnimationCurveTpl<float>*>(curve->m_Ptr);
    ASSERT_EQ(native.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(native.GetKey(i).time, float(i));
    EXPECT_FLOAT_EQ(native.Evaluate(1.5f), 15.0f);

    Ref<QuarnEngine::AnimationCurve> empty = Oxbind::New<QuarnEngine::AnimationCurve>();
    const AnimationCurveTpl<float>& none = *static_cast<AnimationCurveTpl<float>*>(empty->m_Ptr);
    EXPECT_EQ(none.GetKeyCount(), 0);
    EXPECT_EQ(none.GetPreInfinity(), kInternalClamp);
    EXPECT_EQ(none.GetPostInfinity(), kInternalClamp);

    // Released once: the finaliser after a direct release frees nothing more.
    curve->Finalize();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    curve->Finalize();
}

TEST_F(LegacyAnimationBindings, EventsReadTheirDefaultsShareOneStringAndRefuseAMissingRecord)
{
    Ref<QuarnEngine::AnimationEvent> event = Oxbind::New<QuarnEngine::AnimationEvent>();
    EXPECT_EQ(event->m_OwnsData, 1);
    EXPECT_EQ(event->get_time(), 0.0f);
    EXPECT_EQ(event->get_functionName()->ToUTF8(), "");
    EXPECT_EQ(event->get_stringParameter()->ToUTF8(), "");
    EXPECT_EQ(event->get_floatParameter(), 0.0f);
    EXPECT_EQ(event->get_intParameter(), 0);
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    EXPECT_EQ(event->get_messageOptions(), QuarnEngine::SendMessageOptions(0));
    EXPECT_EQ(event->get_animationState(), nullptr);

    event->set_data(Text("one"));
    EXPECT_EQ(event->get_stringParameter()->ToUTF8(), "one");
    event->set_stringParameter(Text("tw\xC3\xB6"));
    EXPECT_EQ(event->get_data()->ToUTF8(), "tw\xC3\xB6");

    // The record keeps the object's id: a destroyed object reads back as null.
    Quarn::GameObject& target = NewObject("Target");
    event->set_objectReferenceParameter(Script<QuarnEngine::Object>(&target));
    EXPECT_EQ(event->get_objectReferenceParameter().GetObject(), reinterpret_cast<System::Object*>(Script<QuarnEngine::Object>(&target)));
    DestroyObjectHighLevel(&target);
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);

    // Released once, then every member refuses the missing record.
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    event->Finalize();
    EXPECT_EQ(Outcome([&] { event->get_time(); }), kOutOfScope);
    EXPECT_EQ(Outcome([&] { event->set_data(Text("x")); }), kOutOfScope);
    EXPECT_EQ(Outcome([&] { event->get_animationState(); }), kOutOfScope);
}

TEST_F(LegacyAnimationBindings, NameHashIsTheCRC32OfTheUTF8Bytes)
{
    // zlib's crc32 of each name, read as int32.
    const struct
    {
        const char* name;
        uint32_t crc;
    } cases[] = {
        {"", 0u},
        {"a", 0xE8B7BE43u},
        {"Raise", 0x79A7B49Du},
        {"123456789", 0xCBF43926u},
        {"\xC3\xA9", 0x0E048D3Eu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuarnEngine::Animator::StringToHash(Text(c.name)), int32_t(c.crc)) << c.name;
    EXPECT_LT(QuarnEngine::Animator::StringToHash(Text("a")), 0);
    EXPECT_EQ(QuarnEngine::Animator::StringToHash(nullptr), 0);

    // The records compare hashes: a state by name or path, a clip record without a clip is null.
    QuarnEngine::AnimatorStateInfo state;
    state.m_Name = QuarnEngine::Animator::StringToHash(Text("Raise"));
    state.m_Path = QuarnEngine::Animator::StringToHash(Text("Base Layer.Raise"));
    EXPECT_TRUE(state.IsName(Text("Raise")));
    EXPECT_TRUE(state.IsName(Text("Base Layer.Raise")));
    EXPECT_FALSE(state.IsName(Text("Fall")));
    EXPECT_EQ(state.get_nameHash(), state.m_Path);
    QuarnEngine::AnimationInfo info;
    EXPECT_EQ(info.get_clip(), nullptr);
    AnimationClip& clip = NewClip("Clip");
    info.m_ClipInstanceID = clip.GetInstanceID();
    EXPECT_EQ(info.get_clip().GetObject(), reinterpret_cast<System::Object*>(Script<QuarnEngine::AnimationClip>(&clip)));
    EXPECT_EQ(info.get_clip()->get_length(), 2.0f);
}
} // namespace
