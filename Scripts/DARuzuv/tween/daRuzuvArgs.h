// Reading an argument table, shared by the tween component's files. A value must be of the kind
// asked for: a float32 key holding anything else is System.InvalidCastException, a missing one
// System.NullReferenceException, as in the scripts these stand for.
#pragma once

#include "Scripts/DARuzuv/tween/daRuzuv.h"

namespace Oxbind
{
template <class T>
class ClassBuilder;
}

namespace vx::daRuzuvArgs
{
Ref<System::Object> Get(const Ref<Hashtable>& table, const char* key);
bool Has(const Ref<Hashtable>& table, const char* key);
float GetFloat(const Ref<Hashtable>& table, const char* key);
Ref<System::String> GetString(const Ref<Hashtable>& table, const char* key);
// Exactly the engine's Transform: a derived transform counts as any other value.
bool IsExactTransform(const Ref<System::Object>& value);

// The curves' method records, listed by the class's Bind.
void BindEasingCurves(Oxbind::ClassBuilder<daRuzuv>& c);
} // namespace vx::daRuzuvArgs
