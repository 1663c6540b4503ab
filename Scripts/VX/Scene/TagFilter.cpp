/*
 * Decides whether a game object passes a tag filter. A group holds several filters and hands the
 * question to the selected one.
 */
#include "Scripts/VX/Scene/TagFilter.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using namespace Oxbind::Literals;
using Oxbind::Ref;

bool TagFilter::ContainsTag(Ref<QuarnEngine::GameObject> taggedGameObject)
{
    // The first match ends the loop. With tags A and B and exclude set, an object tagged B gives
    // false and one tagged C gives true.
    for (const Ref<System::String>& tag : *tags)
        if (taggedGameObject->CompareTag(tag))
            return !exclude;
    // Reached without a match, so an empty list accepts every object when exclude is set and none
    // otherwise.
    return exclude;
}

bool TagFilterGroup::ContainsTag(Ref<QuarnEngine::GameObject> taggedGameObject)
{
    // The index must lie inside the list: with two filters, 0 and 1 are valid.
    return (*tagFilters)[selectedFilterIndex]->ContainsTag(taggedGameObject);
}

OXBIND_DEFINE_CLASS(, TagFilter)
void TagFilter::Bind(Oxbind::ClassBuilder<TagFilter>& c)
{
    c.Serializable();
    c.Field("tags", &TagFilter::tags);
    c.Field("exclude", &TagFilter::exclude);
    c.Method("ContainsTag", &TagFilter::ContainsTag);
}

OXBIND_DEFINE_CLASS(, TagFilterGroup)
void TagFilterGroup::Bind(Oxbind::ClassBuilder<TagFilterGroup>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Layer/TagFilterGroup"_s);
    c.Field("tagFilters", &TagFilterGroup::tagFilters, Oxbind::Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("selectedFilterIndex", &TagFilterGroup::selectedFilterIndex, Oxbind::Access::Private)
        .Attribute<QuarnEngine::SerializeField>();
    c.Property("SelectedFilterIndex", &TagFilterGroup::get_SelectedFilterIndex, &TagFilterGroup::set_SelectedFilterIndex);
    c.Method("ContainsTag", &TagFilterGroup::ContainsTag);
}
