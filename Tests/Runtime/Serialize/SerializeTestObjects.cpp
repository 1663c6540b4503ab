/*
 * Defines what the three test classes store: each Transfer hands over the base class's fields
 * first and then its own, and this order is the stored order. One class can also log its loads and
 * reference passes.
 */
#include "Tests/Runtime/Serialize/SerializeTestObjects.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Points to a vector owned by the caller; it must be null again before that vector is destroyed,
// or the next holder logs through a dangling pointer.
std::vector<std::string>* gReferenceHolderEvents = nullptr;

IMPLEMENT_CLASS(TestNamedAsset)
IMPLEMENT_CLASS(ReferenceHolder)
IMPLEMENT_CLASS(VaryingLayout)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TestNamedAsset)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ReferenceHolder)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(VaryingLayout)

template<class TransferFunction>
void TestNamedAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_A, "m_A");
    transfer.Transfer(m_B, "m_B");
}

template<class TransferFunction>
void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    // The note comes after m_Value, which a load has only just filled in, and before the
    // references. Transfers that neither remap nor read add nothing.
    if (gReferenceHolderEvents != nullptr)
    {
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            gReferenceHolderEvents->push_back("visit " + std::to_string(m_Value));
        else if constexpr (TransferFunction::kIsReading)
            gReferenceHolderEvents->push_back("load " + std::to_string(m_Value));
    }
    transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
    transfer.Transfer(m_Weak, "m_Weak");
    transfer.Transfer(m_Immediate, "m_Immediate", kStrongPPtrMask | kHierarchyReferenceMask);
    transfer.Transfer(m_StrongList, "m_StrongList", kStrongPPtrMask);
    transfer.Transfer(m_Table, "m_Table");
    transfer.Transfer(m_Set, "m_Set", kNotEditableMask);
}

template<class TransferFunction>
void VaryingLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    // The hasExtra flag is not stored itself, so it must be set on the object before a read;
    // otherwise m_Extra is skipped.
    if (hasExtra)
        transfer.Transfer(m_Extra, "m_Extra");
}

void RegisterSerializeTestClasses()
{
    RegisterClass_TestNamedAsset();
    RegisterClass_ReferenceHolder();
    RegisterClass_VaryingLayout();
}
