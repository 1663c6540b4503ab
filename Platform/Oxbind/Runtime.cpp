// Start-up of the run time, its configuration, the domain and the assemblies.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace
{
// Assigned as the last step of oxbind_init, so a non-null value means start-up ran to its end;
// until then oxbind_domain_get returns null.
OxbindDomain* g_Domain = nullptr;
OxbindAssembly g_Corlib;
// Recursive because oxbind_domain_assembly_open holds it while a bind function runs: a bind
// function that opens or registers another assembly locks it again on the same thread, which would
// deadlock a plain mutex.
std::recursive_mutex g_AssemblyMutex;
std::map<std::string, OxbindAssembly*>& g_Assemblies = *new std::map<std::string, OxbindAssembly*>(); // by file name; never destroyed

std::string g_ConfigDirectory;
std::vector<std::string> g_CommandLine;
int g_UnhandledExceptionPolicy = 0;
void (*g_UnhandledHandler)(OxbindException*, void*) = nullptr;
void* g_UnhandledUserData = nullptr;

// Strips one trailing ".dll": "Game.dll" gives "Game". The match is case-sensitive, and a name
// that is just ".dll" stays whole, so the result is not emptied.
std::string AssemblyNameOf(const std::string& fileName)
{
    if (fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, ".dll") == 0)
        return fileName.substr(0, fileName.size() - 4);
    return fileName;
}

// Tries the exact key first, then the name with ".dll" added, so both "mscorlib" and
// "mscorlib.dll" find the core library. It takes no lock itself; the caller must hold
// g_AssemblyMutex.
OxbindAssembly* FindAssembly(const char* name)
{
    auto it = g_Assemblies.find(name);
    if (it == g_Assemblies.end())
        it = g_Assemblies.find(std::string(name) + ".dll");
    return it == g_Assemblies.end() ? nullptr : it->second;
}
} // namespace

namespace Oxbind::Internal
{
OxbindImage* CorlibImage()
{
    return &g_Corlib.image;
}

// The core library comes first and is skipped in the loop because it is in the map too; the rest
// follow in file name order. Registered assemblies that were not opened are left out. The result
// is a copy, so callers walk it without holding the lock.
std::vector<OxbindImage*> LoadedImages()
{
    std::lock_guard<std::recursive_mutex> lock(g_AssemblyMutex);
    std::vector<OxbindImage*> images{&g_Corlib.image};
    for (const auto& [name, assembly] : g_Assemblies)
        if (assembly != &g_Corlib && assembly->loaded)
            images.push_back(&assembly->image);
    return images;
}

OxbindImage* LoadedImageOf(const std::string& assemblyName)
{
    for (OxbindImage* image : LoadedImages())
        if (image->assemblyName == assemblyName)
            return image;
    return nullptr;
}

// An installed handler replaces the stderr report and also receives a null exception; only the
// fallback turns null into "(null)".
void ReportUnhandledException(System::Exception* exception)
{
    if (g_UnhandledHandler != nullptr)
    {
        g_UnhandledHandler(exception, g_UnhandledUserData);
        return;
    }
    std::string text = exception != nullptr ? ScriptException(Ref<Exception>::FromObject(exception)).Describe() : "(null)";
    std::fprintf(stderr, "Oxbind: unhandled exception: %s\n", text.c_str());
}
} // namespace Oxbind::Internal

// A repeated call returns the existing domain and ignores its argument. The core library is marked
// loaded without a bind function, since RegisterCorlib fills it here rather than
// oxbind_domain_assembly_open.
OxbindDomain* oxbind_init(const char* rootDomainName)
{
    if (g_Domain != nullptr)
        return g_Domain;
    InitializeHeap();
    g_Corlib.image.name = "mscorlib.dll";
    g_Corlib.image.assemblyName = "mscorlib";
    g_Corlib.image.assembly = &g_Corlib;
    g_Corlib.loaded = true;
    {
        std::lock_guard<std::recursive_mutex> lock(g_AssemblyMutex);
        g_Assemblies[g_Corlib.image.name] = &g_Corlib;
    }
    AttachMainThread();
    System::Object* probe = RawNew(System::Object::StaticClass());
    // The static_cast shifts the pointer if the OxbindObject base lies at an offset inside
    // System.Object. Comparing both as void* exposes such a shift, and start-up stops before any
    // handle is given out.
    if (static_cast<void*>(static_cast<OxbindObject*>(probe)) != static_cast<void*>(probe))
        FatalError("the engine handle OxbindObject does not start System.Object");
    RegisterCorlib();
    PrepareOutOfMemory();
    g_Domain = new OxbindDomain{rootDomainName != nullptr ? rootDomainName : ""};
    return g_Domain;
}

void oxbind_set_config_dir(const char* directory)
{
    g_ConfigDirectory = directory != nullptr ? directory : "";
}

// The pointer is into g_ConfigDirectory and holds only until the next oxbind_set_config_dir.
const char* oxbind_get_config_dir()
{
    return g_ConfigDirectory.c_str();
}

void oxbind_set_commandline_arguments(int argc, const char* argv[], const char*)
{
    // Copies the strings, so argv may be released afterwards. A negative argc counts as 0 and
    // leaves an empty list.
    g_CommandLine.assign(argv, argv + (argc > 0 ? argc : 0));
}

int oxbind_get_commandline_argument_count()
{
    return static_cast<int>(g_CommandLine.size());
}

const char* oxbind_get_commandline_argument(int index)
{
    return index >= 0 && index < static_cast<int>(g_CommandLine.size()) ? g_CommandLine[static_cast<size_t>(index)].c_str()
                                                                         : nullptr;
}

void oxbind_runtime_unhandled_exception_policy_set(int policy)
{
    g_UnhandledExceptionPolicy = policy;
}

int oxbind_runtime_unhandled_exception_policy_get()
{
    return g_UnhandledExceptionPolicy;
}

void oxbind_set_unhandled_exception_handler(void (*handler)(OxbindException*, void*), void* userData)
{
    g_UnhandledHandler = handler;
    g_UnhandledUserData = userData;
}

void oxbind_free(void* memory)
{
    std::free(memory);
}

// Only records the bind function; it runs when the assembly is first opened. The first
// registration of a file name wins, and a later one is ignored together with its bind function.
void oxbind_register_assembly(const char* fileName, void (*bind)(AssemblyBuilder&))
{
    std::lock_guard<std::recursive_mutex> lock(g_AssemblyMutex);
    if (g_Assemblies.count(fileName) != 0)
        return;
    OxbindAssembly* assembly = new OxbindAssembly();
    assembly->image.name = fileName;
    assembly->image.assemblyName = AssemblyNameOf(fileName);
    assembly->image.assembly = assembly;
    assembly->bind = bind;
    g_Assemblies[fileName] = assembly;
}

OxbindDomain* oxbind_domain_get()
{
    return g_Domain;
}

OxbindAssembly* oxbind_domain_assembly_open(OxbindDomain*, const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_AssemblyMutex);
    OxbindAssembly* assembly = FindAssembly(name);
    if (assembly != nullptr && !assembly->loaded)
    {
        // Set before binding, so that a cycle ends: if the bind function of A opens B and that of
        // B opens A, the inner open of A returns at once instead of binding twice. Other threads
        // wait on the lock until binding is done.
        assembly->loaded = true;
        AssemblyBuilder builder(&assembly->image);
        if (assembly->bind != nullptr)
            assembly->bind(builder);
    }
    return assembly;
}

OxbindImage* oxbind_assembly_get_image(OxbindAssembly* assembly)
{
    return &assembly->image;
}

OxbindImage* oxbind_get_corlib()
{
    return &g_Corlib.image;
}

// Gives the name without extension, "Game", where oxbind_image_get_filename gives the registered
// "Game.dll". Both pointers belong to the image.
const char* oxbind_image_get_name(OxbindImage* image)
{
    return image->assemblyName.c_str();
}

const char* oxbind_image_get_filename(OxbindImage* image)
{
    return image->name.c_str();
}
