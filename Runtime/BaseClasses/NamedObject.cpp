/*
 * Gives objects a name, stored under the object's own memory label and serialized as "m_Name"
 * after the base class's data. Transfer picks its branch at compile time, by whether the transfer
 * describes the layout, reads or writes.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>
#include <string>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(NamedObject)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NamedObject)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

NamedObject::~NamedObject()
{
}

void NamedObject::SetName(char const* name)
{
    // An unchanged name costs no new assignment, and passing the object's own name returns here
    // before its buffer is touched. The name must not be null.
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        // The node records where the name lives in the object.
        std::string name;
        // The address is that of the real member, while the empty local string only supplies the
        // type's layout.
        transfer.BeginTransfer("m_Name", "string", reinterpret_cast<char*>(&m_Name), kHideInEditorMask);
        SerializeTraits<std::string>::Transfer(name, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        // Read into a temporary, then kept under the object's own label.
        TempString name;
        transfer.Transfer(name, "m_Name", kHideInEditorMask);
        m_Name.assign(name.c_str(), GetMemoryLabel());
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kHideInEditorMask);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NamedObject)
