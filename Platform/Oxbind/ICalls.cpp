// The internal-call table: native functions registered by name (before or after start-up) and
// resolved by the full name, then by the part before "(".
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/Internal/Runtime.h"

namespace
{
// Keeps one process-wide map from call name to native function address, with the mutex that each
// registration and lookup locks. Both are function-local statics, built on first use, so a
// registration made from another static initialiser finds them ready. Resolving wraps the plain
// lookup and turns its null result into a fatal error.
std::mutex& TableMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::map<std::string, const void*>& Table()
{
    static std::map<std::string, const void*> s_Table;
    return s_Table;
}
} // namespace

void oxbind_add_internal_call(const char* name, const void* function)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    // Registering a name again replaces the earlier function.
    Table()[name] = function;
}

const void* oxbind_lookup_internal_call(const char* fullName)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(fullName);
    if (it != Table().end())
        return it->second;
    const char* paren = std::strchr(fullName, '(');
    if (paren == nullptr)
        return nullptr;
    // With "A::B(int)" absent, "A::B" is tried, so an entry holding a signature wins over the bare
    // name.
    it = Table().find(std::string(fullName, paren));
    return it != Table().end() ? it->second : nullptr;
}

const void* oxbind_resolve_internal_call(const char* fullName)
{
    if (const void* function = oxbind_lookup_internal_call(fullName))
        return function;
    const char* paren = std::strchr(fullName, '(');
    std::string shortName = paren != nullptr ? std::string(fullName, paren) : std::string(fullName);
    Oxbind::Internal::FatalError("the internal call %s is not registered (no native function under \"%s\" or \"%s\")",
                                 fullName, fullName, shortName.c_str());
}

const void* Oxbind::Internal::ResolveInternalCall(const char* fullName)
{
    return oxbind_resolve_internal_call(fullName);
}
