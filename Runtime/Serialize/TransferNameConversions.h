// The registry of allowed field renames: for a (type name, new field name) key, the old field
// names under which the field may have been stored. The binary readers read by position and do
// not consult it; the scripting serializer passes a registry along its field visitors.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

class AllowNameConversions
{
public:
    struct NameLess
    {
        bool operator()(const char* lhs, const char* rhs) const { return std::strcmp(lhs, rhs) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& lhs, const std::pair<const char*, const char*>& rhs) const
        {
            int type = std::strcmp(lhs.first, rhs.first);
            return type != 0 ? type < 0 : std::strcmp(lhs.second, rhs.second) < 0;
        }
    };
    typedef std::set<const char*, NameLess, stl_allocator<const char*, kMemSerializationId> > OldNames;
    typedef std::pair<const char*, const char*> Key;
    typedef std::map<Key, OldNames, KeyLess, stl_allocator<std::pair<const Key, OldNames>, kMemSerializationId> > ConversionMap;

    // An owning registry keeps copies of the names it is given (serialization label); the global
    // one keeps pointers to string literals.
    explicit AllowNameConversions(bool ownsNames) : m_OwnsNames(ownsNames) {}
    ~AllowNameConversions();
    AllowNameConversions(const AllowNameConversions&) = delete;
    AllowNameConversions& operator=(const AllowNameConversions&) = delete;

    void Add(const char* typeName, const char* oldName, const char* newName);
    // The old names of a field, or null when it has none.
    const OldNames* Find(const char* typeName, const char* newName) const;
    bool IsAllowed(const char* typeName, const char* oldName, const char* newName) const;
    const ConversionMap& GetConversions() const { return m_Conversions; }

private:
    const char* Copy(const char* name) const;

    ConversionMap m_Conversions;
    bool m_OwnsNames;
};

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
void RegisterAllowNameConversion(AllowNameConversions& conversions, const char* typeName, const char* oldName, const char* newName);
// The global registry; null outside the run time's initialise/clean-up span.
AllowNameConversions* GetAllowNameConversions();
void InitializeGlobalNameConversion();
void CleanupGlobalNameConversion();
