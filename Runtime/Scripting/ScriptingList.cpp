#include "Runtime/Scripting/ScriptingList.h"

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// A class's field offsets, -1 for a field it lacks. Classes live for the process, so an entry never
// goes stale; a few entries cover the list classes one loop alternates between.
struct ListLayout
{
    ScriptingClass* klass = nullptr;
    int items = -1;
    int size = -1;
    int version = -1;
};
const int kCachedLayouts = 8;
thread_local ListLayout t_Layouts[kCachedLayouts];
thread_local int t_NextLayout = 0;

int OffsetOf(ScriptingClass* klass, const char* name)
{
    ScriptingField* field = scripting_class_get_field_from_name(klass, name);
    return field != nullptr ? scripting_field_get_offset(field) : -1;
}

const ListLayout& LayoutOf(ScriptingClass* klass)
{
    for (const ListLayout& layout : t_Layouts)
        if (layout.klass == klass)
            return layout;
    ListLayout& layout = t_Layouts[t_NextLayout];
    t_NextLayout = (t_NextLayout + 1) % kCachedLayouts;
    layout = ListLayout{klass, OffsetOf(klass, "_items"), OffsetOf(klass, "_size"), OffsetOf(klass, "_version")};
    return layout;
}
} // namespace

ScriptingListFields GetScriptingListFields(ScriptingObject* list)
{
    const ListLayout& layout = LayoutOf(scripting_object_get_class(list));
    if (layout.items < 0 || layout.size < 0 || layout.version < 0)
        Scripting::RaiseArgumentException("The results list is not a System.Collections.Generic.List");
    char* base = reinterpret_cast<char*>(list);
    return ScriptingListFields{reinterpret_cast<ScriptingArray**>(base + layout.items), reinterpret_cast<int32_t*>(base + layout.size),
                               reinterpret_cast<int32_t*>(base + layout.version)};
}
