// The component builder (new objects named after the class, under a parent in the identity local
// pose, found or built, copies that keep chosen component types, components stripped by type), the
// activation components and the layer group with the layer utilities.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/VX/Activation/Activation.h"
#include "Scripts/VX/Layer/LayerGroup.h"
#include "Scripts/VX/Layer/vxLayerUtility.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

using Oxbind::Ref;
using QuarnEngine::Component;
using QuarnEngine::GameObject;
using vx::vxComponentBuilderUtility;
using namespace Oxbind::Literals;

namespace
{
class BuilderScripts : public StartedFrameworkScene
{
};

// The class names of an object's components, in order.
std::string ComponentNames(Ref<GameObject> gameObject)
{
    std::string names;
    for (const Ref<Component>& component : *gameObject->GetComponents<Component>())
        names += (names.empty() ? "" : " ") + component->GetType()->get_Name()->ToUTF8();
    return names;
}

Ref<Oxbind::Array<System::Type>> Types(std::initializer_list<Ref<System::Type>> types)
{
    Ref<Oxbind::Array<System::Type>> array = Oxbind::Array<System::Type>::New(int32_t(types.size()));
    int32_t i = 0;
    for (const Ref<System::Type>& type : types)
        (*array)[i++] = type;
    return array;
}

TEST_F(BuilderScripts, ABuiltObjectIsNamedAfterTheClassAndTakesTheIdentityPoseUnderAParent)
{
    Ref<GameObject> parentObject = Oxbind::New<GameObject>("Parent"_s);
    Ref<QuarnEngine::Transform> parent = parentObject->get_transform();
    parent->set_localPosition(QuarnEngine::Vector3(3.0F, -2.0F, 5.0F));
    parent->set_localRotation(QuarnEngine::Quaternion::Euler(30.0F, 45.0F, 60.0F));
    parent->set_localScale(QuarnEngine::Vector3(2.0F, 0.5F, 4.0F));

    Ref<LayerGroup> child = vxComponentBuilderUtility::BuildComponent<LayerGroup>("Child"_s, parent);
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(child));
    Ref<QuarnEngine::Transform> transform = child->get_transform();
    EXPECT_EQ(transform->get_parent(), parent);
    EXPECT_EQ(child->get_gameObject()->get_name()->ToUTF8(), "Child");
    const QuarnEngine::Vector3 p = transform->get_localPosition();
    const QuarnEngine::Quaternion r = transform->get_localRotation();
    const QuarnEngine::Vector3 s = transform->get_localScale();
    EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));

    // Without a name: the class's own, no namespace; a destroyed parent builds at the root.
    Ref<Component> named = vxComponentBuilderUtility::BuildComponent(Oxbind::TypeOf<LayerGroup>());
    EXPECT_EQ(named->get_gameObject()->get_name()->ToUTF8(), "LayerGroup");
    EXPECT_EQ(ComponentNames(named->get_gameObject()), "Transform LayerGroup");
    QuarnEngine::Object::DestroyImmediate(parentObject);
    Ref<Component> orphan = vxComponentBuilderUtility::BuildComponent(Oxbind::TypeOf<ActivateOnAwake>(), parent);
    EXPECT_EQ(orphan->get_transform()->get_parent(), nullptr);
    EXPECT_EQ(orphan->get_gameObject()->get_name()->ToUTF8(), "ActivateOnAwake");

    // Asking for the transform gives the new object's own.
    Ref<Component> transformOnly = vxComponentBuilderUtility::BuildComponent(Oxbind::TypeOf<QuarnEngine::Transform>());
    EXPECT_EQ(ComponentNames(transformOnly->get_gameObject()), "Transform");
}

TEST_F(BuilderScripts, FindOrBuildAndGetOrAddMakeOneComponent)
{
    Ref<Component> first = vxComponentBuilderUtility::BuildComponentIfDoesntExist(Oxbind::TypeOf<LayerGroup>(), "Layers"_s);
    Ref<Component> again = vxComponentBuilderUtility::BuildComponentIfDoesntExist(Oxbind::TypeOf<LayerGroup>(), "Other"_s);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->get_gameObject()->get_name()->ToUTF8(), "Layers");

    Ref<GameObject> host = Oxbind::New<GameObject>("Host"_s);
    Ref<LayerGroup> added = vxComponentBuilderUtility::GetOrAddComponent<LayerGroup>(host);
    EXPECT_EQ(vxComponentBuilderUtility::GetOrAddComponent<LayerGroup>(host->get_transform()), added);
    EXPECT_EQ(ComponentNames(host), "Transform LayerGroup");
    EXPECT_EQ(vxComponentBuilderUtility::GetOrAddComponent<LayerGroup>(Ref<GameObject>()), nullptr);
    EXPECT_EQ(vxComponentBuilderUtility::GetOrAddComponent<LayerGroup>(Ref<Component>()), nullptr);
}

TEST_F(BuilderScripts, CopiesKeepListedAndDerivedTypesAndStrippingGoesAtOnceOrAtFrameEnd)
{
    Ref<GameObject> source = Oxbind::New<GameObject>("Source"_s);
    source->AddComponent<QuarnEngine::MeshFilter>();
    source->AddComponent<QuarnEngine::MeshRenderer>();
    source->AddComponent<LayerGroup>();
    Oxbind::New<GameObject>("Child"_s)->get_transform()->set_parent(source->get_transform());

    // MeshRenderer derives from the listed Renderer; the rest of the root goes before the call returns.
    Ref<GameObject> copy = vxComponentBuilderUtility::CopyComponents("Copy"_s, source, Types({Oxbind::TypeOf<QuarnEngine::Renderer>()}));
    EXPECT_EQ(copy->get_name()->ToUTF8(), "Copy");
    EXPECT_EQ(ComponentNames(copy), "Transform MeshRenderer");
    EXPECT_EQ(copy->get_transform()->get_childCount(), 1);
    EXPECT_EQ(ComponentNames(source), "Transform MeshFilter MeshRenderer LayerGroup");

    struct Case
    {
        std::vector<Oxbind::TypeInfo*> types;
        bool keep;
        bool immediate;
        const char* atOnce;
        const char* afterTheFrame;
    };
    const Case cases[] = {
        {{}, true, true, "Transform", "Transform"},
        {{QuarnEngine::MonoBehaviour::StaticClass()}, false, true, "Transform MeshFilter MeshRenderer", "Transform MeshFilter MeshRenderer"},
        {{QuarnEngine::Renderer::StaticClass(), QuarnEngine::Transform::StaticClass()}, false, false,
         "Transform MeshFilter MeshRenderer LayerGroup", "Transform MeshFilter LayerGroup"},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> target = Oxbind::Cast<GameObject>(QuarnEngine::Object::Instantiate(source));
        Ref<Oxbind::Array<System::Type>> types = Oxbind::Array<System::Type>::New(int32_t(c.types.size()));
        for (size_t i = 0; i < c.types.size(); ++i)
            (*types)[int32_t(i)] = Oxbind::TypeOf(c.types[i]);
        vxComponentBuilderUtility::DestroyComponents(target, types, c.keep, c.immediate);
        EXPECT_EQ(ComponentNames(target), c.atOnce) << c.afterTheFrame;
        RunFrames(1);
        EXPECT_EQ(ComponentNames(target), c.afterTheFrame);
    }
}

// Three groups of one object each; group 1 also switches a component.
class ActivationScripts : public BuilderScripts
{
protected:
    void TearDown() override
    {
        // Handles go before the run time does.
        m_Members.clear();
        m_Switched = {};
        BuilderScripts::TearDown();
    }
    Ref<ActivationSelector> MakeSelector(Ref<GameObject> host)
    {
        Ref<ActivationSelector> selector = host->AddComponent<ActivationSelector>();
        for (const char* name : {"G0", "G1", "G2"})
        {
            Ref<ActivationGroup> group = Oxbind::New<ActivationGroup>();
            Ref<GameObject> member = Oxbind::New<GameObject>(System::String::New(name));
            m_Members.push_back(Oxbind::Handle<GameObject>(member));
            group->gameObjects = Oxbind::Array<GameObject>::New({member});
            selector->activationGroups->Add(group);
        }
        m_Switched = Oxbind::Handle<LayerGroup>(Oxbind::New<GameObject>("Switched"_s)->AddComponent<LayerGroup>());
        (*selector->activationGroups)[1]->components = Oxbind::Array<QuarnEngine::MonoBehaviour>::New({m_Switched.Get()});
        return selector;
    }
    // "101": which members are active, then whether the switched component is enabled.
    std::string State()
    {
        std::string state;
        for (auto& member : m_Members)
            state += member.Get()->get_activeSelf() ? '1' : '0';
        return state + (m_Switched.Get()->get_enabled() ? "+" : "-");
    }
    std::vector<Oxbind::Handle<GameObject>> m_Members;
    Oxbind::Handle<LayerGroup> m_Switched;
};

TEST_F(ActivationScripts, TheSelectorKeepsExactlyTheClampedGroupOn)
{
    // Awoken once the groups are listed: group 0 alone.
    Ref<GameObject> host = Oxbind::New<GameObject>("Selector"_s);
    host->SetActive(false);
    Ref<ActivationSelector> selector = MakeSelector(host);
    host->SetActive(true);
    EXPECT_EQ(State(), "100-");

    struct Step
    {
        const char* what;
        int32_t write;
        int32_t selected;
        const char* state;
    };
    const Step steps[] = {{"past the top", 7, 2, "001-"}, {"below 0", -3, 0, "100-"}, {"the middle", 1, 1, "010+"}};
    for (const Step& step : steps)
    {
        selector->set_SelectedIndex(step.write);
        EXPECT_EQ(selector->get_SelectedIndex(), step.selected) << step.what;
        EXPECT_EQ(State(), step.state) << step.what;
    }
    // Writing the selected index again switches nothing back on.
    m_Members[1].Get()->SetActive(false);
    selector->set_SelectedIndex(1);
    EXPECT_EQ(State(), "000+");

    // A saved index comes back; a destroyed member is passed over.
    Ref<ActivationGroupSelection> selection = Oxbind::New<ActivationGroupSelection>(2);
    selection->selector = selector;
    selection->SaveCurrentIndex();
    selection->Select();
    EXPECT_EQ(State(), "001-");
    QuarnEngine::Object::DestroyImmediate(m_Members[0].Get());
    m_Members.erase(m_Members.begin());
    selection->RestoreSavedIndex();
    EXPECT_EQ(State(), "10+");

    // The animated index switches in LateUpdate, floored; past the int range it still counts as
    // past the last group (or before the first), and NaN floors to 0.
    selector->animateIndex = true;
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [animated, state] : std::vector<std::pair<float, const char*>>{
             {1.99F, "10+"}, {2.5F, "01-"}, {-0.5F, "00-"}, {1e10F, "01-"}, {1.0F, "10+"}, {inf, "01-"}, {-inf, "00-"},
             {1.0F, "10+"}, {-1e10F, "00-"}, {2.0F, "01-"}, {std::numeric_limits<float>::quiet_NaN(), "00-"}})
    {
        selector->animatedIndex = animated;
        RunFrames(1);
        EXPECT_EQ(State(), state) << animated;
    }
}

TEST_F(ActivationScripts, ActivationOnAwakeAndAfterADelay)
{
    Ref<GameObject> target = Oxbind::New<GameObject>("Target"_s);
    Ref<LayerGroup> component = Oxbind::New<GameObject>("Component"_s)->AddComponent<LayerGroup>();
    component->set_enabled(false);
    target->SetActive(false);

    Ref<GameObject> awakeHost = Oxbind::New<GameObject>("OnAwake"_s);
    awakeHost->SetActive(false);
    Ref<ActivateOnAwake> onAwake = awakeHost->AddComponent<ActivateOnAwake>();
    onAwake->components = Oxbind::Array<QuarnEngine::MonoBehaviour>::New({component, nullptr});
    onAwake->gameObjects = Oxbind::Array<GameObject>::New({target});
    awakeHost->SetActive(true);
    EXPECT_TRUE(target->get_activeSelf());
    EXPECT_TRUE(component->get_enabled());

    Ref<DelayedActivation> delayed = Oxbind::New<GameObject>("Delayed"_s)->AddComponent<DelayedActivation>();
    delayed->activationDelay = 0.5F;
    delayed->components = onAwake->components;
    delayed->gameObjects = onAwake->gameObjects;
    RunFrames(1); // Start
    EXPECT_FALSE(target->get_activeSelf());
    EXPECT_FALSE(component->get_enabled());
    RunFrames(20);
    EXPECT_FALSE(target->get_activeSelf());
    RunFrames(20);
    EXPECT_TRUE(target->get_activeSelf());
    EXPECT_TRUE(component->get_enabled());
}

TEST_F(BuilderScripts, ALayerGroupMovesOnlyItsObjectsAndPutsThemBack)
{
    Ref<GameObject> a = Oxbind::New<GameObject>("A"_s);
    Ref<GameObject> b = Oxbind::New<GameObject>("B"_s);
    Ref<GameObject> child = Oxbind::New<GameObject>("Child"_s);
    child->get_transform()->set_parent(a->get_transform());
    b->set_layer(4);
    Ref<GameObject> host = Oxbind::New<GameObject>("Group"_s);
    host->SetActive(false);
    Ref<LayerGroup> group = host->AddComponent<LayerGroup>();
    group->gameObjects = Oxbind::Array<GameObject>::New({a, nullptr, b});
    host->SetActive(true);

    EXPECT_EQ(group->get_Layer(), -1);
    group->set_LayerName("UI"_s);
    EXPECT_EQ(group->get_Layer(), 5);
    EXPECT_EQ(group->get_LayerName()->ToUTF8(), "UI");
    EXPECT_EQ((std::vector<int32_t>{a->get_layer(), b->get_layer(), child->get_layer()}), (std::vector<int32_t>{5, 5, 0}));
    group->ResetInitialLayers();
    EXPECT_EQ(group->get_Layer(), -1);
    EXPECT_EQ((std::vector<int32_t>{a->get_layer(), b->get_layer()}), (std::vector<int32_t>{0, 4}));
    // The same layer again after a reset applies again.
    group->set_Layer(5);
    EXPECT_EQ(a->get_layer(), 5);
}

TEST_F(BuilderScripts, LayerUtilitiesCountAnUnknownNameAsLayerZero)
{
    using vx::vxLayerUtility;
    struct Case
    {
        const char* name;
        int32_t layer;
        int32_t mask;
        int32_t allButIt;
    };
    const Case cases[] = {{"Water", 4, 16, ~16}, {"Default", 0, 1, ~1}, {"No such layer", 0, 1, ~1}};
    for (const Case& c : cases)
    {
        Ref<System::String> name = System::String::New(c.name);
        EXPECT_EQ(vxLayerUtility::NameToLayerSafe(name), c.layer) << c.name;
        EXPECT_EQ(vxLayerUtility::LayerNameToCullingMask(name), c.mask) << c.name;
        EXPECT_EQ(vxLayerUtility::RemoveLayerNameFromCullingMask(name, -1), c.allButIt) << c.name;
    }

    // The whole hierarchy, inactive objects included.
    Ref<GameObject> root = Oxbind::New<GameObject>("Root2"_s);
    Ref<GameObject> hidden = Oxbind::New<GameObject>("Hidden"_s);
    hidden->get_transform()->set_parent(root->get_transform());
    hidden->SetActive(false);
    Ref<GameObject> deep = Oxbind::New<GameObject>("Deep"_s);
    deep->get_transform()->set_parent(hidden->get_transform());
    vxLayerUtility::SetLayerRecursively("Water"_s, root->get_transform());
    EXPECT_EQ((std::vector<int32_t>{root->get_layer(), hidden->get_layer(), deep->get_layer()}), (std::vector<int32_t>{4, 4, 4}));
    vxLayerUtility::SetLayerRecursively("No such layer"_s, hidden->get_transform());
    EXPECT_EQ((std::vector<int32_t>{root->get_layer(), hidden->get_layer(), deep->get_layer()}), (std::vector<int32_t>{4, 0, 0}));
}
} // namespace
