#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <zlib.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Threads/SimpleLock.h"

namespace
{
// Keys are the table's own copies (short ones inside the node, one cache line per step of a
// look-up). They compare as unsigned bytes, like strcmp: byte order is the walk order
// InitBy28BitHash relies on.
// The table lives for the process, like the numbers static initialisers keep: it comes from the
// fallback heap (label StaticString), which the run-time clean-up leaves standing, so a later
// engine in the same process finds it intact and hands out the same numbers.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStaticStringId> > PropertyNameKey;
typedef std::map<PropertyNameKey, int, std::less<>, stl_allocator<std::pair<const PropertyNameKey, int>, kMemStaticStringId> > PropertyNameMap;

PropertyNameMap* gPropertyNameMap = nullptr;
// Never reset: numbers handed out before a clean-up stay distinct from later ones.
int gNextUserIndex = 0;

// The loading thread interns names while it reads saved properties, so every table access takes
// this lock (a free one costs one atomic add, which keeps interning close to a bare map look-up).
// Built in place and never destroyed: static initialisers and static destruction of other modules
// intern and clean up in no fixed order relative to this file.
SimpleLock& NameTableLock()
{
    alignas(SimpleLock) static unsigned char storage[sizeof(SimpleLock)];
    static SimpleLock* lock = new (storage) SimpleLock();
    return *lock;
}

const char kNonInit[] = "<noninit>";
}

namespace Lumaform
{
void FastPropertyName::Init(const char* name)
{
    index = -1;
    if (name == nullptr)
        return;
    SimpleLock::AutoLock lock(NameTableLock());
    if (gPropertyNameMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gPropertyNameMap = QUARN_NEW(PropertyNameMap, kMemStaticString)();
    }

    const std::string_view key(name);
    PropertyNameMap::const_iterator found = gPropertyNameMap->find(key);
    if (found != gPropertyNameMap->end())
    {
        index = found->second;
        return;
    }

    int builtin = 0;
    if (IsVectorBuiltinParam(name, &builtin))
        index = int(uint32_t(builtin) | kTagBuiltinVector);
    else if (IsMatrixBuiltinParam(name, &builtin))
        index = int(uint32_t(builtin) | kTagBuiltinMatrix);
    else if (IsTexEnvBuiltinParam(name, &builtin))
        index = int(uint32_t(builtin) | kTagBuiltinTexEnv);
    else
        index = gNextUserIndex++;

    gPropertyNameMap->insert(std::make_pair(PropertyNameKey(key), index));
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNonInit;
    switch (Tag())
    {
        case kTagBuiltinMatrix: return GetBuiltinMatrixParamName(BuiltinIndex());
        case kTagBuiltinTexEnv: return GetBuiltinTexEnvParamName(BuiltinIndex());
        case kTagBuiltinVector: return GetBuiltinVectorParamName(BuiltinIndex());
        default: break;
    }

    // Linear: serves messages and serialization only.
    SimpleLock::AutoLock lock(NameTableLock());
    if (gPropertyNameMap == nullptr)
        return kNonInit;
    for (PropertyNameMap::const_iterator it = gPropertyNameMap->begin(); it != gPropertyNameMap->end(); ++it)
        if (it->second == index)
            return it->first.c_str();
    return kNonInit;
}

void FastPropertyName::InitBy28BitHash(unsigned int hash)
{
    index = -1;
    SimpleLock::AutoLock lock(NameTableLock());
    if (gPropertyNameMap == nullptr)
        return;
    for (PropertyNameMap::const_iterator it = gPropertyNameMap->begin(); it != gPropertyNameMap->end(); ++it)
        if (GenerateFastPropertyName28BitHash(it->first.c_str()) == hash)
            index = it->second;
}

unsigned int GenerateFastPropertyName28BitHash(const char* name)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return unsigned(crc) & 0x0FFFFFFFu;
}

void CleanupFastPropertyNames()
{
    SimpleLock::AutoLock lock(NameTableLock());
    if (gPropertyNameMap != nullptr)
        QUARN_DELETE(gPropertyNameMap, kMemStaticString);
    CleanupBuiltinShaderParamNames();
}
}
