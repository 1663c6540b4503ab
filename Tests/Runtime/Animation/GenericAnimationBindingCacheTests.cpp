// The generic binding cache: generic bindings of native components, script fields, the game
// object's active flag and custom bindings turned into bound curves, and values read and written
// through them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Tests/Runtime/Animation/GenericBindingTestScript.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using namespace GenericBindingTests;

namespace
{
// Builds a binding from readable values. The attribute is stored as the CRC32 of its name, so a
// misspelt name still compiles and simply hashes to something no field matches. The script
// reference keeps its default here; ScriptBinding fills it in.
GenericBinding Binding(uint32_t path, const char* attribute, int classID, uint8_t customType = 0, bool pptr = false)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = kinetra::CRC32(attribute);
    binding.classID = uint16_t(classID);
    binding.customType = customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// A bound curve whose every field is set, to see what a bind leaves.
BoundCurve Sentinel()
{
    // The word is static so that its address is the same on each call. IsSentinel builds a second
    // sentinel and compares pointers, which would not work with an ordinary local. The interface
    // and object pointers are casts of that address and must only be compared, never followed.
    static int word = 0;
    BoundCurve bound;
    bound.valuePtr = &word;
    bound.bindType = 77;
    bound.customInterface = reinterpret_cast<IAnimationBinding*>(&word);
    bound.target = reinterpret_cast<Object*>(&word);
    return bound;
}

// True only if a bind wrote none of the four fields. The 77 is repeated from Sentinel, so the two
// must change together.
bool IsSentinel(const BoundCurve& bound)
{
    const BoundCurve expected = Sentinel();
    return bound.valuePtr == expected.valuePtr && bound.bindType == 77 && bound.customInterface == expected.customInterface &&
           bound.target == expected.target;
}

// Tells a curve that was reset apart from one that was left alone: some refusals clear the curve
// and others do not touch it, and the tests below pin down which.
bool IsCleared(const BoundCurve& bound)
{
    return bound.valuePtr == nullptr && bound.bindType == kBoundNone && bound.customInterface == nullptr && bound.target == nullptr;
}

// Gives each test a root object with one child, and puts the test script on the child only. Tests
// rely on the root having no script when they need a bind that finds no component.
class GenericBindingTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        LegacyAnimationTest::SetUp();
        // The scripting runtime and the test assembly are set up once per process, by the first
        // test that runs. The flag is set only after both calls have returned. The manager, script
        // asset and scene objects below are made again for each test.
        static bool registered = false;
        if (!registered)
        {
            StartTestScripting();
            RegisterAnimatedAssembly();
            registered = true;
        }
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
        manager->GetAssemblyNames().push_back("QuarnEngine.dll");
        manager->GetAssemblyNames().push_back("Assembly-CSharp.dll");
        manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        CreateScriptAsset(AnimatedClass());
        m_Cache = GetGenericAnimationBindingCache();
        ASSERT_NE(m_Cache, nullptr);
        m_Root = &NewObject("Root");
        m_Child = &NewObject("Child", &m_Root->GetComponentTransform());
        m_Script = &AddScript(*m_Child);
    }

    // Each script added here has the same class, so two objects with scripts differ by instance
    // and not by class. The tests for shared tables and for wakes depend on that.
    MonoBehaviour& AddScript(Quarn::GameObject& gameObject)
    {
        return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, AnimatedClass()));
    }
    // Returned by value, yet it gives access to the live fields: assigning through the temporary
    // changes the script, and an instance taken before a write sees the value written later.
    static AnimatedFields Instance(MonoBehaviour& script) { return AnimatedOf(script); }
    // The path is always that of "Child", and the script is the one m_Script runs, so SetUp must
    // have finished. BindGeneric looks for the component on the transform it is handed, so the
    // same binding can also be tried on another object.
    GenericBinding ScriptBinding(const char* field, bool pptr = false)
    {
        GenericBinding binding = Binding(kinetra::CRC32("Child"), field, ClassID_MonoBehaviour, 0, pptr);
        binding.script = PPtr<Object>(m_Script->GetScript());
        return binding;
    }
    Transform& ChildTransform() { return m_Child->GetComponentTransform(); }

    GenericAnimationBindingCache* m_Cache = nullptr;
    Quarn::GameObject* m_Root = nullptr;
    Quarn::GameObject* m_Child = nullptr;
    MonoBehaviour* m_Script = nullptr;
};
} // namespace

// The type name and the flags decide together. A UInt8 counts as a boolean only with 0x100 set,
// while a plain bool needs no flag. The bit 0x800000 rules a field out even when it would
// otherwise bind, so 0x100 | 0x800000 gives kBoundNone. 0x100 does not make an int bindable.
TEST(GenericBindingTypeTree, BindTypeOfFieldNodes)
{
    struct Case
    {
        const char* type;
        int flags;
        int bindType;
    };
    const Case cases[] = {
        {"float", 0, kBoundFloatField}, {"float", 0x800000, kBoundNone},   {"bool", 0, kBoundBoolField},
        {"UInt8", 0, kBoundNone},       {"UInt8", 0x100, kBoundBoolField}, {"UInt8", 0x100 | 0x800000, kBoundNone},
        {"int", 0x100, kBoundNone},     {"Vector3f", 0, kBoundNone},
    };
    for (const Case& test : cases)
    {
        TypeTree node;
        node.m_Type = test.type;
        node.m_MetaFlag = test.flags;
        EXPECT_EQ(GetTypeTreeBindType(node), test.bindType) << test.type << " " << test.flags;
    }
}

TEST_F(GenericBindingTest, ActiveFlagAndControllerParameters)
{
    BoundCurve bound = Sentinel();
    EXPECT_EQ(m_Cache->BindGeneric(Binding(0, "m_IsActive", ClassID_GameObject), m_Root->GetComponentTransform(), bound), -1);
    EXPECT_TRUE(IsSentinel(bound));
    // Same path, class and transform as the bind that succeeds next, so the attribute name alone
    // causes this refusal.
    EXPECT_EQ(m_Cache->BindGeneric(Binding(kinetra::CRC32("Child"), "m_IsVisible", ClassID_GameObject), ChildTransform(), bound), -1);
    EXPECT_EQ(m_Cache->BindGeneric(Binding(kinetra::CRC32("Child"), "m_IsActive", ClassID_GameObject), ChildTransform(), bound), kBoundValueBool);
    EXPECT_EQ(bound.bindType, kBoundGameObjectActive);
    EXPECT_EQ(bound.target, m_Child);
    // False does not mean the write failed: the object is inactive on the next line. Writes to the
    // active flag return false even when they change it, unlike writes to plain fields.
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 0.0f));
    EXPECT_FALSE(m_Child->IsSelfActive());
    EXPECT_EQ(GetBoundCurveFloatValue(bound), 0.0f);
    SetBoundCurveFloatValue(bound, 1.0f);
    EXPECT_TRUE(m_Child->IsSelfActive());

    // The animator's own parameters are driven elsewhere: the curve is left as it was.
    bound = Sentinel();
    // A valid value kind is returned although nothing was bound, so a result other than -1 does
    // not prove that the curve was filled in.
    EXPECT_EQ(m_Cache->BindGeneric(Binding(0, "Speed", ClassID_Animator), ChildTransform(), bound), kBoundValueFloat);
    EXPECT_TRUE(IsSentinel(bound));
}

TEST_F(GenericBindingTest, NativeFieldsBindByTypeAndPath)
{
    Animation& animation = AddAnimation(*m_Child, {});
    // Starts enabled so that the first write in the table below, which turns it off, counts as a
    // change.
    animation.SetEnabled(true);
    BoundCurve bound;
    // A nested field hashes as "parent.child".
    ASSERT_EQ(m_Cache->BindGeneric(Binding(1, "m_LocalPosition.y", ClassID_Transform), ChildTransform(), bound), kBoundValueFloat);
    EXPECT_EQ(bound.bindType, kBoundFloatField);
    EXPECT_EQ(bound.target, &ChildTransform());
    // For a field the result says whether the stored value changed: writing 2.5 gives true, and
    // writing 2.5 again gives false.
    EXPECT_TRUE(SetBoundCurveFloatValue(bound, 2.5f));
    EXPECT_EQ(ChildTransform().GetLocalPosition().y, 2.5f);
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 2.5f));
    // The last part of a nested name is not enough. The curve was bound to a float field a moment
    // ago, so kBoundNone shows that this refusal resets it.
    EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "y", ClassID_Transform), ChildTransform(), bound), -1);
    EXPECT_EQ(bound.bindType, kBoundNone);

    // A one-byte flag shown as a check box is a boolean: beyond ±0.001 is true.
    ASSERT_EQ(m_Cache->BindGeneric(Binding(1, "m_Enabled", ClassID_Animation), ChildTransform(), bound), kBoundValueBool);
    EXPECT_EQ(bound.target, &animation);
    // Each entry is a value and whether writing it changes the flag. From true: 0.0005 is within
    // the threshold and turns it off, -0.002 turns it on, -0.002 again changes nothing, 0.001 lies
    // exactly on the threshold and so turns it off, and 2.0 turns it on. Reading back gives 1 or
    // 0, not the number written.
    const std::pair<float, bool> writes[] = {{0.0005f, true}, {-0.002f, true}, {-0.002f, false}, {0.001f, true}, {2.0f, true}};
    const bool enabledAfter[] = {false, true, true, false, true};
    for (size_t i = 0; i < std::size(writes); ++i)
    {
        EXPECT_EQ(SetBoundCurveFloatValue(bound, writes[i].first), writes[i].second) << i;
        EXPECT_EQ(animation.GetEnabled(), enabledAfter[i]) << i;
        EXPECT_EQ(GetBoundCurveFloatValue(bound), enabledAfter[i] ? 1.0f : 0.0f) << i;
    }

    // An integer field does not bind; native fields never take object-reference curves.
    EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "m_WrapMode", ClassID_Animation), ChildTransform(), bound), -1);
    // One sentinel serves both refusals below. The second check can pass only if neither bind
    // touched the curve.
    bound = Sentinel();
    EXPECT_EQ(m_Cache->BindPPtrGeneric(Binding(1, "m_Enabled", ClassID_Animation, 0, true), ChildTransform(), bound), -1);
    EXPECT_TRUE(IsSentinel(bound));
    // No component of the class: untouched.
    EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "m_Enabled", ClassID_Light), ChildTransform(), bound), -1);
    EXPECT_TRUE(IsSentinel(bound));
}

TEST_F(GenericBindingTest, ScriptFieldsBindByKindAndClass)
{
    // Taken before any write; the checks below see the new values through it.
    AnimatedFields instance = Instance(*m_Script);
    BoundCurve speed, flag, target;
    ASSERT_EQ(m_Cache->BindGeneric(ScriptBinding("speed"), ChildTransform(), speed), kBoundValueFloat);
    ASSERT_EQ(m_Cache->BindGeneric(ScriptBinding("flag"), ChildTransform(), flag), kBoundValueBool);
    // For an object reference the result is the class ID of the field's type, here Transform,
    // rather than a value kind.
    ASSERT_EQ(m_Cache->BindPPtrGeneric(ScriptBinding("target", true), ChildTransform(), target), int(ClassID_Transform));
    EXPECT_EQ(target.bindType, kBoundObjectReferenceField);
    EXPECT_EQ(target.target, m_Script);

    EXPECT_TRUE(SetBoundCurveFloatValue(speed, 4.0f));
    EXPECT_EQ(instance.speed, 4.0f);
    EXPECT_TRUE(SetBoundCurveFloatValue(flag, 1.0f));
    EXPECT_TRUE(instance.flag);

    // An object reference goes in only when the object is of the field's class.
    Transform& rootTransform = m_Root->GetComponentTransform();
    EXPECT_TRUE(SetBoundCurveIntValue(target, rootTransform.GetInstanceID()));
    EXPECT_EQ(GetBoundCurveIntValue(target), rootTransform.GetInstanceID());
    EXPECT_FALSE(SetBoundCurveIntValue(target, rootTransform.GetInstanceID()));
    // The root game object is not a Transform, so the field becomes null and reads back as 0. The
    // write still returns true because the field held the root's transform before.
    EXPECT_TRUE(SetBoundCurveIntValue(target, m_Root->GetInstanceID()));
    EXPECT_EQ(GetBoundCurveIntValue(target), 0);
    EXPECT_FALSE(Instance(*m_Script).HasTarget());

    // A field typed as a script class, and curves of the wrong kind: refused, the curve cleared.
    BoundCurve bound = Sentinel();
    EXPECT_EQ(m_Cache->BindPPtrGeneric(ScriptBinding("partner", true), ChildTransform(), bound), -1);
    EXPECT_EQ(bound.bindType, kBoundNone);
    bound = Sentinel();
    EXPECT_EQ(m_Cache->BindGeneric(ScriptBinding("target"), ChildTransform(), bound), -1);
    EXPECT_TRUE(IsCleared(bound));
    bound = Sentinel();
    EXPECT_EQ(m_Cache->BindPPtrGeneric(ScriptBinding("speed", true), ChildTransform(), bound), -1);
    EXPECT_TRUE(IsCleared(bound));

    // No component runs the script on the root.
    bound = Sentinel();
    EXPECT_EQ(m_Cache->BindGeneric(ScriptBinding("speed"), rootTransform, bound), -1);
    EXPECT_EQ(bound.bindType, kBoundNone);
}

TEST_F(GenericBindingTest, ScriptClassesShareATableUntilTheDomainReloads)
{
    Quarn::GameObject& other = NewObject("Other", &m_Root->GetComponentTransform());
    MonoBehaviour& second = AddScript(other);
    BoundCurve bound;
    ASSERT_EQ(m_Cache->BindGeneric(ScriptBinding("speed"), ChildTransform(), bound), kBoundValueFloat);
    // Reuses the curve, which now points at the second script. The table is shared per class but
    // the target is per instance, so the 7 written below reaches only that script, and the first
    // keeps 0.
    ASSERT_EQ(m_Cache->BindGeneric(ScriptBinding("speed"), other.GetComponentTransform(), bound), kBoundValueFloat);
    EXPECT_EQ(m_Cache->GetScriptBindingCount(), 1u);
    SetBoundCurveFloatValue(bound, 7.0f);
    EXPECT_EQ(Instance(second).speed, 7.0f);
    EXPECT_EQ(Instance(*m_Script).speed, 0.0f);

    // The reload callback empties the tables, and the next bind builds one again on demand. The
    // old curve is bound afresh before it is used again.
    GlobalCallbacks::Get().didReloadDomain.Invoke();
    EXPECT_EQ(m_Cache->GetScriptBindingCount(), 0u);
    ASSERT_EQ(m_Cache->BindGeneric(ScriptBinding("flag"), other.GetComponentTransform(), bound), kBoundValueBool);
    EXPECT_EQ(m_Cache->GetScriptBindingCount(), 1u);
}

// Custom types go through their registered interface; types and classes beyond the tables, and types
// nobody registered, are refused with the curve untouched.
TEST_F(GenericBindingTest, CustomBindings)
{
    BoundCurve bound;
    GenericBinding enabled = ScriptBinding("m_Enabled");
    enabled.customType = 24;
    ASSERT_EQ(m_Cache->BindGeneric(enabled, ChildTransform(), bound), kBoundValueBool);
    // For a custom binding the bind type is the custom type number itself, and the curve also
    // carries the interface registered under that number.
    EXPECT_EQ(bound.bindType, 24);
    EXPECT_EQ(bound.target, m_Script);
    EXPECT_EQ(bound.customInterface, m_Cache->GetCustomBinding(24));
    // Returns false although the script does become disabled, as with the active flag.
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 0.0f));
    EXPECT_FALSE(m_Script->GetEnabled());

    struct Case
    {
        const char* name;
        int classID;
        int customType;
    };
    // The first row is within the table but has no interface. Type 24 is accepted above, so 25 is
    // the first number past the end, and 255 is the largest that fits the binding's one-byte type.
    const Case refused[] = {
        {"unregistered type", ClassID_Transform, 20},
        {"type beyond the table", ClassID_Transform, 25},
        {"largest type", ClassID_Transform, 255},
        {"class beyond the table", 236, 21},
    };
    for (const Case& test : refused)
    {
        bound = Sentinel();
        EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "x", test.classID, uint8_t(test.customType)), ChildTransform(), bound), -1) << test.name;
        EXPECT_TRUE(IsSentinel(bound)) << test.name;
        EXPECT_EQ(m_Cache->BindPPtrGeneric(Binding(1, "x", test.classID, uint8_t(test.customType), true), ChildTransform(), bound), -1)
            << test.name;
    }
    // With custom type 0 the class ID is still checked against the table: 236 is refused, and so
    // is 0xFFFF, the largest value the 16-bit field can hold.
    bound = Sentinel();
    EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "m_Enabled", 236), ChildTransform(), bound), -1);
    EXPECT_EQ(m_Cache->BindGeneric(Binding(1, "m_Enabled", 0xFFFF), ChildTransform(), bound), -1);
    EXPECT_TRUE(IsSentinel(bound));
}

// Changed fields wake their object once per run of its consecutive bindings; defaults are read from
// the fields when the animator binds.
TEST_F(GenericBindingTest, ChangedFieldsWakeTheirObjectOncePerRun)
{
    using namespace QuarnEngine::Animation;
    Quarn::GameObject& other = NewObject("Other", &m_Root->GetComponentTransform());
    MonoBehaviour& second = AddScript(other);
    GenericBinding childSpeed = ScriptBinding("speed"), childFlag = ScriptBinding("flag");
    GenericBinding otherSpeed = childSpeed, otherFlag = childFlag;
    // Here the paths matter: the animator binds from the root, so each binding has to lead to its
    // own object. The copies otherwise match, since both objects run the same script.
    otherSpeed.path = otherFlag.path = kinetra::CRC32("Other");

    kinetra::memory::ChainedAllocator arena(4096);
    struct Case
    {
        const char* name;
        std::vector<GenericBinding> floats;
        int childWakes;
        int otherWakes;
    };
    // Wakes follow the order of the bindings. Speed then flag on the child is one run, so one
    // wake. Child, other, child, other makes four runs of one binding each, so each object wakes
    // twice although its two fields are the same as before.
    const Case cases[] = {
        {"one object", {childSpeed, childFlag}, 1, 0},
        {"alternating", {childSpeed, otherSpeed, childFlag, otherFlag}, 2, 2},
    };
    for (const Case& test : cases)
    {
        // A copy, because the bindings structure takes a pointer to the elements and the cases are
        // const. It has to live as long as the structure is used in this pass.
        std::vector<GenericBinding> floats = test.floats;
        kinetra::animation::AnimationSet set;
        // One float slot per binding, in the same order. The boolean flag uses a float slot too
        // and is written as 1.0.
        set.m_DynamicValueConstant = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, uint32_t(floats.size()), arena);
        AnimationSetBindings bindings;
        bindings.genericBindingCount = uint32_t(floats.size());
        bindings.genericBindings = floats.data();
        bindings.animationSet = &set;
        // Set before the bind, because the defaults are taken from the fields at that moment. Slot
        // 0 is the child's speed in both cases, so it must hold 0.5.
        Instance(*m_Script).speed = 0.5f;
        AnimatorGenericBindingConstant* constant =
            CreateAnimatorGenericBindings(bindings, m_Root->GetComponentTransform(), nullptr, nullptr, true, arena);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->controllerBindings->m_DynamicDefaults->m_FloatValues[0], 0.5f) << test.name;

        // Puts the fields back so that each 1.0 written below is a change. Without this the second
        // case would find the child's speed and flag already set by the first, and they would wake
        // nobody. The counters are cleared last, so only wakes from the writes below are counted.
        Instance(*m_Script).speed = Instance(second).speed = 0.0f;
        Instance(*m_Script).flag = Instance(second).flag = false;
        Instance(*m_Script).wakes = Instance(second).wakes = 0;
        kinetra::ValueArray* values = kinetra::CreateValueArray(set.m_DynamicValueConstant, arena);
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            values->m_FloatValues[i] = 1.0f;
        SetGenericFloatPropertyValues(*constant, *values);
        EXPECT_EQ(Instance(*m_Script).wakes, test.childWakes) << test.name;
        EXPECT_EQ(Instance(second).wakes, test.otherWakes) << test.name;
        // Unchanged values wake nobody.
        SetGenericFloatPropertyValues(*constant, *values);
        // The count is not reset between the two calls, so an equal total means the second call
        // added nothing.
        EXPECT_EQ(Instance(*m_Script).wakes, test.childWakes) << test.name;
        DestroyAnimatorGenericBindings(constant, arena);
    }
}
