// The input mapping from a scene the builder writes: schemes switched on by selectors awoken before
// or after the manager, key and axis mappings read inside frames by a probe, schemes switched at run
// time, duplicate names and a second manager.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Input/vxInputManager.h"
#include "Scripts/VX/Input/vxInputMappingSchemeSelector.h"
#include "Tests/Scripts/VX/SingletonWarnings.h"
#include "Tests/Support/ScriptSceneFixture.h"

namespace
{
// Each frame's answers for "Jump", read in LateUpdate after every mapping's Update.
std::vector<std::string>& JumpReadings()
{
    static std::vector<std::string> readings;
    return readings;
}
bool& ManagerExistedAtProbeAwake()
{
    static bool existed = true;
    return existed;
}
} // namespace

namespace VXInputMappingTests
{
class MappingProbe : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(MappingProbe, QuarnEngine::MonoBehaviour)
    void Awake() { ManagerExistedAtProbeAwake() = QuarnEngine::Object::op_Implicit(vx::vxInputManager::get_Instance()); }
    void LateUpdate()
    {
        const bool held = vx::vxInputManager::GetButton(System::String::New("Jump"));
        const bool down = vx::vxInputManager::GetButtonDown(System::String::New("Jump"));
        JumpReadings().push_back(down ? (held ? "held down" : "down") : (held ? "held" : "up"));
    }
};
} // namespace VXInputMappingTests

OXBIND_DEFINE_CLASS(VXInputMappingTests, MappingProbe)
void VXInputMappingTests::MappingProbe::Bind(Oxbind::ClassBuilder<MappingProbe>& c)
{
    c.Method("Awake", &MappingProbe::Awake, Oxbind::Access::Private);
    c.Method("LateUpdate", &MappingProbe::LateUpdate, Oxbind::Access::Private);
}

namespace
{
using Oxbind::Ref;
using QuarnEngine::KeyCode;
using namespace Oxbind::Literals;
using vx::vxInputButtonMapping_Axis;
using vx::vxInputButtonMapping_KeyCode;
using vx::vxInputButtonMappingList;
using vx::vxInputManager;
using vx::vxInputMappingScheme;
using vx::vxInputMappingSchemeSelector_ByRuntimePlatform;

void RegisterMappingProbeAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<VXInputMappingTests::MappingProbe>();
}

// The script of class T on a game object (several scripts may share it); `child` picks the
// object's first child instead, where the mapping lists, all named "Jump", sit.
template <class T>
Ref<T> MappingScript(const char* gameObject, bool child = false)
{
    Quarn::GameObject* object = FindGameObject(gameObject);
    if (child)
        object = &object->GetComponentTransform().GetChild(0).GetGameObject();
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object->GetComponentPtrAtIndex(i)))
            if (Ref<T> script = Oxbind::As<T>(Ref<System::Object>::FromObject(reinterpret_cast<System::Object*>(behaviour->GetInstance()))))
                return script;
    return nullptr;
}

// A scheme whose one button "Jump" is one key.
void KeyScheme(const char* scheme, KeyCode key)
{
    Ref<vxInputButtonMapping_KeyCode> mapping = MappingScript<vxInputButtonMapping_KeyCode>(scheme, true);
    mapping->keyCode = key;
    MappingScript<vxInputButtonMappingList>(scheme, true)->inputButtonMappings->Add(mapping);
    MappingScript<vxInputMappingScheme>(scheme)->inputButtonMappingLists->Add(MappingScript<vxInputButtonMappingList>(scheme, true));
}

const char kScheme[] = "[VX.dll]vx.vxInputMappingScheme";
const char kKeyButton[] = "[VX.dll]vx.vxInputButtonMapping_KeyCode";
const char kList[] = "[VX.dll]vx.vxInputButtonMappingList";

class MappingScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        JumpReadings().clear();
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override { return {{"VX.MappingTests.dll", &RegisterMappingProbeAssembly}}; }

    // Runs a frame; the probe's reading of it.
    std::string Frame()
    {
        RunFrames(1);
        return JumpReadings().empty() ? "none" : JumpReadings().back();
    }
    static void Key(const char* name, bool down) { GetInputManager().SetKeyState(StringToKey(name), down); }
};

// Keyboard's selector awakes before the manager, Pad's after it; Empty's platform list is empty and
// Switched has no selector.
class SchemeScene : public MappingScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Keyboard", "", true, {"[VX.MappingTests.dll]VXInputMappingTests.MappingProbe", kScheme, "[VX.dll]vx.vxInputMappingSchemeSelector_Always"}},
                {"Jump", "Keyboard", true, {kList, kKeyButton}},
                {"Manager", "", true, {"[VX.dll]vx.vxInputManager"}},
                {"Pad", "", true, {kScheme, "[VX.dll]vx.vxInputMappingSchemeSelector_ByRuntimePlatform"}},
                {"Jump", "Pad", true, {kList, "[VX.dll]vx.vxInputButtonMapping_Axis"}},
                {"Empty", "", true, {kScheme, "[VX.dll]vx.vxInputMappingSchemeSelector_ByRuntimePlatform"}},
                {"Jump", "Empty", true, {kList, kKeyButton}},
                {"Switched", "", true, {kScheme}},
                {"Jump", "Switched", true, {kList, kKeyButton}}};
    }
    DataFolderContent Content() const override
    {
        DataFolderContent scene = MappingScene::Content();
        return [scene](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            std::vector<Object*> managers;
            Object::FindObjectsOfType(ClassID_InputManager, &managers, false);
            InputAxis pad("PadVertical");
            pad.MakeJoystick(1);
            static_cast<InputManager*>(managers.at(0))->GetAxes().push_back(pad);
        };
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            KeyScheme("Keyboard", KeyCode::Space);
            KeyScheme("Empty", KeyCode::E);
            KeyScheme("Switched", KeyCode::K);
            Ref<vxInputButtonMapping_Axis> axis = MappingScript<vxInputButtonMapping_Axis>("Pad", true);
            axis->axisName = "PadVertical"_s;
            MappingScript<vxInputButtonMappingList>("Pad", true)->inputButtonMappings->Add(axis);
            MappingScript<vxInputMappingScheme>("Pad")->inputButtonMappingLists->Add(MappingScript<vxInputButtonMappingList>("Pad", true));
            MappingScript<vxInputMappingSchemeSelector_ByRuntimePlatform>("Pad")->runtimePlatforms->Add(QuarnEngine::RuntimePlatform::IPhonePlayer);
            Ref<vxInputManager> manager = MappingScript<vxInputManager>("Manager");
            for (const char* scheme : {"Keyboard", "Pad", "Empty", "Switched"})
                manager->inputMappingSchemes->Add(MappingScript<vxInputMappingScheme>(scheme));
        };
    }
};

TEST_F(SchemeScene, SelectedSchemesAnswerForTheirButtonsWhicheverAwokeFirst)
{
    EXPECT_EQ(Frame(), "up");
    EXPECT_FALSE(ManagerExistedAtProbeAwake());

    // Keyboard: its selector awoke before the manager.
    Key("space", true);
    EXPECT_EQ(Frame(), "held down");
    EXPECT_EQ(Frame(), "held");
    Key("space", false);
    EXPECT_EQ(Frame(), "up");

    // Pad, selected on this platform after the manager awoke: down only in the frame its axis goes
    // from 0 to positive; negative is not held in the positive direction.
    // Joystick 1's second axis; row 0 is every joystick's.
    auto pad = [](float value) { GetInputManager().SetJoystickPosition(1, 1, value); };
    pad(1.0F);
    EXPECT_EQ(Frame(), "held down");
    EXPECT_EQ(Frame(), "held");
    pad(-1.0F);
    EXPECT_EQ(Frame(), "up");
    pad(1.0F);
    EXPECT_EQ(Frame(), "held down");

    // Defined in both: held while either holds it.
    Key("space", true);
    EXPECT_EQ(Frame(), "held down");
    pad(0.0F);
    EXPECT_EQ(Frame(), "held");
    Key("space", false);
    EXPECT_EQ(Frame(), "up");

    // Empty's selector has no platforms: never active.
    Key("e", true);
    EXPECT_EQ(Frame(), "up");
    Key("e", false);
}

TEST_F(SchemeScene, SwitchingASchemeOnTwiceAddsItOnceAndASecondManagerGoes)
{
    EXPECT_EQ(Frame(), "up");
    Key("k", true);
    EXPECT_EQ(Frame(), "up");
    vxInputManager::ActivateScheme("Switched"_s, true);
    vxInputManager::ActivateScheme("Switched"_s, true);
    EXPECT_EQ(Frame(), "held");
    // One switch off ends it: the second switch on added nothing.
    vxInputManager::ActivateScheme("Switched"_s, false);
    EXPECT_EQ(Frame(), "up");
    // Names never switched on, or naming no scheme, change nothing.
    vxInputManager::ActivateScheme("Never"_s, false);
    vxInputManager::ActivateScheme("Unknown"_s, true);
    Key("k", false);
    Key("space", true);
    EXPECT_EQ(Frame(), "held down");
    Key("space", false);

    Ref<vxInputManager> first = vxInputManager::get_Instance();
    Oxbind::New<QuarnEngine::GameObject>("Second"_s)->AddComponent<vxInputManager>();
    EXPECT_EQ(SingletonWarningCount(LogMessages()), 1);
    EXPECT_EQ(Frame(), "up");
    EXPECT_EQ(FindGameObject("Second"), nullptr);
    EXPECT_TRUE(vxInputManager::get_Instance() == first);
}

// Two schemes named "Dup": the manager's Awake stops at the second with the dictionary's error.
class DuplicateSchemeScene : public MappingScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Probe", "", true, {"[VX.MappingTests.dll]VXInputMappingTests.MappingProbe"}},
                {"First", "", true, {kScheme, "[VX.dll]vx.vxInputMappingSchemeSelector_Always"}},
                {"Jump", "First", true, {kList, kKeyButton}},
                {"Dup", "", true, {kScheme}},
                {"Dup2", "", true, {kScheme}},
                {"Last", "", true, {kScheme, "[VX.dll]vx.vxInputMappingSchemeSelector_Always"}},
                {"Jump", "Last", true, {kList, kKeyButton}},
                {"Manager", "", true, {"[VX.dll]vx.vxInputManager"}}};
    }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            KeyScheme("First", KeyCode::F);
            KeyScheme("Last", KeyCode::L);
            Ref<vxInputManager> manager = MappingScript<vxInputManager>("Manager");
            for (const char* scheme : {"First", "Dup", "Dup2", "Last"})
                manager->inputMappingSchemes->Add(MappingScript<vxInputMappingScheme>(scheme));
            FindGameObject("Dup2")->SetName("Dup");
        };
    }
};

TEST_F(DuplicateSchemeScene, TheErrorLeavesEarlierSchemesHeldAndNothingActive)
{
    EXPECT_EQ(Frame(), "up");
    Key("f", true);
    Key("l", true);
    EXPECT_EQ(Frame(), "up");
    const std::vector<std::string> log = LogMessages();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& m) { return m.find("An element with the same key already exists in the dictionary.") != std::string::npos; }),
              1);
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(vxInputManager::get_Instance()));
    // First made it into the map, Last did not.
    vxInputManager::get_Instance()->AddToActiveScheme("Last"_s);
    EXPECT_EQ(Frame(), "up");
    vxInputManager::get_Instance()->AddToActiveScheme("First"_s);
    EXPECT_EQ(Frame(), "held");
}

// Asked before any manager exists: false rather than a null dereference.
class NoManagerScene : public MappingScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Probe", "", true, {"[VX.MappingTests.dll]VXInputMappingTests.MappingProbe"}}}; }
};

TEST_F(NoManagerScene, ButtonsReadUpWithoutAManager)
{
    vxInputManager::ActivateScheme("Keyboard"_s, true);
    EXPECT_EQ(Frame(), "up");
    EXPECT_FALSE(vxInputManager::GetButton("Jump"_s));
    const std::vector<std::string> log = LogMessages();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& m) { return m.find("Exception") != std::string::npos; }));
}
} // namespace
