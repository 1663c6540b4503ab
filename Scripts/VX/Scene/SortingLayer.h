// SortingLayer sets its renderer's sorting layer and order when it awakes, in play and edit mode,
// unless the game is paused. Un-prefixed, as the framework's older components.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

class SortingLayer : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SortingLayer, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<System::String> sortingLayerName = System::String::New("Default");
    int32_t orderInLayer = 0;

    void UpdateSortingLayer();

private:
    void Awake();
};
