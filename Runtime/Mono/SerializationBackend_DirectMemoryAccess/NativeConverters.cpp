/*
 * Moves strings, wrappers of native classes, object references and nested-object elements between
 * script arrays and native buffers. For writing, a collection is copied into a buffer sized by its
 * count; after reading, the array is first brought to the right length and then filled element by
 * element. ArrayInfo carries the array between these steps, so a replaced array must still be
 * stored in its field by the caller.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NativeConverters.h"

#include <cstring>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

void* NativePointerOfWrapper(ScriptingObject* wrapper)
{
    // Instance fields begin right after the object header, so the header size is the offset of the
    // first field.
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + oxbind_object_header_size());
}

ScriptingObject* ArrayObjectElement(ScriptingArray* array, int index)
{
    return Scripting::GetScriptingArrayObjectElementNoRefImpl(array, index);
}

ScriptingObject* NewConstructedObject(ScriptingClass* klass)
{
    ScriptingObject* object = scripting_object_new(klass);
    Scripting::RuntimeObjectInitLogException(object);
    return object;
}

void ReportWrapperWithoutNativeObject(ScriptingClass* klass, const char* fieldName)
{
    std::string message = std::string("The ") + scripting_class_get_name(klass) + " in field '" + (fieldName ? fieldName : "") +
                          "' has no native object; its default value is used.";
    ErrorString(message.c_str());
}

void Converter_String::ScriptingToNative(ScriptingString* value, std::string* native)
{
    // Cleared first, so a null string leaves no earlier text behind.
    native->clear();
    if (value == nullptr)
        return;
    std::string text = scripting_cpp_string_for(value);
    // The length is measured up to the first zero byte: a text of 'a', 'b', zero, 'c' is stored as
    // "ab".
    native->assign(text.c_str(), std::strlen(text.c_str()));
}

void SetupStringsForWriting(const ArrayInfo& info, std::vector<std::string>& buffer)
{
    // A count of -1 gives an empty buffer, so the loop never touches the null array that goes with
    // it.
    buffer.assign(size_t(info.count > 0 ? info.count : 0), std::string());
    for (size_t i = 0; i < buffer.size(); ++i)
        Converter_String::ScriptingToNative(Scripting::GetScriptingArrayStringElementNoRefImpl(info.array, int(i)), &buffer[i]);
}

void ResizeArrayForReading(ArrayInfo& info, ScriptingClass* elementClass, int count)
{
    // An array of the right length is kept, and with it the elements that can be reused. A missing
    // array has count -1, so even a wanted count of 0 makes a new, empty array instead of leaving
    // null.
    if (info.count == count && info.array != nullptr)
        return;
    info.array = scripting_array_new(elementClass, scripting_class_array_element_size(elementClass), size_t(count));
    info.count = count;
}

void StoreArrayObjectElement(ScriptingArray* array, int index, ScriptingObject* object)
{
    Scripting::SetScriptingArrayObjectElementImpl(array, index, object);
}

ScriptingObject* ScriptObjectForFieldReference(int instanceID, const StaticTransferFieldInfo& info, int transferInstructionFlags)
{
    ScriptingObject* object = TransferPPtrToMonoObject(instanceID, info.transferClass, nullptr, transferInstructionFlags);
    if (object == nullptr || info.transferClass == nullptr)
        return object;
    // The exact class or a subclass is accepted. Storing any other object would put a reference of
    // the wrong type into a typed field, which the run time does not expect.
    ScriptingClass* objectClass = scripting_object_get_class(object);
    if (objectClass == info.transferClass || scripting_class_is_subclass_of(objectClass, info.transferClass))
        return object;
    // The declaring class is needed only for the message and may be unknown, so each name has an
    // empty text to fall back on.
    ScriptingClass* owner = info.field != nullptr ? scripting_field_get_parent(info.field) : nullptr;
    std::string message = std::string("The reference in field '") + (info.fieldName ? info.fieldName : "") + "' of class '" +
                          (owner != nullptr ? scripting_class_get_name(owner) : "") + "' is to an object of class '" +
                          scripting_class_get_name(objectClass) + "', which is not a '" + scripting_class_get_name(info.transferClass) +
                          "'; the reference is dropped.";
    ErrorString(message.c_str());
    return nullptr;
}

void ProcessReferencesAfterReading(const int* ids, int count, ArrayInfo& info, const StaticTransferFieldInfo& fieldInfo,
                                   int transferInstructionFlags)
{
    ResizeArrayForReading(info, fieldInfo.transferClass, count);
    for (int i = 0; i < count; ++i)
        StoreArrayObjectElement(info.array, i, ScriptObjectForFieldReference(ids[i], fieldInfo, transferInstructionFlags));
}

void ProcessStringsAfterReading(const std::vector<std::string>& buffer, ArrayInfo& info, ScriptingClass* elementClass)
{
    // The number of strings read decides the array's length, whatever length it had before.
    ResizeArrayForReading(info, elementClass, int(buffer.size()));
    for (size_t i = 0; i < buffer.size(); ++i)
        StoreArrayObjectElement(info.array, int(i), reinterpret_cast<ScriptingObject*>(scripting_string_new(buffer[i].c_str())));
}

void ClassSpecificAfterDeserializeCallbackForStyle(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return;
    ScriptingMethodOxbind method = Scripting::GetMethodWithSearchOptions(scripting_object_get_class(wrapper), "InternalOnAfterDeserialize",
                                                              ScriptingMethodFiltering::kFilterInstanceOnly);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = wrapper;
    invocation.Invoke();
}

ArrayOfManagedObjectsTransferer::ArrayOfManagedObjectsTransferer(const ArrayInfo& info, ScriptingClass* elementClass)
    : m_Array(info.array)
    , m_ElementClass(elementClass)
    , m_ElementIsValueType(scripting_class_is_valuetype(elementClass))
    , m_ElementSize(scripting_class_array_element_size(elementClass))
{
}

GeneralMonoObject ArrayOfManagedObjectsTransferer::SetupManagedObjectTransferer(int index)
{
    GeneralMonoObject element;
    element.klass = m_ElementClass;
    // This is the address of the slot: for a struct the value itself, for a class the place that
    // holds the reference.
    void* address = scripting_array_element_ptr(m_Array, index, m_ElementSize);
    if (m_ElementIsValueType)
    {
        // The address points at the struct's first field with no object header before it, which
        // this flag records for later field access.
        element.isReferenceType = false;
        element.instance = address;
        return element;
    }
    ScriptingObject* object = *static_cast<ScriptingObject**>(address);
    if (object == nullptr)
    {
        // The fields of a null element have nowhere to go, so an object is made and stored before
        // its fields are transferred.
        object = NewConstructedObject(m_ElementClass);
        Scripting::SetScriptingArrayObjectElementImpl(m_Array, index, object);
    }
    element.instance = object;
    return element;
}
