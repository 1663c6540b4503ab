#pragma once

// The package of procedural graphs that procedural materials are linked from, with the linked
// data it keeps for clones of its prototypes.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class SubstanceArchive : public NamedObject
{
    REGISTER_DERIVED_CLASS(SubstanceArchive, NamedObject)

public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    int GetBufferSize() const { return int(m_PackageData.size()); }
    void SetPackageData(const void* data, size_t size);

    bool SaveLinkedBinaryData(const std::string& prototypeName, const void* data, size_t size);
    bool IsCloneDataAvailable(const std::string& prototypeName) const;
    const uint8_t* GetLinkedBinaryData(const std::string& prototypeName) const;
    // The kept size: the kit checks linked data against its size, so clones give it too.
    size_t GetLinkedBinaryDataSize(const std::string& prototypeName) const;

    bool m_Pushed = false;
    std::set<std::string> m_PushedPrototypes;

protected:
    ~SubstanceArchive() override;

private:
    dynamic_array<uint8_t> m_PackageData;
    struct LinkedData
    {
        uint8_t* data;
        size_t size;
    };
    std::map<std::string, LinkedData> m_LinkedBinaryData;
};

void RegisterClass_SubstanceArchive();
