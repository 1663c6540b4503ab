/*
 * Keeps the two numbers of a 2D material and stores them by name. They start at 0.4 and 0; Reset
 * returns to the same pair, and CheckConsistency limits each to the range 0 to 100000.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(PhysicsMaterial2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PhysicsMaterial2D)

namespace
{
const float kMaxMaterialValue = 100000.0F;

float ClampMaterialValue(float value)
{
    // NaN fails both tests and becomes 0 as well.
    if (!(value >= 0.0F))
        return 0.0F;
    return value > kMaxMaterialValue ? kMaxMaterialValue : value;
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Friction(0.4F), m_Bounciness(0.0F)
{
}

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The class adds no object references, so a remap pass has only the base class's data to
    // visit.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Friction, "friction", kSettingsFieldMask);
        transfer.Transfer(m_Bounciness, "bounciness", kSettingsFieldMask);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PhysicsMaterial2D)

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4F;
    m_Bounciness = 0.0F;
}

// SetFriction and SetBounciness store their argument unclamped; the limits are applied here.
void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}
