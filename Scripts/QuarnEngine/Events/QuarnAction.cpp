/*
 * Registers the listener delegate types: QuarnAction<> as a plain class and arities 1 to 4 as
 * shared generic definitions. The macro writes Bind and Definition for each body, StaticClass of
 * the templates in the header closes a definition over concrete argument types, and
 * ActionDefinition looks definitions up by arity.
 */
#include "Scripts/QuarnEngine/Events/QuarnAction.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;
using Oxbind::GenericArgument;
using Oxbind::TypeInfo;

// The function-local static declares the class on the first call only, so later calls return the
// same record.
TypeInfo* QuarnEngine::Events::QuarnAction<>::StaticClass()
{
    static TypeInfo* const s_Class = Oxbind::Internal::DeclareClass<QuarnAction<>>("QuarnEngine::Events", "QuarnAction");
    return s_Class;
}

void QuarnEngine::Events::QuarnAction<>::Bind(ClassBuilder<QuarnAction<>>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

// N is pasted into the class name and also turned into text: N = 2 gives QuarnAction2Body and the
// name QuarnAction`2, the .NET form for two type parameters.
#define QUARN_ACTION_BODY(N, ...)                                                                                  \
    void QuarnEngine::Events::QuarnAction##N##Body::Bind(ClassBuilder<QuarnAction##N##Body>& c)                    \
    {                                                                                                              \
        c.Sealed();                                                                                                \
        c.DelegateInvoke<void, __VA_ARGS__>();                                                                     \
    }                                                                                                              \
    TypeInfo* QuarnEngine::Events::QuarnAction##N##Body::Definition()                                              \
    {                                                                                                              \
        static TypeInfo* const s_Class = Oxbind::Internal::DeclareSharedGeneric<QuarnAction##N##Body>(            \
            "QuarnEngine::Events", "QuarnAction`" #N, N, System::MulticastDelegate::StaticClass());               \
        return s_Class;                                                                                            \
    }
// The number of GenericArgument placeholders must equal N, since they form the parameter list of
// the delegate's Invoke.
QUARN_ACTION_BODY(1, GenericArgument<0>)
QUARN_ACTION_BODY(2, GenericArgument<0>, GenericArgument<1>)
QUARN_ACTION_BODY(3, GenericArgument<0>, GenericArgument<1>, GenericArgument<2>)
QUARN_ACTION_BODY(4, GenericArgument<0>, GenericArgument<1>, GenericArgument<2>, GenericArgument<3>)
#undef QUARN_ACTION_BODY

TypeInfo* QuarnEngine::Events::EventsInternal::ActionDefinition(int arity)
{
    // Slot 0 is null because QuarnAction<> is not generic. The index is the arity itself, so
    // callers must pass 0 to 4.
    static TypeInfo* const s_Definitions[] = {nullptr, QuarnAction1Body::Definition(), QuarnAction2Body::Definition(),
                                              QuarnAction3Body::Definition(), QuarnAction4Body::Definition()};
    return s_Definitions[arity];
}
