#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <new>
#include <zlib.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Keys are the table's own copies; byte order is the walk order InitBy28BitHash relies on.
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemShaderId> > PropertyNameMap;

PropertyNameMap* gPropertyNameMap = nullptr;
// Never reset: numbers handed out before a clean-up stay distinct from later ones.
int gNextUserIndex = 0;

// The loading thread interns names while it reads saved properties, so every table access takes
// this lock. Built in place and never destroyed: static initialisers and static destruction of
// other modules intern and clean up in no fixed order relative to this file.
Mutex& NameTableMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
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
    Mutex::AutoLock lock(NameTableMutex());
    if (gPropertyNameMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gPropertyNameMap = QUARN_NEW(PropertyNameMap, kMemShader)();
    }

    PropertyNameMap::const_iterator found = gPropertyNameMap->find(name);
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

    const size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemShader, size));
    std::memcpy(copy, name, size);
    gPropertyNameMap->insert(std::make_pair(copy, index));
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
    Mutex::AutoLock lock(NameTableMutex());
    if (gPropertyNameMap == nullptr)
        return kNonInit;
    for (PropertyNameMap::const_iterator it = gPropertyNameMap->begin(); it != gPropertyNameMap->end(); ++it)
        if (it->second == index)
            return it->first;
    return kNonInit;
}

void FastPropertyName::InitBy28BitHash(unsigned int hash)
{
    index = -1;
    Mutex::AutoLock lock(NameTableMutex());
    if (gPropertyNameMap == nullptr)
        return;
    for (PropertyNameMap::const_iterator it = gPropertyNameMap->begin(); it != gPropertyNameMap->end(); ++it)
        if (GenerateFastPropertyName28BitHash(it->first) == hash)
            index = it->second;
}

unsigned int GenerateFastPropertyName28BitHash(const char* name)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return unsigned(crc) & 0x0FFFFFFFu;
}

void CleanupFastPropertyNames()
{
    Mutex::AutoLock lock(NameTableMutex());
    if (gPropertyNameMap != nullptr)
    {
        for (PropertyNameMap::iterator it = gPropertyNameMap->begin(); it != gPropertyNameMap->end(); ++it)
            QUARN_FREE(kMemShader, const_cast<char*>(it->first));
        QUARN_DELETE(gPropertyNameMap, kMemShader);
    }
    CleanupBuiltinShaderParamNames();
}
}
