// LayerGroup moves a set of game objects to one layer and back to the layers they had when it awoke.
// Un-prefixed, as the framework's older components.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

class LayerGroup : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LayerGroup, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<Oxbind::Array<QuarnEngine::GameObject>> gameObjects = Oxbind::Array<QuarnEngine::GameObject>::New(0);

    int32_t get_Layer() { return layer; }
    // Only the listed objects change, not their children.
    void set_Layer(int32_t value);
    Oxbind::Ref<System::String> get_LayerName();
    void set_LayerName(Oxbind::Ref<System::String> value);
    // Back to the layers of Awake; no layer applied afterwards.
    void ResetInitialLayers();

private:
    Oxbind::Ref<System::Collections::Generic::List<int32_t>> initialLayers = Oxbind::New<System::Collections::Generic::List<int32_t>>();
    int32_t layer = -1;

    void Awake();
};
