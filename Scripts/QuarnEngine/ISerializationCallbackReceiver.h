// QuarnEngine.ISerializationCallbackReceiver: the engine calls OnBeforeSerialize before it writes a
// script object's fields and OnAfterDeserialize after it read them.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class ISerializationCallbackReceiver : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};
} // namespace QuarnEngine
