// System.Delegate and System.MulticastDelegate, as records only: script classes may declare delegate
// types and fields of them (the serializer skips such fields); making and invoking delegates is not
// there yet.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace System
{
class Delegate : public Object
{
    OXBIND_CLASS(Delegate, Object)
};

class MulticastDelegate : public Delegate
{
    OXBIND_CLASS(MulticastDelegate, Delegate)
};
} // namespace System
