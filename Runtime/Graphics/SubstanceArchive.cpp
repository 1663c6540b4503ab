/*
 * Holds a package of bytes together with one linked data block per prototype name, so that clones
 * can reuse what was linked before. The package travels through Transfer or is replaced by
 * SetPackageData, while the linked blocks are not transferred and stay until the object is
 * destroyed.
 */
#include "Runtime/Graphics/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(SubstanceArchive)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SubstanceArchive)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SubstanceArchive)

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_PackageData(kMemSubstance) {}

SubstanceArchive::~SubstanceArchive()
{
    // The map stores raw pointers, so the blocks copied by SaveLinkedBinaryData have to be freed
    // by hand.
    for (auto& entry : m_LinkedBinaryData)
        QUARN_FREE(kMemSubstance, entry.second.data);
}

// The name (NamedObject), then the package bytes as typeless data.
template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    unsigned size = unsigned(m_PackageData.size());
    // When reading, this call fills in size, so the array is resized after it and before the bytes
    // arrive.
    transfer.TransferTypeless(&size, "m_PackageData");
    if constexpr (TransferFunction::kIsReading)
        m_PackageData.resize_uninitialized(size);
    transfer.TransferTypelessData(size, m_PackageData.data());
}

void SubstanceArchive::SetPackageData(const void* data, size_t size)
{
    m_PackageData.resize_uninitialized(size);
    if (size)
        std::memcpy(m_PackageData.data(), data, size);
}

// Keeps the first block saved under a name: a duplicate name or a failed allocation returns false
// and leaves the map as it was.
bool SubstanceArchive::SaveLinkedBinaryData(const std::string& prototypeName, const void* data, size_t size)
{
    if (m_LinkedBinaryData.count(prototypeName))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // A size of 0 still allocates 1 byte, so an empty block has a non-null pointer.
    uint8_t* copy = static_cast<uint8_t*>(malloc_internal(size ? size : 1, 32, kMemSubstance, kAllowNullResult, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, data, size);
    m_LinkedBinaryData[prototypeName] = LinkedData{copy, size};
    return true;
}

bool SubstanceArchive::IsCloneDataAvailable(const std::string& prototypeName) const
{
    return m_LinkedBinaryData.count(prototypeName) != 0;
}

const uint8_t* SubstanceArchive::GetLinkedBinaryData(const std::string& prototypeName) const
{
    auto it = m_LinkedBinaryData.find(prototypeName);
    return it == m_LinkedBinaryData.end() ? nullptr : it->second.data;
}

size_t SubstanceArchive::GetLinkedBinaryDataSize(const std::string& prototypeName) const
{
    auto it = m_LinkedBinaryData.find(prototypeName);
    return it == m_LinkedBinaryData.end() ? 0 : it->second.size;
}
