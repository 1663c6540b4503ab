/*
 * Finds components for scripts by testing each component slot of a game object against one
 * prepared search. The search is set up once per request, either by native class id or by script
 * class, and then reused for every object on the walk. Walks cover the object alone, its subtree
 * or its chain of parents, and collect native component pointers. Script wrappers are made only
 * afterwards, when the matches go into a new array or into the caller's list.
 */
#include "Runtime/Scripting/ScriptingGetComponent.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
const size_t kInitialResultCapacity = 10;

// The class id has a meaning only for kSearchByClassID and is 0 otherwise. The script class is
// kept for both kinds, but Matches reads it only for kSearchByScriptClass.
struct Search
{
    int kind;
    int classID;
    ScriptingClass* klass;
};

Search SearchFor(ScriptingClass* klass)
{
    Search search = {kSearchByScriptClass, 0, klass};
    void* data = nullptr;
    DetermineSearchMethod(klass, &search.kind, &data);
    // For this kind the data pointer carries a number, not an address, so it is turned back
    // through intptr_t and must not be dereferenced. For the other kind it is the class already
    // stored above.
    if (search.kind == kSearchByClassID)
        search.classID = int(reinterpret_cast<intptr_t>(data));
    return search;
}

bool Matches(const Search& search, Quarn::GameObject& gameObject, int index)
{
    // The class id is read from the slot without touching the component, so most mismatches are
    // settled before the component pointer is needed.
    const int entryClassID = gameObject.GetComponentClassIDAtIndex(index);
    if (search.kind == kSearchByClassID)
    {
        if (entryClassID == search.classID)
            return true;
        // Cameras and animations match only themselves.
        if (search.classID == ClassID_Camera || search.classID == ClassID_Animation)
            return false;
        return Object::IsDerivedFromClassID(entryClassID, search.classID);
    }
    // Script classes exist only on script components, so entries of other native classes cannot
    // match.
    if (entryClassID != ClassID_MonoBehaviour)
        return false;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
    // A script component can lack a class, and its slot can be empty; either one simply does not
    // match.
    ScriptingClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    return klass != nullptr && scripting_class_is_subclass_of(klass, search.klass);
}

// Appends to the result and never clears it, which lets the walks call it once per game object and
// gather everything in one list.
void Collect(const Search& search, Quarn::GameObject& gameObject, bool includeInactive, dynamic_array<Quarn::Component*>& result)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Matches(search, gameObject, i))
            continue;
        // Room is reserved at the first match, so a search without matches allocates nothing here.
        // A list that already has capacity keeps it.
        if (result.capacity() == 0)
            result.reserve(kInitialResultCapacity);
        result.push_back(gameObject.GetComponentPtrAtIndex(i));
    }
}

// The game object, then each child's whole subtree in child order.
void CollectSubtree(const Search& search, Quarn::GameObject& gameObject, bool includeInactive,
                    dynamic_array<Quarn::Component*>& result)
{
    // An inactive object contributes no components of its own, but the walk still descends and
    // tests each child separately. For A with children B and D, and C below B, the order is A, B,
    // C, D.
    Collect(search, gameObject, includeInactive, result);
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Quarn::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectSubtree(search, *child, includeInactive, result);
}

ScriptingClass* ClassOfType(ScriptingObject* systemType)
{
    return systemType != nullptr ? scripting_class_from_systemtypeinstance(systemType) : nullptr;
}
} // namespace

void DetermineSearchMethod(ScriptingClass* klass, int* kind, void** data)
{
    // Only -1 means that the class has no native id; 0 would be accepted as a valid one.
    const int classID = GetScriptingManager().ClassIDForScriptingClass(klass);
    if (classID != -1)
    {
        *kind = kSearchByClassID;
        *data = reinterpret_cast<void*>(intptr_t(classID));
    }
    else
    {
        *kind = kSearchByScriptClass;
        *data = klass;
    }
}

// The first match in component order wins, so with several matching components the slot order
// decides.
ScriptingObject* ScriptingGetComponentOfType(Quarn::GameObject& gameObject, ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    const Search search = SearchFor(klass);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Matches(search, gameObject, i))
            return Scripting::ScriptingWrapperFor(gameObject.GetComponentPtrAtIndex(i));
    return nullptr;
}

ScriptingObject* ScriptingGetComponentOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool)
{
    // Only a null type raises. A type that yields no class passes on to the other overload, which
    // answers null.
    if (systemType == nullptr)
        Scripting::RaiseArgumentException("Type cannot be null.");
    return ScriptingGetComponentOfType(gameObject, ClassOfType(systemType));
}

ScriptingClass* ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool isGenericTypeArray,
                                             bool recursive, bool includeInactive, bool reverse,
                                             dynamic_array<Quarn::Component*>& result)
{
    ScriptingClass* klass = ClassOfType(systemType);
    // The element class depends on the kind of call, not on the matches: a generic call for a type
    // gives an array of that type, the others give an array of Component.
    ScriptingClass* elementClass =
        isGenericTypeArray ? klass : GetScriptingManager().ClassIDToScriptingClass(ClassID_Component);
    if (klass == nullptr)
        return elementClass;
    const Search search = SearchFor(klass);
    // The reverse flag counts only together with recursive; without recursive just this one game
    // object is searched.
    if (!recursive)
        Collect(search, gameObject, includeInactive, result);
    else if (!reverse)
        CollectSubtree(search, gameObject, includeInactive, result);
    else
    {
        // Climbs from the object itself to the root, so the nearest matches come first: starting
        // at C below B below A gives C, B, A. A missing transform, parent or parent game object
        // ends the climb.
        for (Quarn::GameObject* at = &gameObject; at != nullptr;)
        {
            Collect(search, *at, includeInactive, result);
            Transform* transform = at->QueryComponentTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            at = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
    }
    return elementClass;
}

ScriptingArray* ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool isGenericTypeArray,
                                             bool recursive, bool includeInactive, bool reverse)
{
    dynamic_array<Quarn::Component*> result(kMemTempAlloc);
    ScriptingClass* elementClass =
        ScriptingGetComponentsOfType(gameObject, systemType, isGenericTypeArray, recursive, includeInactive, reverse, result);
    ScriptingArray* array = scripting_array_new(elementClass, sizeof(ScriptingObject*), result.size());
    const int length = int(scripting_array_length(array));
    // The loop runs over the array's real length and fills with null past the matches, so neither
    // the array nor the result is read or written beyond its end.
    for (int i = 0; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(
            array, i, size_t(i) < result.size() ? Scripting::ScriptingWrapperFor(result[size_t(i)]) : nullptr);
    return array;
}

void ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* searchType, ScriptingObject* listElementType,
                                  bool recursive, bool includeInactive, bool reverse, ScriptingObject* resultList)
{
    if (resultList == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    dynamic_array<Quarn::Component*> result(kMemTempAlloc);
    // The returned element class is dropped here, because a list's array takes its type from
    // listElementType.
    ScriptingGetComponentsOfType(gameObject, searchType, true, recursive, includeInactive, reverse, result);

    // The fields are pointers into the list object itself, so the writes below change the caller's
    // list directly.
    const ScriptingListFields list = GetScriptingListFields(resultList);
    ScriptingArray** items = list.items;
    const size_t count = result.size();
    // The list's own array is reused when it is long enough. With 8 slots and 3 matches it stays;
    // with 12 matches a new array of exactly 12 replaces it.
    if (*items == nullptr || scripting_array_length(*items) < count)
        *items = scripting_array_new(ClassOfType(listElementType), sizeof(ScriptingObject*), count);
    const int length = int(scripting_array_length(*items));
    // The whole array is written, not just the matches: with 8 slots and 3 matches, slots 3 to 7
    // become null. Otherwise old entries would stay referenced there and keep their objects alive.
    for (int i = 0; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(
            *items, i, size_t(i) < count ? Scripting::ScriptingWrapperFor(result[size_t(i)]) : nullptr);
    *list.size = int32_t(count);
    // A changed version makes enumerators already running over the list notice that its content
    // was replaced.
    ++*list.version;
}
