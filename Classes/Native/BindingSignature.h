// The compile-time check that a binding takes what its script-side slot passes, and the registrar
// each binding file defines from its rows of Scripts/QuarnEngine/InternalCalls.h:
//
//     QUARN_ICALLS_OBJECT(QUARN_DEFINE_ICALL_REGISTRAR)
//
// (after the file's bindings, which have internal linkage) defines Register_QuarnEngine_<Slot>()
// for every row; it registers the native function under the
// script-side name up to "(" and does not compile when the function's signature does not fit the
// row's. What fits (native form <- script word):
//   ReadOnlyScriptingObjectOfType<T>, ScriptingObjectOfType<T>  <- a proxy class (QuarnEngine.Object and below)
//   ScriptingObjectWithIntPtrField<T>, ScriptingObject*           <- any script object
//   ICallString <- System::String*;  unsigned char <- bool;  int <- an enumeration over int32_t
//   const E&, E&, const E*, E*  <- the script structure of engine value E (ScriptValueOf<E>)
//   E (by value)                <- that structure by value (both trivially copyable: the same words)
//   T& (T a number)             <- T* (a by-reference number, `out float`)
//   results: ScriptingObject* -> any script object; an engine value E -> its script structure;
//   otherwise the same type
#pragma once

#include <cstddef>
#include <type_traits>

#include "Platform/Oxbind/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"

// The script structure that has the engine value type's layout; each specialisation comes with
// static_asserts of that layout (ValueTypeLayouts.h).
template<class Engine>
struct ScriptValueOf
{
};

namespace BindingSignature
{
template<class S>
inline constexpr bool kIsScriptObject = std::is_base_of_v<System::Object, S>;
template<class S>
inline constexpr bool kIsProxy = std::is_base_of_v<QuarnEngine::Object, S>;

template<class E, class = void>
struct HasScriptValue : std::false_type
{
};
template<class E>
struct HasScriptValue<E, std::void_t<typename ScriptValueOf<E>::Type>> : std::true_type
{
};

template<class E, class S>
constexpr bool StructureFits();

template<class Native, class Script>
struct ArgumentFits : std::bool_constant<std::is_same_v<Native, Script> || StructureFits<Native, Script>()>
{
};
template<class T>
struct ArgumentFits<T&, T*> : std::bool_constant<std::is_arithmetic_v<T>>
{
};
template<class T, class S>
struct ArgumentFits<ReadOnlyScriptingObjectOfType<T>, S*> : std::bool_constant<kIsProxy<S>>
{
};
template<class T, class S>
struct ArgumentFits<ScriptingObjectOfType<T>, S*> : std::bool_constant<kIsProxy<S>>
{
};
template<class T, class S>
struct ArgumentFits<ScriptingObjectWithIntPtrField<T>, S*> : std::bool_constant<kIsScriptObject<S>>
{
};
template<class S>
struct ArgumentFits<ScriptingObject*, S*> : std::bool_constant<kIsScriptObject<S>>
{
};
template<>
struct ArgumentFits<ICallString, System::String*> : std::true_type
{
};
template<>
struct ArgumentFits<unsigned char, bool> : std::true_type
{
};

template<class E, class S>
constexpr bool StructureFits()
{
    if constexpr (HasScriptValue<E>::value)
        return std::is_same_v<typename ScriptValueOf<E>::Type, S> && std::is_trivially_copyable_v<E> &&
               std::is_trivially_copyable_v<S>;
    else
        return false;
}
template<class E, class S>
struct ArgumentFits<const E&, S*> : std::bool_constant<StructureFits<E, S>()>
{
};
template<class E, class S>
struct ArgumentFits<E&, S*> : std::bool_constant<StructureFits<E, S>()>
{
};
template<class E, class S>
struct ArgumentFits<const E*, S*> : std::bool_constant<StructureFits<E, S>()>
{
};

template<class Native, class Script>
constexpr bool ScalarFits()
{
    if constexpr (std::is_same_v<Native, Script>)
        return true;
    else if constexpr (std::is_enum_v<Script>)
        return std::is_same_v<Native, int> && std::is_same_v<std::underlying_type_t<Script>, int32_t>;
    else
        return false;
}

template<class Native, class Script>
constexpr bool Fits()
{
    return ArgumentFits<Native, Script>::value || ScalarFits<Native, Script>();
}

template<class Native, class Script>
constexpr bool ResultFits()
{
    if constexpr (std::is_same_v<Native, ScriptingObject*> && std::is_pointer_v<Script>)
        return kIsScriptObject<std::remove_pointer_t<Script>>;
    else
        return ScalarFits<Native, Script>() || StructureFits<Native, Script>();
}

template<class NativeSignature, class ScriptSignature>
struct SignatureFits : std::false_type
{
};
template<class NR, class... NA, class SR, class... SA>
struct SignatureFits<NR (*)(NA...), SR(SA...)>
{
    static constexpr bool Check()
    {
        if constexpr (sizeof...(NA) != sizeof...(SA))
            return false;
        else
            return ResultFits<NR, SR>() && (Fits<NA, SA>() && ...);
    }
    static constexpr bool value = Check();
};

void Register(const char* scriptName, const void* function);
} // namespace BindingSignature

template<class ScriptSignature, class NativeFunction>
void RegisterBinding(const char* scriptName, NativeFunction function)
{
    static_assert(BindingSignature::SignatureFits<NativeFunction, ScriptSignature>::value,
                  "the binding does not take what its script-side slot passes (see its row in InternalCalls.h)");
    BindingSignature::Register(scriptName, reinterpret_cast<const void*>(function));
}

#define QUARN_DEFINE_ICALL_REGISTRAR(Slot, Name, Native, Result, Arguments) \
    void Register_QuarnEngine_##Slot();                                       \
    void Register_QuarnEngine_##Slot() { RegisterBinding<Result Arguments>(Name, &Native); }
#define QUARN_DECLARE_ICALL_REGISTRAR(Slot, Name, Native, Result, Arguments) void Register_QuarnEngine_##Slot();
