// Copies between script values and native values while a collection or a native value class is
// serialized: wrappers of native classes (first field m_Ptr), strings, and nested-object elements.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"

// A rectangle and a matrix as the script lays them out (the matrix keeps element (r, c) at 4c + r).
struct ScriptRect
{
    float x, y, width, height;
};
struct ScriptMatrix
{
    float e[16];
};

// The native object a wrapper holds (its first field), or null.
void* NativePointerOfWrapper(ScriptingObject* wrapper);
// Element `index` of a reference-type array.
ScriptingObject* ArrayObjectElement(ScriptingArray* array, int index);
// A new wrapper of `klass`, its constructor run (an exception is logged).
ScriptingObject* NewConstructedObject(ScriptingClass* klass);
// Logs once per call that the wrapper of `fieldName` has no native object.
void ReportWrapperWithoutNativeObject(ScriptingClass* klass, const char* fieldName);

template<class T>
class Converter_SimpleNativeClass
{
public:
    Converter_SimpleNativeClass(ScriptingClass* klass, const char* fieldName) : m_Class(klass), m_FieldName(fieldName) {}

    // Fills *native from the wrapper, making the wrapper when null. A wrapper without a native object
    // leaves the default value and is reported.
    void ScriptingToNative(ScriptingObject*& value, T* native) const
    {
        if (value == nullptr)
            value = NewConstructedObject(m_Class);
        const T* source = static_cast<const T*>(NativePointerOfWrapper(value));
        if (source == nullptr)
        {
            ReportWrapperWithoutNativeObject(m_Class, m_FieldName);
            return;
        }
        *native = *source;
    }

    // Copies `native` into the wrapper's native object, making the wrapper when null; the wrapper's
    // pointer is never replaced.
    void NativeToScripting(const T& native, ScriptingObject*& value) const
    {
        if (value == nullptr)
            value = NewConstructedObject(m_Class);
        T* target = static_cast<T*>(NativePointerOfWrapper(value));
        if (target == nullptr)
        {
            ReportWrapperWithoutNativeObject(m_Class, m_FieldName);
            return;
        }
        *target = native;
    }

private:
    ScriptingClass* m_Class;
    const char* m_FieldName;
};

struct Converter_String
{
    // UTF-8 up to the first zero byte; null and empty give the empty text.
    static void ScriptingToNative(ScriptingString* value, std::string* native);
};

// The first `count` elements of a string collection (null elements as empty texts).
void SetupStringsForWriting(const ArrayInfo& info, std::vector<std::string>& buffer);

template<class T>
void SetupNativeClassesForWriting(const ArrayInfo& info, const Converter_SimpleNativeClass<T>& converter, std::vector<T>& buffer)
{
    buffer.assign(size_t(info.count > 0 ? info.count : 0), T());
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        ScriptingObject* element = ArrayObjectElement(info.array, int(i));
        if (element != nullptr)
            converter.ScriptingToNative(element, &buffer[i]);
    }
}

// Gives `info` a new array of `count` elements when its count differs (a missing array counts as -1).
void ResizeArrayForReading(ArrayInfo& info, ScriptingClass* elementClass, int count);
void StoreArrayObjectElement(ScriptingArray* array, int index, ScriptingObject* object);

// Moves a read buffer into the collection: a new array of the element class when the count differs
// (the caller stores it), existing wrappers reused, null elements given new ones.
template<class T>
void ProcessNativeClassesAfterReading(const std::vector<T>& buffer, ArrayInfo& info, ScriptingClass* elementClass,
                                      const Converter_SimpleNativeClass<T>& converter)
{
    ResizeArrayForReading(info, elementClass, int(buffer.size()));
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        ScriptingObject* element = ArrayObjectElement(info.array, int(i));
        converter.NativeToScripting(buffer[i], element);
        StoreArrayObjectElement(info.array, int(i), element);
    }
}
// The script object a reference stored in a field of `info` denotes. An object whose class is not
// the field's class or derived from it is not stored: null, with one error naming field and classes.
ScriptingObject* ScriptObjectForFieldReference(int instanceID, const StaticTransferFieldInfo& info, int transferInstructionFlags);
// Element i of the collection becomes the script object of ids[i] (a new array when the count differs).
void ProcessReferencesAfterReading(const int* ids, int count, ArrayInfo& info, const StaticTransferFieldInfo& fieldInfo,
                                   int transferInstructionFlags);

// Strings always become new script strings.
void ProcessStringsAfterReading(const std::vector<std::string>& buffer, ArrayInfo& info, ScriptingClass* elementClass);

// After a style value entered a script object: the style class's "InternalOnAfterDeserialize", when
// it has one, runs on the wrapper.
void ClassSpecificAfterDeserializeCallbackForStyle(ScriptingObject* wrapper);

// The elements of a collection of nested objects: structs in place, null class elements replaced
// by new constructed instances stored into the array.
class ArrayOfManagedObjectsTransferer
{
public:
    ArrayOfManagedObjectsTransferer(const ArrayInfo& info, ScriptingClass* elementClass);
    GeneralMonoObject SetupManagedObjectTransferer(int index);

private:
    ScriptingArray* m_Array;
    ScriptingClass* m_ElementClass;
    bool m_ElementIsValueType;
    int m_ElementSize;
};
