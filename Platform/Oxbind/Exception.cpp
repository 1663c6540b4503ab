// The System.Exception family, ScriptException (the C++ form of a script exception in flight)
// and the translation of whatever reaches an invoke boundary into a script exception.
#include <cxxabi.h>

#include <new>
#include <stdexcept>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace System
{
OXBIND_DEFINE_CLASS(System, Exception)

void Exception::Bind(ClassBuilder<Exception>& c)
{
    c.Serializable();
    c.Field("_message", &Exception::_message, Access::Private);
    c.Field("_innerException", &Exception::_innerException, Access::Private);
    c.Field("_stackTraceString", &Exception::_stackTraceString, Access::Private);
    c.Field("_HResult", &Exception::_HResult, Access::Private);
    c.Constructor<Ref<String>>();
    c.Constructor<Ref<String>, Ref<Exception>>();
    // Registered as virtual so that subclasses can replace it, as ArgumentException does with
    // Override.
    c.Virtual("get_Message", &Exception::get_Message);
    c.Method("get_InnerException", &Exception::get_InnerException);
    c.Virtual("get_StackTrace", &Exception::get_StackTrace);
    c.Property("HResult", &Exception::get_HResult, &Exception::set_HResult, Access::Protected);
    c.Override("ToString", &Exception::ToString);
}

// Null means the class has no text of its own, which sends get_Message on to the sentence built
// from the class name.
const char* Exception::DefaultMessage()
{
    return nullptr;
}

// Tries the stored message, then the class's DefaultMessage, then a generic sentence. Only a null
// message falls through; an empty one was set on purpose and is returned as it is.
Ref<String> Exception::get_Message()
{
    if (_message)
        return _message;
    if (const char* text = DefaultMessage())
        return String::New(text);
    return String::New("Exception of type '" + GetClass()->fullName + "' was thrown.");
}

// Calls the virtual get_Message, so an ArgumentException includes its parameter name. The inner
// exception is formatted by its own ToString, so a chain unrolls recursively, and each inner trace
// appears before the trace of the exception that wraps it.
Ref<String> Exception::ToString()
{
    std::string text = GetClass()->fullName;
    Ref<String> message = get_Message();
    if (message && message->get_Length() > 0)
        text += ": " + message->ToUTF8();
    if (_innerException)
        text += " ---> " + _innerException->ToString()->ToUTF8();
    if (Ref<String> trace = get_StackTrace())
        text += "\n" + trace->ToUTF8();
    return String::New(text);
}

// Each line supplies the class record, a Bind that only marks it serializable, and the
// DefaultMessage that get_Message uses when no message was stored.
OXBIND_EXCEPTION_DEFINITION(System, SystemException, "A system exception has occurred.")
OXBIND_EXCEPTION_DEFINITION(System, NullReferenceException, "Object reference not set to an instance of an object")
OXBIND_EXCEPTION_DEFINITION(System, InvalidOperationException, "Operation is not valid due to the current state of the object")
OXBIND_EXCEPTION_DEFINITION(System, IndexOutOfRangeException, "Array index is out of range.")
OXBIND_EXCEPTION_DEFINITION(System, InvalidCastException, "Cannot cast from source type to destination type.")
OXBIND_EXCEPTION_DEFINITION(System, NotSupportedException, "Operation is not supported.")
OXBIND_EXCEPTION_DEFINITION(System, NotImplementedException, "The requested feature is not implemented.")
OXBIND_EXCEPTION_DEFINITION(System, FormatException, "Invalid format.")
OXBIND_EXCEPTION_DEFINITION(System, OutOfMemoryException, "Out of memory.")
OXBIND_EXCEPTION_DEFINITION(System, ArithmeticException, "Overflow or underflow in the arithmetic operation.")
OXBIND_EXCEPTION_DEFINITION(System, DivideByZeroException, "Division by zero")
OXBIND_EXCEPTION_DEFINITION(System, OverflowException, "Number overflow.")
OXBIND_EXCEPTION_DEFINITION(System, ObjectDisposedException, "The object was used after being disposed.")
OXBIND_EXCEPTION_DEFINITION(System, MissingMethodException, "Cannot find the requested method.")
OXBIND_EXCEPTION_DEFINITION(System::Collections::Generic, KeyNotFoundException,
                            "The given key was not present in the dictionary.")
OXBIND_EXCEPTION_DEFINITION(System::Security, SecurityException, "A security error has been detected.")

OXBIND_DEFINE_CLASS(System, ArgumentException)

void ArgumentException::Bind(ClassBuilder<ArgumentException>& c)
{
    c.Serializable();
    c.Field("_paramName", &ArgumentException::_paramName, Access::Private);
    c.Constructor<Ref<String>, Ref<String>>();
    c.Method("get_ParamName", &ArgumentException::get_ParamName);
    c.Override("get_Message", &ArgumentException::get_Message);
}

const char* ArgumentException::DefaultMessage()
{
    return "Value does not fall within the expected range.";
}

// The base call still reaches the most derived DefaultMessage. An ArgumentNullException made with
// just "s" reads "Argument cannot be null.", then "Parameter name: s" on the next line.
Ref<String> ArgumentException::get_Message()
{
    Ref<String> message = Exception::get_Message();
    if (String::IsNullOrEmpty(_paramName))
        return message;
    return String::New(message->ToUTF8() + "\nParameter name: " + _paramName->ToUTF8());
}

OXBIND_DEFINE_CLASS(System, ArgumentNullException)

void ArgumentNullException::Bind(ClassBuilder<ArgumentNullException>& c)
{
    c.Serializable();
    c.Constructor<Ref<String>>();
}

// Sets only the parameter name. _message stays null, so get_Message supplies the default text of
// the class.
ArgumentNullException::ArgumentNullException(Ref<String> paramName)
{
    _paramName = paramName;
}

const char* ArgumentNullException::DefaultMessage()
{
    return "Argument cannot be null.";
}

OXBIND_DEFINE_CLASS(System, ArgumentOutOfRangeException)

void ArgumentOutOfRangeException::Bind(ClassBuilder<ArgumentOutOfRangeException>& c)
{
    c.Serializable();
    c.Constructor<Ref<String>>();
}

// As with ArgumentNullException, the single argument is the parameter name and not the message.
ArgumentOutOfRangeException::ArgumentOutOfRangeException(Ref<String> paramName)
{
    _paramName = paramName;
}

const char* ArgumentOutOfRangeException::DefaultMessage()
{
    return "Argument is out of range.";
}
} // namespace System

namespace Oxbind
{
// Accepts null without complaint; Throw is where null is turned away.
ScriptException::ScriptException(Ref<Exception> exception)
    : m_Handle(NewHandle(exception.GetObject(), HandleType::Normal))
{
}

// Every copy owns a handle of its own to the same exception object. Copying the number instead
// would make two destructors free one handle.
ScriptException::ScriptException(const ScriptException& other)
    : m_Handle(NewHandle(HandleTarget(other.m_Handle), HandleType::Normal))
{
}

ScriptException& ScriptException::operator=(const ScriptException& other)
{
    if (this != &other)
    {
        // The new handle is made before the old one is freed, so this object holds a valid handle
        // throughout, even if NewHandle throws.
        uint32_t handle = NewHandle(HandleTarget(other.m_Handle), HandleType::Normal);
        FreeHandle(m_Handle);
        m_Handle = handle;
    }
    return *this;
}

ScriptException::~ScriptException()
{
    FreeHandle(m_Handle);
}

Ref<Exception> ScriptException::Object() const
{
    return Ref<Exception>::FromObject(HandleTarget(m_Handle));
}

// Shorter than Exception::ToString: it leaves out inner exceptions and the stack trace. A null
// exception object gives "(null)".
std::string ScriptException::Describe() const
{
    Ref<Exception> e = Object();
    if (!e)
        return "(null)";
    Ref<String> message = e->get_Message();
    return e->GetClass()->fullName + ": " + (message ? message->ToUTF8() : std::string());
}

// Throwing null raises NullReferenceException, as in C#. That path goes through ThrowException,
// which throws directly and so cannot come back here.
void Throw(Ref<Exception> exception)
{
    if (!exception)
        Internal::ThrowNullReference();
    throw ScriptException(exception);
}
} // namespace Oxbind

namespace Oxbind::Internal
{
namespace
{
uint32_t g_OutOfMemory = 0; // made at start-up: no allocation is needed to report running out
} // namespace

// Builds an exception from a class record known only at run time. klass must derive from
// System::Exception, because the cast is unchecked. The message is set after default construction,
// and a null message leaves the class's default text in force.
System::Exception* NewException(TypeInfo* klass, const char* message)
{
    System::Object* object = RawNew(klass);
    klass->defaultConstruct(object);
    System::Exception* exception = static_cast<System::Exception*>(object);
    if (message != nullptr)
        exception->SetMessage(String::New(message));
    return exception;
}

// Has to run before TranslateCurrentException first meets a std::bad_alloc, since until then the
// handle is 0. The strong handle keeps the object from being collected.
void PrepareOutOfMemory()
{
    g_OutOfMemory = NewHandle(NewException(System::OutOfMemoryException::StaticClass(), nullptr), HandleType::Normal);
}

void ThrowException(TypeInfo* klass, const char* message)
{
    throw ScriptException(Ref<Exception>::FromObject(NewException(klass, message)));
}

// Turns the C++ exception being handled into a script exception object. Call it only from inside a
// catch block: the bare throw ends the process through std::terminate when nothing is being
// handled. The result is a raw pointer, and for a ScriptException the handle behind it goes away
// when the caller's handler ends, so pass the object on before then.
System::Exception* TranslateCurrentException()
{
    try
    {
        throw;
    }
    catch (abi::__forced_unwind&)
    {
        // Must come before the catch-all, which would otherwise swallow the unwind; the platform
        // aborts the process when a cancellation is not rethrown.
        throw; // thread cancellation passes through
    }
    catch (const ScriptException& e)
    {
        return e.Object().Get();
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, its base class, which would try to allocate a new
        // object. Each such failure reports the same prepared object.
        return static_cast<System::Exception*>(HandleTarget(g_OutOfMemory));
    }
    catch (const std::exception& e)
    {
        // Only the what() text survives; the C++ type is not carried over to the script side.
        return NewException(Core().exception, e.what());
    }
    catch (...)
    {
        return NewException(Core().exception, "A native exception of unknown type was thrown.");
    }
}

void ThrowNullReference()
{
    ThrowException(System::NullReferenceException::StaticClass(), nullptr);
}

// object must not be null, since its class name goes into the text, for instance "Unable to cast
// object of type 'System.String' to type 'System.Exception'."
void ThrowInvalidCast(System::Object* object, TypeInfo* klass)
{
    std::string message = "Unable to cast object of type '" + object->GetClass()->fullName + "' to type '" +
                          klass->fullName + "'.";
    ThrowException(System::InvalidCastException::StaticClass(), message.c_str());
}

// Uses ThrowNew because the constructor takes a parameter name; ThrowException would store the
// same text as the message.
void ThrowArgumentOutOfRange(const char* paramName)
{
    ThrowNew<ArgumentOutOfRangeException>(paramName);
}

void ThrowCollectionModified()
{
    ThrowException(System::InvalidOperationException::StaticClass(),
                   "Collection was modified; enumeration operation may not execute.");
}

void ThrowQueueEmpty()
{
    ThrowException(System::InvalidOperationException::StaticClass(), "Queue empty.");
}

// No parameter name is set, so get_Message returns this text without a "Parameter name" line.
void ThrowDuplicateKey()
{
    ThrowException(System::ArgumentException::StaticClass(),
                   "An element with the same key already exists in the dictionary.");
}

// The null message selects the default text given in the class's definition above.
void ThrowKeyNotFound()
{
    ThrowException(System::Collections::Generic::KeyNotFoundException::StaticClass(), nullptr);
}
} // namespace Oxbind::Internal
