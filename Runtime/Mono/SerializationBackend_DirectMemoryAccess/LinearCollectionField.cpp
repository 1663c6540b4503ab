/*
 * Reads and writes a T[] or List<T> field in place, so that a serialization pass can treat both
 * alike. The constructor finds out where the array reference lives: in the owner itself for an
 * array field, inside the list object for a list. GetArray and SetArray both go through that
 * place, so a changed array reaches the script object only through SetArray.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// The list's element count is the 32-bit integer right after its backing-array reference.
int32_t* ListCount(const GeneralMonoObject& list, ScriptingField* arrayField)
{
    return reinterpret_cast<int32_t*>(static_cast<char*>(FieldStorage(list, scripting_field_get_offset(arrayField))) +
                                      sizeof(ScriptingArray*));
}
} // namespace

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& owner, ScriptingField* field, ScriptingClass* fieldClass)
{
    ScriptingType* type = scripting_field_get_type(field);
    if (scripting_type_get_type(type) == kScriptingTypeSzArray)
    {
        m_IsArray = true;
        m_ArrayField = field;
        m_ArrayOwner = owner;
    }
    else
    {
        m_ArrayField = Scripting::BackingArrayFieldForListOfT(fieldClass);
        // A null list field gets a new list here, but the owner does not see it until SetArray
        // stores it.
        m_ArrayOwner = GetOrCreateObjectStoredInField(field, scripting_field_get_offset(field), owner, false);
        m_ListField = field;
        m_ListOwner = owner;
    }
    if (m_ArrayField != nullptr)
        m_ElementClass = scripting_type_get_class_or_element_class(scripting_field_get_type(m_ArrayField));
}

ArrayInfo LinearCollectionField::GetArray() const
{
    ArrayInfo info;
    // The queue builder passes an owner without an instance just to learn the element class; the
    // count then stays -1.
    if (m_ArrayField == nullptr || m_ArrayOwner.instance == nullptr)
        return info;
    ScriptingArray* array = *static_cast<ScriptingArray**>(FieldStorage(m_ArrayOwner, scripting_field_get_offset(m_ArrayField)));
    if (array == nullptr)
        return info;
    info.array = array;
    // A list's backing array can be longer than the list, so its length is not the element count.
    info.count = m_IsArray ? int(scripting_array_length(array)) : *ListCount(m_ArrayOwner, m_ArrayField);
    return info;
}

void LinearCollectionField::SetArray(const ArrayInfo& info)
{
    if (m_ArrayField == nullptr || m_ArrayOwner.instance == nullptr)
        return;
    *static_cast<ScriptingArray**>(FieldStorage(m_ArrayOwner, scripting_field_get_offset(m_ArrayField))) = info.array;
    if (m_IsArray)
        return;
    *ListCount(m_ArrayOwner, m_ArrayField) = info.count;
    *static_cast<void**>(FieldStorage(m_ListOwner, scripting_field_get_offset(m_ListField))) = m_ArrayOwner.instance;
}
