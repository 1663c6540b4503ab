/*
 * Supplies the parts of the set that do not depend on its element type: the generic definition
 * behind each instantiation, and the throws behind Insert and GetEnumerator.
 */
#include "Scripts/QuarnEngine.UI/UI/Collections/IndexedSet.h"

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"

Oxbind::TypeInfo* QuarnEngine::UI::Collections::IndexedSetDefinition()
{
    // Built on the first call only, so later instantiations pass the same definition pointer to
    // DeclareGenericClass.
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::UI::Collections", "IndexedSet`1", 1, System::Object::StaticClass());
    return s_Class;
}

void QuarnEngine::UI::Collections::IndexedSetErrors::ThrowInsert()
{
    Oxbind::Ref<System::NotSupportedException> error = Oxbind::New<System::NotSupportedException>();
    error->SetMessage(System::String::New("Random Insertion is semantically invalid, since this structure does not guarantee ordering."));
    Oxbind::Throw(error);
}

void QuarnEngine::UI::Collections::IndexedSetErrors::ThrowEnumerate()
{
    Oxbind::ThrowNew<System::NotImplementedException>();
}
