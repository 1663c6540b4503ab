#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdio>
#include <cstring>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
Scripting::ReferenceData& ReferenceDataOf(ScriptingObject* wrapper)
{
    return *reinterpret_cast<Scripting::ReferenceData*>(reinterpret_cast<char*>(wrapper) + oxbind_object_header_size());
}

enum { kMaxExceptionMessage = 5120 };
}

int Scripting::GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? ReferenceDataOf(wrapper).instanceID : 0;
}

void Scripting::SetInstanceIDOnScriptingWrapper(ScriptingObject* wrapper, int instanceID)
{
    ReferenceDataOf(wrapper).instanceID = instanceID;
}

void* Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? ReferenceDataOf(wrapper).cachedPtr : nullptr;
}

void Scripting::SetCachedPtrOnScriptingWrapper(ScriptingObject* wrapper, void* cachedPtr)
{
    ReferenceDataOf(wrapper).cachedPtr = cachedPtr;
}

ScriptingObject* Scripting::InstantiateScriptingWrapperForClassID(int classID)
{
    while (classID > 0)
    {
        const std::string& name = Object::ClassIDToString(classID);
        ScriptingClass* klass = name.empty() ? nullptr
                                             : scripting_class_from_fullname(kEngineAssemblyName, kEngineNameSpace, name.c_str());
        if (klass != nullptr)
            return scripting_object_new(klass);
        classID = Object::GetSuperClassID(classID);
    }
    return nullptr;
}

ScriptingObject* Scripting::ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* wrapper = object->GetCachedScriptingObject())
        return wrapper;
    if (object->IsDerivedFrom(ClassID_MonoBehaviour))
        return nullptr;
    ScriptingObject* wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

// ---- Exceptions into scripts ------------------------------------------------------------------------

namespace
{
[[noreturn]] void RaiseMessage(ScriptingImage* image, const char* nameSpace, const char* className, const char* message)
{
    oxbind_raise_exception(oxbind_exception_from_name_msg(image, nameSpace, className, message));
}
}

// The message is complete (and the argument list ended) before the raise unwinds this frame.
#define QUARN_RAISE_FORMATTED(IMAGE, NAMESPACE, CLASSNAME)                \
    char message[kMaxExceptionMessage];                                   \
    va_list arguments;                                                    \
    va_start(arguments, format);                                          \
    std::vsnprintf(message, sizeof message, format, arguments);           \
    va_end(arguments);                                                    \
    RaiseMessage(IMAGE, NAMESPACE, CLASSNAME, message)

void Scripting::RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    char message[kMaxExceptionMessage];
    std::vsnprintf(message, sizeof message, format, arguments);
    RaiseMessage(oxbind_get_corlib(), nameSpace, className, message);
}

namespace
{
// Without an engine assembly the run time raises a plain System.Exception naming the class.
ScriptingImage* EngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingImage* image = manager != nullptr && manager->GetAssemblyCount() > 0 ? manager->GetImageFromAssemblyIndex(0) : nullptr;
    return image != nullptr ? image : scripting_get_corlib();
}
}

void Scripting::RaiseMonoException(const char* format, ...)
{
    QUARN_RAISE_FORMATTED(EngineImage(), kEngineNameSpace, "QuarnException");
}

void Scripting::RaiseNullException(const char* format, ...)
{
    QUARN_RAISE_FORMATTED(oxbind_get_corlib(), "System", "NullReferenceException");
}

void Scripting::RaiseArgumentException(const char* format, ...)
{
    QUARN_RAISE_FORMATTED(oxbind_get_corlib(), "System", "ArgumentException");
}

void Scripting::RaiseSecurityException(const char* format, ...)
{
    QUARN_RAISE_FORMATTED(oxbind_get_corlib(), "System.Security", "SecurityException");
}

#undef QUARN_RAISE_FORMATTED

void Scripting::RaiseNullExceptionObject(ScriptingObject*)
{
    oxbind_raise_exception(oxbind_exception_from_name_msg(oxbind_get_corlib(), "System", "NullReferenceException", ""));
}

ScriptingObject* Scripting::RaiseIfNull(ScriptingObject* object)
{
    if (object == nullptr)
        RaiseNullException("(null)");
    return object;
}

void* Scripting::RaiseIfNull(void* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}

// ---- Reference-type array elements -----------------------------------------------------------------

void Scripting::SetScriptingArrayObjectElementImpl(ScriptingArray* array, int index, ScriptingObject* object)
{
    *GetScriptingArrayObjectElementImpl(array, index) = object;
}

ScriptingObject** Scripting::GetScriptingArrayObjectElementImpl(ScriptingArray* array, int index)
{
    return static_cast<ScriptingObject**>(scripting_array_element_ptr(array, index, int(sizeof(ScriptingObject*))));
}

ScriptingString** Scripting::GetScriptingArrayStringElementImpl(ScriptingArray* array, int index)
{
    return static_cast<ScriptingString**>(scripting_array_element_ptr(array, index, int(sizeof(ScriptingString*))));
}

ScriptingObject* Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArray* array, int index)
{
    return *GetScriptingArrayObjectElementImpl(array, index);
}

ScriptingString* Scripting::GetScriptingArrayStringElementNoRefImpl(ScriptingArray* array, int index)
{
    return *GetScriptingArrayStringElementImpl(array, index);
}

// ---- Class and field inspection ---------------------------------------------------------------------

bool Scripting::IsSystemCollectionsGenericList(ScriptingClass* klass)
{
    return std::strcmp(scripting_class_get_name(klass), "List`1") == 0 && scripting_class_get_image(klass) == scripting_get_corlib();
}

ScriptingField* Scripting::BackingArrayFieldForListOfT(ScriptingClass* klass)
{
    if (!IsSystemCollectionsGenericList(klass))
        return nullptr;
    std::vector<ScriptingField*> fields;
    scripting_class_get_fields(klass, fields);
    return fields.size() >= 2 ? fields[1] : nullptr;
}

std::string Scripting::ErrorMessageForUnsupportedEnumField(ScriptingField* field)
{
    ScriptingClass* fieldClass = scripting_type_get_class_or_element_class(scripting_field_get_type(field));
    char* typeName = scripting_type_get_name(scripting_class_get_type(fieldClass));
    std::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
                                 scripting_field_get_name(field), scripting_class_get_name(scripting_field_get_parent(field)));
    oxbind_free(typeName);
    return message;
}

void Scripting::RuntimeObjectInitLogException(ScriptingObject* object)
{
    if (object == nullptr)
        return;
    ScriptingException* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    if (exception != nullptr)
        LogException(exception, 0, std::string());
}
