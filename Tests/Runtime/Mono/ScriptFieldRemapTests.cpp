// The reference remap pass over script fields: every reference reaches the id functor with the
// script-field meta flag; a rewriting pass replaces them everywhere, a collecting one only looks.

#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using namespace FieldTests;
using ::testing::ElementsAre;
using ::testing::Each;
// The typedef gives this file its own suite name while the fixture stays MonoTest, so its tests
// run in the script runtime that fixture provides.
typedef MonoTest ScriptFieldRemapTest;

// Maps one id to another and records every (id, meta flags) it is shown.
class MapOneID : public GenerateIDFunctor
{
public:
    MapOneID(int from, int to) : m_From(from), m_To(to) {}
    // Records the incoming id before mapping it, so ids holds what the pass found, not what it was
    // given back. A null reference arrives as 0 and goes back as 0 unless m_From is itself 0.
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override
    {
        ids.push_back(instanceID);
        flags.push_back(int(metaFlags));
        return instanceID == m_From ? m_To : instanceID;
    }
    std::vector<int> ids;
    std::vector<int> flags;

private:
    int m_From, m_To;
};

// Runs one pass over the object with a fresh transfer. The functor is passed by address, so it
// stays with the caller, who reads its records afterwards. The class is fixed to References, and
// no script cache is supplied.
void Remap(const Ref<References>& object, MapOneID& functor, bool rewrite)
{
    RemapPPtrTransfer remap(0, rewrite);
    remap.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(remap, reinterpret_cast<ScriptingObject*>(object.GetObject()), ScriptClassOf(References::StaticClass()), nullptr);
}

Ref<QuarnEngine::Transform> TransformOf(const char* name)
{
    return Ref<QuarnEngine::Transform>(
        reinterpret_cast<QuarnEngine::Transform*>(Scripting::ScriptingWrapperFor(&NewGameObject(name).GetComponentTransform())));
}

int IDOf(const Ref<QuarnEngine::Transform>& transform)
{
    return Scripting::GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObject*>(transform.GetObject()));
}

Ref<Holder> HolderOf(const Ref<QuarnEngine::Transform>& target)
{
    Ref<Holder> holder = New<Holder>();
    holder->target = target;
    return holder;
}

TEST_F(ScriptFieldRemapTest, ARewritingPassReplacesTheReferenceEverywhere)
{
    Ref<QuarnEngine::Transform> a = TransformOf("A");
    Ref<QuarnEngine::Transform> b = TransformOf("B");
    Ref<References> object = New<References>();
    object->single = a;
    object->many = Array<Ref<QuarnEngine::Transform>>::New(2);
    // Element 1 stays null on purpose: the functor should see it as id 0 and the slot should still
    // be null afterwards.
    object->many->Data()[0] = a;
    object->nested = HolderOf(a);
    object->holders = Array<Ref<Holder>>::New(2);
    // Element 1 is null here too, but it is a nested object and not a reference. The pass creates
    // a Holder for it, and that new Holder's null target is what adds the second 0 to the recorded
    // ids.
    object->holders->Data()[0] = HolderOf(a);
    object->style = New<QuarnEngine::GUIStyle>();
    // The native style is fetched once and read again after the pass, so the checks below also
    // rely on the wrapper keeping the same native object.
    GUIStyle& style = NativeOf<QuarnEngine::GUIStyle, GUIStyle>(object->style);
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
        style.GetState(state).m_Background = PPtr<Object>(IDOf(a));
    style.m_Font = PPtr<Object>(IDOf(a));

    MapOneID functor(IDOf(a), IDOf(b));
    // The log is shared by the whole process and New may not be the only source of entries, so it
    // is emptied right before the pass it should describe.
    CallbackOrder().clear();
    Remap(object, functor, true);

    EXPECT_EQ(object->single.GetObject(), b.GetObject());
    EXPECT_EQ(object->many->Data()[0].GetObject(), b.GetObject());
    EXPECT_EQ(object->many->Data()[1], nullptr);
    EXPECT_EQ(object->nested->target.GetObject(), b.GetObject());
    EXPECT_EQ(object->holders->Data()[0]->target.GetObject(), b.GetObject());
    ASSERT_NE(object->holders->Data()[1], nullptr);
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
        EXPECT_EQ(style.GetState(state).m_Background.GetInstanceID(), IDOf(b));
    EXPECT_EQ(style.m_Font.GetInstanceID(), IDOf(b));
    // The engine's GUIStyle has no "InternalOnAfterDeserialize": the wrapper only gets its record.
    EXPECT_NE(object->style->m_Ptr, nullptr);
    EXPECT_THAT(CallbackOrder(), ElementsAre("references before", "references after"));
    // single, many (2), nested, holders (2), eight backgrounds and the font.
    const int A = IDOf(a);
    // The list also pins the walk order, which follows the bound field order. The fields give A,
    // then A 0, then A, then A 0, then nine times A for the style: fifteen ids, all from before
    // the mapping, so B never shows up. The fields plain and number add nothing.
    EXPECT_THAT(functor.ids, ElementsAre(A, A, 0, A, A, 0, A, A, A, A, A, A, A, A, A));
    EXPECT_THAT(functor.flags, Each(0x800));
}

TEST_F(ScriptFieldRemapTest, ACollectingPassOnlyLooksButStillFillsNullObjects)
{
    Ref<QuarnEngine::Transform> a = TransformOf("A");
    Ref<QuarnEngine::Transform> b = TransformOf("B");
    Ref<References> object = New<References>();
    object->single = a;
    object->holders = Array<Ref<Holder>>::New(1);
    MapOneID functor(IDOf(a), IDOf(b));
    CallbackOrder().clear();
    Remap(object, functor, false);

    // The functor did answer B for A. The collecting pass drops that answer, so the field keeps
    // its object.
    EXPECT_EQ(object->single.GetObject(), a.GetObject());
    EXPECT_THAT(CallbackOrder(), ElementsAre("references before"));
    // An assertion that stops the test, because the next check reads through the pointer.
    ASSERT_NE(object->style, nullptr);
    // The engine's GUIStyle has no "InternalOnAfterDeserialize": the wrapper only gets its record.
    EXPECT_NE(object->style->m_Ptr, nullptr);
    EXPECT_NE(object->nested, nullptr);
    EXPECT_NE(object->holders->Data()[0], nullptr);
    // Null arrays are treated differently from null nested objects: the array stays null, while
    // nested and the holder element were created.
    EXPECT_EQ(object->many, nullptr);
    EXPECT_THAT(functor.flags, Each(0x800));
    // The field single is bound first, so its id must be the first one recorded.
    EXPECT_EQ(functor.ids.front(), IDOf(a));
}
} // namespace
