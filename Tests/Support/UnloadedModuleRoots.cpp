// Under LeakSanitizer, what a module unloaded by dlclose still pointed to stays reachable.
//
// The leak checker counts a block as reachable when a word in a loaded module's data points to it.
// The graphics driver keeps allocations for the life of its load in its globals, and it is unloaded
// whenever the EGL display is terminated, which is how a process changes its OpenGL ES version
// (Mesa fixes the version a display reports once per load of the driver). Its blocks would then be
// reported as leaks, from a module no longer there to name in a suppression, on some machines and
// not others. Every test program links this file: it takes the place of dlclose, copies the
// writable segments of the loaded modules first, and keeps, of the modules the call unloaded, the
// words that point outside every module, in a block the program holds. Only words an unloaded
// module held are kept, so a leak of the program's own is still reported.
// A call may come often (the driver opens and closes modules of its own), so only what could hold a
// heap pointer is read: not the modules loaded with the program, which are never unloaded, and not
// a module's relocation-read-only part, which is sealed before any of its code runs.
#include "QuarnConfig.h"

#if QUARN_SANITIZE_ADDRESS

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Range
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

struct Module
{
    std::string name;
    uintptr_t base = 0;
    std::vector<Range> loaded;   // every loadable segment
    std::vector<Range> writable; // and the writable ones, whose words may point into the heap
    Range relro;                 // the part of them sealed read-only after relocation
    std::vector<uintptr_t> words;
};

pthread_mutex_t g_Lock = PTHREAD_MUTEX_INITIALIZER;
// Never freed: the checker scans it for as long as the program runs.
std::vector<uintptr_t>* g_KeptWords = nullptr;
// The modules loaded with the program (before main): never unloaded.
std::vector<Module>* g_StartModules = nullptr;

// The program itself is left out: it is never unloaded, and its globals carry the address
// sanitizer's poisoned red zones.
std::vector<Module> LoadedModules()
{
    std::vector<Module> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
                return 0;
            Module module;
            module.name = info->dlpi_name;
            module.base = info->dlpi_addr;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_GNU_RELRO)
                    module.relro = {begin, begin + segment.p_memsz};
                if (segment.p_type != PT_LOAD)
                    continue;
                module.loaded.push_back({begin, begin + segment.p_memsz});
                if (segment.p_flags & PF_W)
                    module.writable.push_back({begin, begin + segment.p_memsz});
            }
            static_cast<std::vector<Module>*>(out)->push_back(std::move(module));
            return 0;
        },
        &modules);
    return modules;
}

// The sorted segments of the loaded modules: a word that points into one, loaded or gone, is no
// heap pointer.
class ModuleSegments
{
public:
    explicit ModuleSegments(const std::vector<Module>& modules)
    {
        for (const Module& module : modules)
            m_Ranges.insert(m_Ranges.end(), module.loaded.begin(), module.loaded.end());
        std::sort(m_Ranges.begin(), m_Ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    }
    bool Holds(uintptr_t word) const
    {
        auto it = std::upper_bound(m_Ranges.begin(), m_Ranges.end(), word, [](uintptr_t w, const Range& r) { return w < r.begin; });
        return it != m_Ranges.begin() && word < std::prev(it)->end;
    }

private:
    std::vector<Range> m_Ranges;
};

// The words of the range that may point into the heap: neither 0 nor into a module.
__attribute__((no_sanitize("address"))) void CopyWords(const Range& range, const ModuleSegments& segments, std::vector<uintptr_t>& words)
{
    const uintptr_t first = (range.begin + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
    for (uintptr_t at = first; at + sizeof(uintptr_t) <= range.end; at += sizeof(uintptr_t))
    {
        const uintptr_t word = *reinterpret_cast<const volatile uintptr_t*>(at);
        if (word != 0 && !segments.Holds(word))
            words.push_back(word);
    }
}

// A writable range without the module's relocation-read-only part (at its start or its end).
Range Unsealed(const Range& range, const Range& relro)
{
    Range rest = range;
    if (relro.begin < relro.end && relro.begin <= rest.begin && relro.end > rest.begin)
        rest.begin = std::min(relro.end, rest.end);
    if (relro.begin < relro.end && relro.begin > rest.begin && relro.begin < rest.end && relro.end >= rest.end)
        rest.end = relro.begin;
    return rest;
}

bool SameModule(const Module& a, const Module& b)
{
    return a.base == b.base && a.name == b.name;
}

bool LoadedWithTheProgram(const Module& module)
{
    return g_StartModules != nullptr &&
           std::any_of(g_StartModules->begin(), g_StartModules->end(), [&module](const Module& m) { return SameModule(m, module); });
}

__attribute__((constructor(101))) void NoteTheProgramsModules()
{
    g_StartModules = new std::vector<Module>(LoadedModules());
}
} // namespace

extern "C" int dlclose(void* handle) noexcept
{
    using Dlclose = int (*)(void*);
    static const Dlclose next = reinterpret_cast<Dlclose>(dlsym(RTLD_NEXT, "dlclose"));

    pthread_mutex_lock(&g_Lock);
    std::vector<Module> before = LoadedModules();
    const ModuleSegments segments(before);
    for (Module& module : before)
        if (!LoadedWithTheProgram(module))
            for (const Range& range : module.writable)
                CopyWords(Unsealed(range, module.relro), segments, module.words);
    const int result = next(handle);
    const std::vector<Module> after = LoadedModules();

    for (const Module& module : before)
    {
        const bool unloaded =
            std::none_of(after.begin(), after.end(), [&module](const Module& m) { return SameModule(m, module); });
        if (!unloaded)
            continue;
        if (g_KeptWords == nullptr)
            g_KeptWords = new std::vector<uintptr_t>;
        g_KeptWords->insert(g_KeptWords->end(), module.words.begin(), module.words.end());
    }
    pthread_mutex_unlock(&g_Lock);
    return result;
}

#endif
