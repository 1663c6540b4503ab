// Which components the shortcuts and the search by type take: a camera only of exactly its class,
// any other class with its subclasses.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using Quarn::GameObject;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// No engine class derives from Camera: the test brings one, under an id no class uses.
const int kCameraSubclassID = 228;

// In C++ this class derives from Behaviour, not from Camera. It counts as a camera subclass only
// through Register, which names ClassID_Camera as its parent, so the cases below depend on the
// registered class tree and not on C++ inheritance. Both manager methods are empty, so an instance
// enters no manager through them.
class CameraSubclass : public Behaviour
{
public:
    CameraSubclass(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCameraSubclassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        return ObjectProducer<CameraSubclass, false>::Produce(label, mode);
    }
    static void Register()
    {
        // The id must equal what GetClassIDVirtualInternal returns, and the size must be that of
        // this class, because Produce builds exactly this type. With ClassID_Behaviour as the
        // parent, the cases with a camera subclass would no longer say anything about cameras.
        Object::RegisterClass(kCameraSubclassID, ClassID_Camera, "CameraSubclass", int(sizeof(CameraSubclass)), &Produce, false);
    }

protected:
    ~CameraSubclass() override {}
};

class ComponentShortcuts : public MonoTest
{
protected:
    void SetUp() override
    {
        // The callback is handed over before the base SetUp runs, so the class is already
        // announced when MonoTest::SetUp starts. Keep this order.
        RegisterInitializeClassCallback(kCameraSubclassID, &CameraSubclass::Register, nullptr, nullptr, nullptr);
        MonoTest::SetUp();
    }

    // The game object with a Transform and components of the classes, in order.
    static QuarnEngine::Component* Holding(const std::vector<int>& classIDs)
    {
        GameObject& go = NewGameObject("G");
        for (int classID : classIDs)
            AddComponentOfClass(go, classID);
        // The receiver is the wrapper of the Transform, which sits at index 0. The listed classes
        // follow from index 1: {kCameraSubclassID, ClassID_Camera} puts the subclass at 1 and the
        // camera at 2.
        return reinterpret_cast<QuarnEngine::Component*>(Scripting::ScriptingWrapperFor(&go.GetComponentTransform()));
    }
    // The engine class of what a binding answered, and its place among the components.
    static std::string Found(ScriptingObject* result)
    {
        if (result == nullptr)
            return "null";
        // The cast is unchecked, so a result that is not null must be the wrapper of a component.
        auto* component = static_cast<Quarn::Component*>(Scripting::GetCachedPtrFromScriptingWrapper(result));
        return component->GetClassName() + " at " + std::to_string(component->GetGameObject().GetComponentIndex(component));
    }
};

// As a script sees the answer.
template<class R>
ScriptingObject* Answer(R* result)
{
    return reinterpret_cast<ScriptingObject*>(result);
}

TEST_F(ComponentShortcuts, CameraMatchesOnlyItsOwnClassOtherClassesTheirSubclassesToo)
{
    using Call = ScriptingObject* (*)(QuarnEngine::Component*, System::Type*);
    // The shortcuts ignore the type argument; they take it only to share one signature with the
    // search, and their cases pass nullptr for it.
    const Call shortcutCamera = [](QuarnEngine::Component* c, System::Type*) { return Answer(ICalls::Component_get_camera(c)); };
    const Call shortcutRenderer = [](QuarnEngine::Component* c, System::Type*) { return Answer(ICalls::Component_get_renderer(c)); };
    const Call search = [](QuarnEngine::Component* c, System::Type* type) { return Answer(ICalls::Component_GetComponent(c, type)); };
    const auto type = [](int classID) {
        return reinterpret_cast<System::Type*>(scripting_class_get_object(EngineScriptClass(classID)));
    };
    const struct
    {
        const char* what;
        std::vector<int> components;
        Call call;
        System::Type* type;
        const char* found;
    } cases[] = {
        {"camera, only a subclass", {kCameraSubclassID}, shortcutCamera, nullptr, "null"},
        {"camera, a subclass first", {kCameraSubclassID, ClassID_Camera}, shortcutCamera, nullptr, "Camera at 2"},
        {"GetComponent(Camera), only a subclass", {kCameraSubclassID}, search, type(ClassID_Camera), "null"},
        {"GetComponent(Camera), a subclass first", {kCameraSubclassID, ClassID_Camera}, search, type(ClassID_Camera), "Camera at 2"},
        {"GetComponent(Behaviour), a camera subclass", {kCameraSubclassID}, search, type(ClassID_Behaviour), "CameraSubclass at 1"},
        {"renderer, a mesh renderer", {ClassID_MeshFilter, ClassID_MeshRenderer}, shortcutRenderer, nullptr, "MeshRenderer at 2"},
    };
    for (const auto& c : cases)
    {
        // Outcome answers only a string, so the lambda leaves the binding's answer here. If the
        // call raised, result would stay null and Found would say "null", as some cases expect;
        // the check for "ok" is what tells the two apart.
        ScriptingObject* result = nullptr;
        EXPECT_EQ(Outcome([&] { result = c.call(Holding(c.components), c.type); }), "ok") << c.what;
        EXPECT_EQ(Found(result), c.found) << c.what;
    }
}
} // namespace
