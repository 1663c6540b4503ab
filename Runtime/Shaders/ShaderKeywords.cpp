#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

ShaderKeywordSet g_ShaderKeywords;

namespace
{
// From the fallback heap (label StaticString), like the property names: keyword numbers cached by
// statics stay valid in a later engine of the process, which the run-time clean-up must not break.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStaticStringId> > KeywordName;
typedef std::map<KeywordName, int, std::less<>, stl_allocator<std::pair<const KeywordName, int>, kMemStaticStringId> > KeywordMap;

KeywordMap* s_KeywordMap = nullptr;

// The order is fixed: the light-type keywords must stay at 0 to 4.
const char* const kBuiltinKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};

// Shaders and materials read on the loading thread register keywords too.
Mutex& KeywordMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}

int CreateLocked(const char* name)
{
    if (s_KeywordMap == nullptr)
        keywords::Initialize();
    KeywordMap::const_iterator found = s_KeywordMap->find(name);
    if (found != s_KeywordMap->end())
        return found->second;
    const int count = int(s_KeywordMap->size());
    if (count >= kMaxShaderKeywords)
        return count;
    s_KeywordMap->insert(std::make_pair(KeywordName(name), count));
    return count;
}
}

namespace keywords
{
int Create(const char* name)
{
    if (name == nullptr)
        return -1;
    Mutex::AutoLock lock(KeywordMutex());
    return CreateLocked(name);
}

void Initialize()
{
    Mutex::AutoLock lock(KeywordMutex());
    if (s_KeywordMap != nullptr)
        return;
    s_KeywordMap = QUARN_NEW(KeywordMap, kMemStaticString)();
    for (const char* name : kBuiltinKeywords)
        CreateLocked(name);
}

void Cleanup()
{
    Mutex::AutoLock lock(KeywordMutex());
    if (s_KeywordMap != nullptr)
        QUARN_DELETE(s_KeywordMap, kMemStaticString);
}
}
