// Script exceptions: the System.Exception family of the class library, and their C++ form.
//
// A script exception travels as a C++ exception of type Oxbind::ScriptException that holds the
// exception object (through a strong GC handle, so the object survives collections while the
// C++ exception is in flight). Destructors of RAII guards run on the way out; the invoke
// boundary (oxbind_runtime_invoke) catches it and hands the object to the engine through the
// exception slot. Script code throws with Throw/ThrowNew and catches ScriptException:
//
//     if (index < 0)                                         // if (index < 0)
//         ThrowNew<ArgumentOutOfRangeException>("index");    //     throw new ArgumentOutOfRangeException("index");
//
//     try { Parse(text); }                                   // try { Parse(text); }
//     catch (const ScriptException& e)                       // catch (FormatException e) { ... }
//     {
//         if (Ref<FormatException> f = e.As<FormatException>()) { ... } else throw;
//     }
#pragma once

#include "Platform/Oxbind/String.h"

namespace System
{
class Exception : public Object
{
    OXBIND_CLASS(Exception, Object)
public:
    Exception() = default;
    explicit Exception(Oxbind::Ref<String> message) : _message(message) {}
    explicit Exception(const char* message) : _message(String::New(message)) {}
    Exception(Oxbind::Ref<String> message, Oxbind::Ref<Exception> innerException)
        : _message(message), _innerException(innerException)
    {
    }

    // The message; without one, the class library's default text of the class.
    virtual Oxbind::Ref<String> get_Message();
    Oxbind::Ref<Exception> get_InnerException() { return _innerException; }
    virtual Oxbind::Ref<String> get_StackTrace() { return _stackTraceString; }
    // "<full class name>: <message>", followed by " ---> " and the inner exception.
    Oxbind::Ref<String> ToString() override;

    void SetMessage(Oxbind::Ref<String> message) { _message = message; }
    // The result code; COR_E_EXCEPTION unless a class sets its own.
    int32_t get_HResult() const { return _HResult; }

protected:
    void set_HResult(int32_t value) { _HResult = value; }

    // The message a class uses when constructed without one.
    virtual const char* DefaultMessage();

    Oxbind::Ref<String> _message;
    Oxbind::Ref<Exception> _innerException;
    Oxbind::Ref<String> _stackTraceString;
    int32_t _HResult = -2146233088;
};

#define OXBIND_EXCEPTION_CLASS(Name, Base)        \
    class Name : public Base                      \
    {                                             \
        OXBIND_CLASS(Name, Base)                  \
    public:                                       \
        Name() = default;                         \
                                                  \
    protected:                                    \
        const char* DefaultMessage() override;    \
    };

// The record and default text of a class declared with OXBIND_EXCEPTION_CLASS (in a source file).
#define OXBIND_EXCEPTION_DEFINITION(Namespace, Name, Message)  \
    OXBIND_DEFINE_CLASS(Namespace, Name)                       \
    void Namespace::Name::Bind(::Oxbind::ClassBuilder<Name>& c) \
    {                                                          \
        c.Serializable();                                      \
    }                                                          \
    const char* Namespace::Name::DefaultMessage()              \
    {                                                          \
        return Message;                                        \
    }

OXBIND_EXCEPTION_CLASS(SystemException, Exception)
OXBIND_EXCEPTION_CLASS(NullReferenceException, SystemException)
OXBIND_EXCEPTION_CLASS(InvalidOperationException, SystemException)
OXBIND_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException)
OXBIND_EXCEPTION_CLASS(InvalidCastException, SystemException)
OXBIND_EXCEPTION_CLASS(NotSupportedException, SystemException)
OXBIND_EXCEPTION_CLASS(NotImplementedException, SystemException)
OXBIND_EXCEPTION_CLASS(FormatException, SystemException)
OXBIND_EXCEPTION_CLASS(OutOfMemoryException, SystemException)
OXBIND_EXCEPTION_CLASS(ArithmeticException, SystemException)
OXBIND_EXCEPTION_CLASS(DivideByZeroException, ArithmeticException)
OXBIND_EXCEPTION_CLASS(OverflowException, ArithmeticException)
OXBIND_EXCEPTION_CLASS(ObjectDisposedException, InvalidOperationException)
OXBIND_EXCEPTION_CLASS(MissingMethodException, SystemException)

class ArgumentException : public SystemException
{
    OXBIND_CLASS(ArgumentException, SystemException)
public:
    ArgumentException() = default;
    ArgumentException(Oxbind::Ref<String> message, Oxbind::Ref<String> paramName)
        : SystemException(message), _paramName(paramName)
    {
    }
    ArgumentException(const char* message, const char* paramName)
        : SystemException(message), _paramName(String::New(paramName))
    {
    }
    Oxbind::Ref<String> get_ParamName() { return _paramName; }
    // The message, followed by "\nParameter name: <name>" when a parameter is named.
    Oxbind::Ref<String> get_Message() override;

protected:
    const char* DefaultMessage() override;
    Oxbind::Ref<String> _paramName;
};

// These two take the parameter name first, as in C#.
class ArgumentNullException : public ArgumentException
{
    OXBIND_CLASS(ArgumentNullException, ArgumentException)
public:
    ArgumentNullException() = default;
    explicit ArgumentNullException(Oxbind::Ref<String> paramName);
    explicit ArgumentNullException(const char* paramName) : ArgumentNullException(String::New(paramName)) {}
    ArgumentNullException(Oxbind::Ref<String> paramName, Oxbind::Ref<String> message)
        : ArgumentException(message, paramName)
    {
    }
    ArgumentNullException(const char* paramName, const char* message) : ArgumentException(message, paramName) {}

protected:
    const char* DefaultMessage() override;
};

class ArgumentOutOfRangeException : public ArgumentException
{
    OXBIND_CLASS(ArgumentOutOfRangeException, ArgumentException)
public:
    ArgumentOutOfRangeException() = default;
    explicit ArgumentOutOfRangeException(Oxbind::Ref<String> paramName);
    explicit ArgumentOutOfRangeException(const char* paramName)
        : ArgumentOutOfRangeException(String::New(paramName))
    {
    }
    ArgumentOutOfRangeException(Oxbind::Ref<String> paramName, Oxbind::Ref<String> message)
        : ArgumentException(message, paramName)
    {
    }
    ArgumentOutOfRangeException(const char* paramName, const char* message) : ArgumentException(message, paramName) {}

protected:
    const char* DefaultMessage() override;
};

namespace Collections::Generic
{
OXBIND_EXCEPTION_CLASS(KeyNotFoundException, SystemException)
}
namespace Security
{
OXBIND_EXCEPTION_CLASS(SecurityException, SystemException)
}
} // namespace System

namespace Oxbind
{
using System::ArgumentException;
using System::ArgumentNullException;
using System::ArgumentOutOfRangeException;
using System::Exception;
using System::FormatException;
using System::IndexOutOfRangeException;
using System::InvalidCastException;
using System::InvalidOperationException;
using System::NotImplementedException;
using System::NotSupportedException;
using System::NullReferenceException;

class ScriptException
{
public:
    explicit ScriptException(Ref<Exception> exception);
    ScriptException(const ScriptException& other);
    ScriptException& operator=(const ScriptException& other);
    ~ScriptException();

    Ref<Exception> Object() const;
    template <class E>
    Ref<E> As() const
    {
        return Oxbind::As<E>(Object());
    }
    // "<full class name>: <message>" in UTF-8.
    std::string Describe() const;

private:
    uint32_t m_Handle;
};

// C# `throw exception;`
[[noreturn]] void Throw(Ref<Exception> exception);

// C# `throw new E(args);`
template <class E, class... A>
[[noreturn]] void ThrowNew(A&&... args)
{
    Throw(New<E>(std::forward<A>(args)...));
}
} // namespace Oxbind
