#include "Runtime/Serialize/TransferNameConversions.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

static AllowNameConversions* gAllowNameConversions = nullptr;
static RegisterRuntimeInitializeAndCleanup gNameConversionInitialization(InitializeGlobalNameConversion, CleanupGlobalNameConversion);

AllowNameConversions::~AllowNameConversions()
{
    if (!m_OwnsNames)
        return;
    for (ConversionMap::iterator i = m_Conversions.begin(); i != m_Conversions.end(); ++i)
    {
        for (OldNames::iterator name = i->second.begin(); name != i->second.end(); ++name)
            QUARN_FREE(kMemSerialization, const_cast<char*>(*name));
        QUARN_FREE(kMemSerialization, const_cast<char*>(i->first.first));
        QUARN_FREE(kMemSerialization, const_cast<char*>(i->first.second));
    }
}

const char* AllowNameConversions::Copy(const char* name) const
{
    size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemSerialization, length));
    std::memcpy(copy, name, length);
    return copy;
}

void AllowNameConversions::Add(const char* typeName, const char* oldName, const char* newName)
{
    ConversionMap::iterator found = m_Conversions.find(Key(typeName, newName));
    if (found == m_Conversions.end())
    {
        Key key = m_OwnsNames ? Key(Copy(typeName), Copy(newName)) : Key(typeName, newName);
        found = m_Conversions.insert(std::make_pair(key, OldNames())).first;
    }
    if (!m_OwnsNames)
    {
        found->second.insert(oldName);
        return;
    }
    const char* copy = Copy(oldName);
    if (!found->second.insert(copy).second)
        QUARN_FREE(kMemSerialization, const_cast<char*>(copy));
}

const AllowNameConversions::OldNames* AllowNameConversions::Find(const char* typeName, const char* newName) const
{
    ConversionMap::const_iterator found = m_Conversions.find(Key(typeName, newName));
    return found != m_Conversions.end() ? &found->second : nullptr;
}

bool AllowNameConversions::IsAllowed(const char* typeName, const char* oldName, const char* newName) const
{
    const OldNames* names = Find(typeName, newName);
    return names != nullptr && names->count(oldName) != 0;
}

void RegisterAllowNameConversion(AllowNameConversions& conversions, const char* typeName, const char* oldName, const char* newName)
{
    conversions.Add(typeName, oldName, newName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    AssertMsg(gAllowNameConversions != nullptr, "RegisterAllowNameConversion(%s, %s, %s) before the registry exists", typeName, oldName, newName);
    if (gAllowNameConversions != nullptr)
        gAllowNameConversions->Add(typeName, oldName, newName);
}

AllowNameConversions* GetAllowNameConversions()
{
    return gAllowNameConversions;
}

void InitializeGlobalNameConversion()
{
    if (gAllowNameConversions == nullptr)
        gAllowNameConversions = QUARN_NEW(AllowNameConversions, kMemSerialization)(false);
}

void CleanupGlobalNameConversion()
{
    QUARN_DELETE(gAllowNameConversions, kMemSerialization);
}
