// vx.vxReference_OneOwner_Object: a reference asset that records which component made a generated
// resource and, when it owns it, destroys it with itself. The owner is not serialized, so a copied or
// reloaded component finds no owner (or another one) and makes its own.
#pragma once

#include "Scripts/QuarnEngine/ScriptableObject.h"

namespace vx
{
using Oxbind::Ref;

class vxReference_OneOwner_Object : public QuarnEngine::ScriptableObject
{
    OXBIND_CLASS(vxReference_OneOwner_Object, QuarnEngine::ScriptableObject)
public:
    Ref<QuarnEngine::Object> get_Reference() { return m_rReference; }
    void set_Reference(Ref<QuarnEngine::Object> value) { m_rReference = value; }
    Ref<QuarnEngine::Object> get_Owner() { return m_rOwner; }
    void Create(Ref<QuarnEngine::Object> a_rReference, Ref<QuarnEngine::Object> a_rOwner, bool a_bOwnResource);

private:
    bool m_bOwnResource = false;
    Ref<QuarnEngine::Object> m_rReference;
    Ref<QuarnEngine::Object> m_rOwner;

    void OnDestroy();
};
} // namespace vx
