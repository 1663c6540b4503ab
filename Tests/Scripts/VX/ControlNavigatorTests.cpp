// The control navigator in a running player, built under an inactive root so that every Awake sees
// its fields: selection passed down to children and back to the last one, transitions looked up in
// the ancestors, refused targets, the child override, the selection-driven activation components,
// deselection by a button and a navigator gone while its buttons stay.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Input/vxControlNavigatorComponents.h"
#include "Tests/Scripts/VX/FrameworkScene.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::string>& SelectionNotes()
{
    static std::vector<std::string> notes;
    return notes;
}
} // namespace

namespace VXControlNavigatorTests
{
using Oxbind::Ref;
using Control = vx::vxControlNavigator_Control;

class SelectionRecorder : public System::Object
{
    OXBIND_CLASS(SelectionRecorder, System::Object)
public:
    Ref<System::String> name;

    void Listen(Ref<Control> control)
    {
        name = control->get_name();
        control->onSelect = System::Delegate::Combine(control->onSelect, Oxbind::NewDelegate<Control::OnSelectDelegate>(this, &SelectionRecorder::OnSelect));
        control->onTransitionTo =
            System::Delegate::Combine(control->onTransitionTo, Oxbind::NewDelegate<Control::OnTransitionToDelegate>(this, &SelectionRecorder::OnTransitionTo));
    }
    void OnSelect(bool selected) { SelectionNotes().push_back(name->ToUTF8() + (selected ? " on" : " off")); }
    void OnTransitionTo(Ref<System::String> transition) { SelectionNotes().push_back(name->ToUTF8() + " by " + transition->ToUTF8()); }
};
} // namespace VXControlNavigatorTests

OXBIND_DEFINE_CLASS(VXControlNavigatorTests, SelectionRecorder)
void VXControlNavigatorTests::SelectionRecorder::Bind(Oxbind::ClassBuilder<SelectionRecorder>& c)
{
    c.Field("name", &SelectionRecorder::name);
    c.Method("OnSelect", &SelectionRecorder::OnSelect);
    c.Method("OnTransitionTo", &SelectionRecorder::OnTransitionTo);
}

namespace
{
using ::testing::ElementsAre;
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::GameObject;
using vx::vxButton;
using vx::vxControlNavigator;
using Control = vx::vxControlNavigator_Control;
using VXControlNavigatorTests::SelectionRecorder;
using namespace Oxbind::Literals;

class NavigatorScene : public StartedFrameworkScene
{
protected:
    void SetUp() override
    {
        SelectionNotes().clear();
        StartedFrameworkScene::SetUp();
    }

    // Objects under this stay asleep until it is switched on.
    static Ref<GameObject> InactiveRoot()
    {
        Ref<GameObject> root = New<GameObject>("Menu"_s);
        root->SetActive(false);
        return root;
    }
    template <class T>
    static Ref<T> Add(Ref<GameObject> root, const char* name)
    {
        Ref<GameObject> object = New<GameObject>(System::String::New(name));
        object->get_transform()->set_parent(root->get_transform());
        return object->AddComponent<T>();
    }
    static Ref<Control> AddControl(Ref<GameObject> root, const char* name)
    {
        Ref<Control> control = Add<Control>(root, name);
        New<SelectionRecorder>()->Listen(control);
        return control;
    }
    // Pressed and released again, as a controller would.
    static std::vector<std::string> Push(Ref<vxButton> button)
    {
        SelectionNotes().clear();
        button->Press();
        button->Release();
        return SelectionNotes();
    }
    static std::string Selected(Ref<vxControlNavigator> navigator)
    {
        Ref<Control> selected = navigator->get_SelectedControl();
        return QuarnEngine::Object::op_Implicit(selected) ? selected->get_name()->ToUTF8() : "none";
    }
};

template <class T>
Ref<System::Collections::Generic::List<T>> ListOf(std::initializer_list<Ref<T>> items)
{
    auto list = New<System::Collections::Generic::List<T>>();
    for (const Ref<T>& item : items)
        list->Add(item);
    return list;
}

// P holds A and B (start child B); A → B and B → A sideways, B's right goes to the disabled D; P's
// right and down go to C, C's up and "back" to P, and P opens on A when reached by "back".
TEST_F(NavigatorScene, NewNavigatorsAndControlsTakeTheirDefaults)
{
    Ref<GameObject> root = New<GameObject>("Defaults"_s);
    Ref<vxControlNavigator> navigator = Add<vxControlNavigator>(root, "Navigator");
    EXPECT_TRUE(navigator->left == nullptr && navigator->right == nullptr && navigator->up == nullptr && navigator->down == nullptr);
    ASSERT_FALSE(navigator->additionalInputs == nullptr);
    EXPECT_EQ(navigator->additionalInputs->get_Count(), 0);
    EXPECT_TRUE(navigator->firstControlToSelect == nullptr);
    EXPECT_FALSE(navigator->selectControlAtStart);
    EXPECT_TRUE(navigator->get_SelectedControl() == nullptr);

    Ref<Control> control = Add<Control>(root, "Control");
    EXPECT_TRUE(control->left == nullptr && control->right == nullptr && control->up == nullptr && control->down == nullptr);
    ASSERT_FALSE(control->additionalTransitions == nullptr);
    EXPECT_EQ(control->additionalTransitions->get_Count(), 0);
    ASSERT_FALSE(control->children == nullptr);
    EXPECT_EQ(control->children->get_Count(), 0);
    EXPECT_EQ(control->startChildIndex, 0);
    EXPECT_FALSE(control->get_Selected());
}

TEST_F(NavigatorScene, SelectionMovesThroughTheTreeAndReturnsToTheLastChild)
{
    Ref<GameObject> root = InactiveRoot();
    Ref<vxControlNavigator> navigator = Add<vxControlNavigator>(root, "Navigator");
    Ref<Control> p = AddControl(root, "P"), a = AddControl(root, "A"), b = AddControl(root, "B"), c = AddControl(root, "C"),
                 d = AddControl(root, "D");
    d->set_enabled(false);
    p->children = ListOf<Control>({a, b});
    p->startChildIndex = 1;
    p->right = c;
    p->down = c;
    a->right = b;
    b->left = a;
    b->right = d;
    c->up = p;
    c->additionalTransitions->Add(New<Control::Transition>("back"_s, p));
    auto override = Add<vx::vxControlNavigator_ChildControlSelectionOverride>(root, "Override");
    override->control = p;
    auto entry = New<vx::vxControlNavigator_ChildControlSelectionOverride::ChildControlSelectionOverride>();
    entry->transitionName = "back"_s;
    override->childControlSelectionOverrides->Add(entry);

    Ref<GameObject> buttons = New<GameObject>("Buttons"_s);
    Ref<vxButton> left = buttons->AddComponent<vxButton>(), right = buttons->AddComponent<vxButton>(), up = buttons->AddComponent<vxButton>(),
                  down = buttons->AddComponent<vxButton>(), back = buttons->AddComponent<vxButton>();
    navigator->left = left;
    navigator->right = right;
    navigator->up = up;
    navigator->down = down;
    navigator->additionalInputs->Add(New<vxControlNavigator::TransitionInput>("back"_s, back));
    // An input without a button stays in the list and never fires.
    navigator->additionalInputs->Add(New<vxControlNavigator::TransitionInput>("nowhere"_s, nullptr));
    navigator->firstControlToSelect = p;
    root->SetActive(true);
    RunFrames(1);
    ASSERT_EQ(Selected(navigator), "none");

    const struct
    {
        const char* input;
        Ref<vxButton> button;
        std::vector<std::string> notes;
        const char* selected;
    } steps[] = {
        // Nothing selected: any input selects the first control, which hands over to its start
        // child before raising its own selection.
        {"up from nothing", up, {"P off", "B on", "P on"}, "B"},
        {"left", left, {"B off", "A on", "A by left"}, "A"},
        // A has no "down": its parent's.
        {"down", down, {"A off", "C on", "C by down"}, "C"},
        // Re-entering P returns to the last child.
        {"up", up, {"C off", "P off", "A on", "P on", "P by up"}, "A"},
        {"right", right, {"A off", "B on", "B by right"}, "B"},
        // B's right is disabled: refused, and the search goes on to P's right.
        {"right to the disabled", right, {"B off", "C on", "C by right"}, "C"},
        // Reached by "back", P opens on A instead of its last child B.
        {"back", back, {"C off", "P off", "B on", "P on", "P by back", "B off", "A on"}, "A"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.input);
        EXPECT_THAT(Push(step.button), ::testing::ElementsAreArray(step.notes));
        EXPECT_EQ(Selected(navigator), step.selected);
    }
    EXPECT_TRUE(a->get_Selected());
    EXPECT_TRUE(p->get_SelectedChildControl() == a);
    EXPECT_TRUE(p->get_ParentControl() == nullptr);
    EXPECT_TRUE(a->get_ParentControl() == p);

    // Refused directly as well: nothing changes.
    SelectionNotes().clear();
    EXPECT_FALSE(navigator->Select(d));
    EXPECT_EQ(Selected(navigator), "A");
    EXPECT_THAT(SelectionNotes(), ElementsAre());

    // Gone (deselecting as it is disabled), the navigator hears its buttons no more: a press would
    // otherwise select its first control again.
    SelectionNotes().clear();
    QuarnEngine::Object::Destroy(navigator->get_gameObject());
    RunFrames(1);
    EXPECT_THAT(SelectionNotes(), ElementsAre("A off"));
    EXPECT_THAT(Push(right), ElementsAre());
    EXPECT_FALSE(p->get_Selected() || a->get_Selected() || b->get_Selected());
}

// A is selected directly: its parent P never selected itself and has no navigator to ask.
TEST_F(NavigatorScene, AnAncestorWithoutANavigatorMovesNothing)
{
    Ref<GameObject> root = InactiveRoot();
    Ref<vxControlNavigator> navigator = Add<vxControlNavigator>(root, "Navigator");
    Ref<Control> p = AddControl(root, "P"), a = AddControl(root, "A"), c = AddControl(root, "C");
    p->children = ListOf<Control>({a});
    p->down = c;
    Ref<vxButton> down = New<GameObject>("Down"_s)->AddComponent<vxButton>();
    navigator->down = down;
    navigator->firstControlToSelect = a;
    navigator->selectControlAtStart = true;
    root->SetActive(true);
    RunFrames(1);
    ASSERT_EQ(Selected(navigator), "A");
    EXPECT_THAT(Push(down), ElementsAre());
    EXPECT_EQ(Selected(navigator), "A");
}

// P lists A and A lists P: the second link is refused with an error, and selecting P goes down to A
// and stops there instead of handing the selection round for ever.
TEST_F(NavigatorScene, ChildrenListsThatLoopBackEndAtTheFirstRepeat)
{
    LogCapture capture;
    Ref<GameObject> root = InactiveRoot();
    Ref<vxControlNavigator> navigator = Add<vxControlNavigator>(root, "Navigator");
    Ref<Control> p = AddControl(root, "P"), a = AddControl(root, "A");
    p->children = ListOf<Control>({a});
    a->children = ListOf<Control>({p});
    navigator->firstControlToSelect = p;
    navigator->selectControlAtStart = true;
    root->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(Selected(navigator), "A");
    EXPECT_TRUE(a->get_Selected());
    EXPECT_FALSE(p->get_Selected());
    const bool pFirst = a->get_ParentControl() == p;
    EXPECT_TRUE(pFirst != (p->get_ParentControl() == a)) << "exactly one of the two links is kept";
    EXPECT_THAT(capture.Messages(), ::testing::Contains(::testing::HasSubstr("lists one of its parents as a child: ")));
}

// X and Y side by side; one activation object follows X, the other is on while X or nothing is
// selected; a button deselects.
TEST_F(NavigatorScene, ActivationFollowsTheSelectionAndAButtonDeselects)
{
    Ref<GameObject> root = InactiveRoot();
    Ref<vxControlNavigator> navigator = Add<vxControlNavigator>(root, "Navigator");
    Ref<Control> x = AddControl(root, "X"), y = AddControl(root, "Y");
    x->right = y;
    y->left = x;
    Ref<GameObject> followsX = New<GameObject>("FollowsX"_s), xOrNothing = New<GameObject>("XOrNothing"_s);
    auto selection = Add<vx::vxControlNavigator_ControlSelection_Activation>(root, "Selection");
    selection->control = x;
    selection->gameObjects->Add(followsX);
    auto selectedOrNone = Add<vx::vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation>(root, "SelectedOrNone");
    selectedOrNone->control = x;
    selectedOrNone->otherControls->Add(y);
    selectedOrNone->gameObjects->Add(xOrNothing);
    Ref<GameObject> buttons = New<GameObject>("Buttons"_s);
    Ref<vxButton> left = buttons->AddComponent<vxButton>(), right = buttons->AddComponent<vxButton>(), unselect = buttons->AddComponent<vxButton>();
    navigator->left = left;
    navigator->right = right;
    navigator->firstControlToSelect = x;
    navigator->selectControlAtStart = true;
    auto unselectOnPress = Add<vx::vxControlNavigator_UnselectOnPress>(root, "Unselect");
    unselectOnPress->unselectButton = unselect;
    unselectOnPress->controlNavigator = navigator;

    auto state = [&] {
        return Selected(navigator) + (followsX->get_activeSelf() ? " follows" : "") + (xOrNothing->get_activeSelf() ? " x-or-nothing" : "");
    };
    root->SetActive(true);
    // Awake, nothing selected yet.
    EXPECT_EQ(state(), "none x-or-nothing");
    RunFrames(1);
    EXPECT_EQ(state(), "X follows x-or-nothing");
    Push(right);
    EXPECT_EQ(state(), "Y");
    Push(unselect);
    EXPECT_EQ(state(), "none x-or-nothing");
    // The next input selects the first control again, whatever its name.
    Push(right);
    EXPECT_EQ(state(), "X follows x-or-nothing");

    // Disabling the navigator deselects.
    navigator->set_enabled(false);
    EXPECT_EQ(state(), "none x-or-nothing");
}
} // namespace
