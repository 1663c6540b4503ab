// TagFilter tests an object's tag against a list, accepting a match or, with `exclude`, anything
// but a match; TagFilterGroup applies the filter its index selects. Un-prefixed, as the framework's
// older components.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

class TagFilter : public System::Object
{
    OXBIND_CLASS(TagFilter, System::Object)
public:
    // Scene data supplies it; the constructor makes none.
    Oxbind::Ref<System::Collections::Generic::List<System::String>> tags;
    bool exclude = false;

    bool ContainsTag(Oxbind::Ref<QuarnEngine::GameObject> taggedGameObject);
};

class TagFilterGroup : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(TagFilterGroup, QuarnEngine::MonoBehaviour)
public:
    int32_t get_SelectedFilterIndex() { return selectedFilterIndex; }
    // Not range-checked: ContainsTag needs it to index tagFilters.
    void set_SelectedFilterIndex(int32_t value) { selectedFilterIndex = value; }
    bool ContainsTag(Oxbind::Ref<QuarnEngine::GameObject> taggedGameObject);

private:
    Oxbind::Ref<System::Collections::Generic::List<TagFilter>> tagFilters =
        Oxbind::New<System::Collections::Generic::List<TagFilter>>();
    int32_t selectedFilterIndex = 0;
};
