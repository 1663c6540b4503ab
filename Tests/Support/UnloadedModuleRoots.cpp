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
#ifdef __SANITIZE_ADDRESS__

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
    std::vector<uintptr_t> words;
};

pthread_mutex_t g_Lock = PTHREAD_MUTEX_INITIALIZER;
// Never freed: the checker scans it for as long as the program runs.
std::vector<uintptr_t>* g_KeptWords = nullptr;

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
                if (segment.p_type != PT_LOAD)
                    continue;
                const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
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

__attribute__((no_sanitize("address"))) void CopyWords(const Range& range, std::vector<uintptr_t>& words)
{
    const uintptr_t first = (range.begin + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
    for (uintptr_t at = first; at + sizeof(uintptr_t) <= range.end; at += sizeof(uintptr_t))
    {
        const uintptr_t word = *reinterpret_cast<const volatile uintptr_t*>(at);
        words.push_back(word);
    }
}

bool SameModule(const Module& a, const Module& b)
{
    return a.base == b.base && a.name == b.name;
}
} // namespace

extern "C" int dlclose(void* handle) noexcept
{
    using Dlclose = int (*)(void*);
    static const Dlclose next = reinterpret_cast<Dlclose>(dlsym(RTLD_NEXT, "dlclose"));

    pthread_mutex_lock(&g_Lock);
    std::vector<Module> before = LoadedModules();
    for (Module& module : before)
        for (const Range& range : module.writable)
            CopyWords(range, module.words);
    const int result = next(handle);
    const std::vector<Module> after = LoadedModules();

    // A word that points into a module, loaded or gone, is no heap pointer.
    std::vector<Range> modules;
    for (const Module& module : before)
        modules.insert(modules.end(), module.loaded.begin(), module.loaded.end());
    std::sort(modules.begin(), modules.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    auto insideAModule = [&modules](uintptr_t word) {
        auto it = std::upper_bound(modules.begin(), modules.end(), word,
                                   [](uintptr_t w, const Range& r) { return w < r.begin; });
        return it != modules.begin() && word < std::prev(it)->end;
    };
    for (const Module& module : before)
    {
        const bool unloaded =
            std::none_of(after.begin(), after.end(), [&module](const Module& m) { return SameModule(m, module); });
        if (!unloaded)
            continue;
        if (g_KeptWords == nullptr)
            g_KeptWords = new std::vector<uintptr_t>;
        for (uintptr_t word : module.words)
            if (word != 0 && !insideAModule(word))
                g_KeptWords->push_back(word);
    }
    pthread_mutex_unlock(&g_Lock);
    return result;
}

#endif
