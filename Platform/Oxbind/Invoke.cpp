// The invoke boundary: calls into script code through method records, constructors run on
// existing objects, objects made without a constructor. Script exceptions stop here and come
// back through the exception slot.
#include <cstring>
#include <vector>

#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace
{
// Runs script code for native callers and turns whatever it throws into a script exception. The
// entry points that take an exception slot clear it first, run the call in a try block, and hand
// the translated exception to this function, which stores it or, without a slot, reports it as
// unhandled. Argument conversion prepares raw pointers and then goes through the plain invoke, so
// the receiver check sits in one place.
void Deliver(System::Exception* e, OxbindException** slot)
{
    if (slot != nullptr)
        *slot = e;
    else
        ReportUnhandledException(e);
}
} // namespace

// Nothing is caught here: an exception from the invoker passes on to the caller.
void Oxbind::InvokeForEffectThroughInvoker(const MethodInfoBase* method, System::Object* self)
{
    method->invoker(method, self, nullptr);
}

// Call this only inside a catch block, since it translates the exception being handled.
System::Exception* Oxbind::CaughtScriptException()
{
    return TranslateCurrentException();
}

OxbindObject* oxbind_runtime_invoke(MethodInfo* method, void* receiver, void** params, OxbindException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        System::Object* self = static_cast<System::Object*>(receiver);
        // Only an instance method needs a receiver; a static one may be invoked with null.
        if (self == nullptr && (method->flags & kMethodStatic) == 0) [[unlikely]]
            ThrowNullReference();
        return method->invoker(method, self, params);
    }
    catch (...)
    {
        Deliver(TranslateCurrentException(), exception);
        return nullptr;
    }
}

OxbindObject* oxbind_runtime_invoke_convert_args(MethodInfo* method, void* receiver, OxbindObject** params,
                                                 int parameterCount, OxbindException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    std::vector<void*> arguments;
    std::vector<std::vector<unsigned char>> defaults;
    try
    {
        // Initialised before the parameter list is read, because the class's tables are built on
        // first use.
        Initialized(method->klass);
        if (parameterCount != static_cast<int>(method->parameters.size()))
            ThrowException(System::ArgumentException::StaticClass(), "Parameter count mismatch.");
        for (int i = 0; i < parameterCount; ++i)
        {
            const OxbindType* type = method->parameters[static_cast<size_t>(i)];
            ClassKind kind = type->klass->kind;
            bool value = kind == ClassKind::Struct || kind == ClassKind::Enum || kind == ClassKind::Primitive;
            // A by-reference parameter gets the address of the caller's slot, so an assignment by
            // the method shows up in params[i]; otherwise the object pointer itself is passed.
            if (!value)
                arguments.push_back(type->byref ? static_cast<void*>(&params[i]) : params[i]);
            else if (params[i] != nullptr)
                arguments.push_back(UnboxValue(AsObject(params[i]), type->klass));
            else
            {
                // A missing value argument is the type's default (zero) value.
                defaults.emplace_back(static_cast<size_t>(type->klass->valueSize) + 1, 0);
                // The extra byte keeps the buffer non-empty even for a value size of 0, so there
                // is always an address to pass.
                arguments.push_back(defaults.back().data());
            }
        }
    }
    catch (...)
    {
        Deliver(TranslateCurrentException(), exception);
        return nullptr;
    }
    return oxbind_runtime_invoke(method, receiver, arguments.data(), exception);
}

// A value type gives a box of zeros. The result is null for a class without a raw constructor and
// for interfaces and arrays.
OxbindObject* oxbind_object_new(TypeInfo* klass)
{
    switch (klass->kind)
    {
    case ClassKind::Struct:
    case ClassKind::Enum:
    case ClassKind::Primitive:
    {
        Initialized(klass);
        std::vector<unsigned char> zero(static_cast<size_t>(klass->valueSize) + 1, 0);
        return BoxValue(klass, zero.data());
    }
    case ClassKind::Class:
        return klass->rawConstruct != nullptr ? RawNew(klass) : nullptr;
    default:
        return nullptr;
    }
}

void oxbind_runtime_object_init_exception(OxbindObject* object, OxbindException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        TypeInfo* klass = AsObject(object)->GetClass();
        if (klass->defaultConstruct == nullptr)
        {
            std::string message = "Default constructor not found for type " + klass->fullName;
            ThrowException(System::MissingMethodException::StaticClass(), message.c_str());
        }
        klass->defaultConstruct(AsObject(object));
    }
    catch (...)
    {
        Deliver(TranslateCurrentException(), exception);
    }
}

void oxbind_runtime_object_init(OxbindObject* object)
{
    oxbind_runtime_object_init_exception(object, nullptr);
}

OxbindException* oxbind_exception_from_name_msg(OxbindImage* image, const char* namespaze, const char* name,
                                                 const char* message)
{
    TypeInfo* klass = FindClassInImage(image, namespaze, name);
    // A class that is unknown, not an exception or not default-constructible falls back to the
    // base exception, whose text keeps the wanted name and message.
    if (klass == nullptr || !IsSubclassOf(klass, Core().exception, false) || klass->defaultConstruct == nullptr)
    {
        std::string text = std::string("exception class ") + namespaze + "." + name + " not found: " + (message ? message : "");
        return NewException(Core().exception, text.c_str());
    }
    return NewException(klass, message);
}

void oxbind_raise_exception(OxbindException* exception)
{
    Throw(Ref<Exception>::FromObject(exception));
}
