#pragma once

// Handle types of the scripting back end: opaque pointers to the C# run time's own records
// (Platform/Oxbind). Engine code never frees them.

namespace System
{
class String;
class Array;
class Exception;
namespace Threading
{
class Thread;
}
} // namespace System

struct OxbindObject;
struct TypeInfo;
struct MethodInfo;
struct FieldInfo;
struct OxbindType;
struct OxbindImage;
struct OxbindDomain;

typedef OxbindObject ScriptingObject;
typedef System::String ScriptingString;
typedef System::Array ScriptingArray;
typedef System::Exception ScriptingException;
typedef System::Threading::Thread ScriptingThread;
typedef TypeInfo ScriptingClass;
typedef FieldInfo ScriptingField;
typedef OxbindType ScriptingType;
typedef OxbindImage ScriptingImage;
typedef OxbindDomain ScriptingDomain;

// A method, copied by value. Empty when it holds no method; every failed lookup gives Null.
struct ScriptingMethodOxbind
{
    MethodInfo* method = nullptr;

    static const ScriptingMethodOxbind Null;

    bool IsNull() const { return method == nullptr; }
    bool operator==(const ScriptingMethodOxbind& other) const { return method == other.method; }
    bool operator!=(const ScriptingMethodOxbind& other) const { return method != other.method; }
};

// Markers of the registry-aware forms of a few back-end queries; they hold no data.
class ScriptingTypeRegistry;
class ScriptingMethodRegistry;
