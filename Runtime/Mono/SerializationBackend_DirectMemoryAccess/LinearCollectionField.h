// A T[] or List<T> field seen as one array and a count; a list is serialized through its backing
// array and its element count.
#pragma once

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

struct ArrayInfo
{
    ScriptingArray* array = nullptr;
    // -1: no array (the field holds null, or there is no containing object).
    int count = -1;
};

class LinearCollectionField
{
public:
    // `fieldClass` is the class of the field's declared type.
    LinearCollectionField(const GeneralMonoObject& owner, ScriptingField* field, ScriptingClass* fieldClass);

    ArrayInfo GetArray() const;
    void SetArray(const ArrayInfo& info);
    ScriptingClass* GetElementClass() const { return m_ElementClass; }

private:
    ScriptingField* m_ArrayField = nullptr;
    GeneralMonoObject m_ArrayOwner;
    ScriptingClass* m_ElementClass = nullptr;
    bool m_IsArray = false;
    ScriptingField* m_ListField = nullptr;
    GeneralMonoObject m_ListOwner;
};
