/*
 * Transfers the asset list after the base class's own data; the references are only stored here,
 * and PreloadLevelOperation::Perform collects their ids for loading.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(PreloadData)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PreloadData)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PreloadData)

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

PreloadData::~PreloadData()
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
