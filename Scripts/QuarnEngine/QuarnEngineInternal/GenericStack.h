// QuarnEngineInternal.GenericStack: the class library's stack of objects under the interface's own
// name.
#pragma once

#include "Platform/Oxbind/Stack.h"

namespace QuarnEngineInternal
{
class GenericStack : public System::Collections::Stack
{
    OXBIND_CLASS(GenericStack, System::Collections::Stack)
public:
    GenericStack() = default;
};
} // namespace QuarnEngineInternal
