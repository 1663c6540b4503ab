/*
 * Declares the shared Action`1 definition on first use and binds it as sealed, with a void Invoke
 * taking the first type argument.
 */
#include "Platform/Oxbind/Action.h"

#include "Platform/Oxbind/ClassBuilder.h"

void System::Action1Body::Bind(Oxbind::ClassBuilder<Action1Body>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Oxbind::GenericArgument<0>>();
}

Oxbind::TypeInfo* System::Action1Body::Definition()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareSharedGeneric<Action1Body>("System", "Action`1", 1, MulticastDelegate::StaticClass());
    return s_Class;
}
