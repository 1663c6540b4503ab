// The activation components: enable script components and activate game objects when they awake,
// after a delay, or as the one group out of several that an index selects. Placed in scenes; no code
// of the framework calls them. Un-prefixed, as the framework's older components.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

using Oxbind::Ref;

class ActivateOnAwake : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ActivateOnAwake, QuarnEngine::MonoBehaviour)
public:
    Ref<Oxbind::Array<QuarnEngine::MonoBehaviour>> components = Oxbind::Array<QuarnEngine::MonoBehaviour>::New(0);
    Ref<Oxbind::Array<QuarnEngine::GameObject>> gameObjects = Oxbind::Array<QuarnEngine::GameObject>::New(0);

    void Activate();
    void Activate(bool activate);

private:
    void Awake();
};

// Off when it starts, on once `activationDelay` seconds later.
class DelayedActivation : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(DelayedActivation, QuarnEngine::MonoBehaviour)
public:
    float activationDelay = 0.0F;
    Ref<Oxbind::Array<QuarnEngine::MonoBehaviour>> components = Oxbind::Array<QuarnEngine::MonoBehaviour>::New(0);
    Ref<Oxbind::Array<QuarnEngine::GameObject>> gameObjects = Oxbind::Array<QuarnEngine::GameObject>::New(0);

    void Activate();
    void Activate(bool activate);

private:
    void Start();
};

class ActivationGroup : public System::Object
{
    OXBIND_CLASS(ActivationGroup, System::Object)
public:
    Ref<Oxbind::Array<QuarnEngine::GameObject>> gameObjects = Oxbind::Array<QuarnEngine::GameObject>::New(0);
    Ref<Oxbind::Array<QuarnEngine::MonoBehaviour>> components = Oxbind::Array<QuarnEngine::MonoBehaviour>::New(0);

    void Activate(bool activate);
};

// Exactly the selected group is on once it has awoken; also runs in edit mode so edits show at once.
class ActivationSelector : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ActivationSelector, QuarnEngine::MonoBehaviour)
    int32_t selectedIndex = 0;

public:
    bool animateIndex = false;
    float animatedIndex = 0.0F;
    Ref<System::Collections::Generic::List<ActivationGroup>> activationGroups =
        Oxbind::New<System::Collections::Generic::List<ActivationGroup>>();

    int32_t get_SelectedIndex() { return selectedIndex; }
    void set_SelectedIndex(int32_t value);
    int32_t ClampIndex(int32_t index);
    void UpdateActivation();

private:
    void Awake();
    void LateUpdate();
};

class ActivationGroupSelection : public System::Object
{
    OXBIND_CLASS(ActivationGroupSelection, System::Object)
public:
    Ref<ActivationSelector> selector;
    int32_t indexToSelect = 0;

    ActivationGroupSelection() = default;
    explicit ActivationGroupSelection(int32_t index) : indexToSelect(index) {}

    void Select();
    void SaveCurrentIndex();
    void RestoreSavedIndex();

private:
    int32_t savedIndex = 0;
};

class SelectActivationGroupOnAwake : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SelectActivationGroupOnAwake, QuarnEngine::MonoBehaviour)
public:
    Ref<ActivationGroupSelection> selection = Oxbind::New<ActivationGroupSelection>(0);

private:
    void Awake();
};

// A marker for the scene editor; nothing at run time.
class Edition_ForceActiveInEditMode : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Edition_ForceActiveInEditMode, QuarnEngine::MonoBehaviour)
};
