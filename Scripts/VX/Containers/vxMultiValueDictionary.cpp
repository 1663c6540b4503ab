/*
 * Declares the map's two-parameter generic definition once, on first call, with the dictionary's
 * definition as its base.
 */
#include "Scripts/VX/Containers/vxMultiValueDictionary.h"

Oxbind::TypeInfo* vx::vxMultiValueDictionaryDefinition()
{
    static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericDefinition(
        "vx", "vxMultiValueDictionary`2", 2, System::Collections::Generic::DictionaryDefinition());
    return s_Class;
}
