// The collected heap: start-up of the collector, allocation of script objects, the construction
// check, finalisers and the check of where script references are stored.
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind::Internal
{
// The hot end of the current thread's stack while it is attached (Ref.h reads it inline).
__thread const char* t_StackBase = nullptr;

namespace
{
// The objects the current thread is constructing, armed by their allocation (or by a constructor
// run again in place) and claimed by System.Object's constructor. A stack, because the arguments
// of a base-class or delegating constructor may make objects of their own before the object's
// System.Object constructor runs; entries above a claimed one belong to allocations that were
// abandoned (an exception between allocation and construction) and are dropped.
struct PendingConstruction
{
    const void* address;
    TypeInfo* klass;
};
constexpr int kMaxPending = 16;
thread_local PendingConstruction t_Pending[kMaxPending];
thread_local int t_PendingCount = 0;

void Arm(const void* address, TypeInfo* klass)
{
    if (t_PendingCount == kMaxPending)
    {
        std::memmove(&t_Pending[0], &t_Pending[1], sizeof(PendingConstruction) * (kMaxPending - 1));
        --t_PendingCount;
    }
    t_Pending[t_PendingCount++] = {address, klass};
}

// The last few collected-heap blocks and static ranges a reference check accepted (one rebuild
// stores into a handful of objects in turn), kept bit-inverted so that the collector (which may
// scan thread-local storage) does not take them for references.
constexpr int kCheckedRanges = 4;
struct CheckedRange
{
    uintptr_t beginInverted = ~uintptr_t(0);
    uintptr_t endInverted = ~uintptr_t(0);
};
thread_local CheckedRange t_CheckedRanges[kCheckedRanges];
thread_local int t_NextCheckedRange = 0;

void RememberCheckedRange(uintptr_t begin, uintptr_t end)
{
    t_CheckedRanges[t_NextCheckedRange] = {~begin, ~end};
    t_NextCheckedRange = (t_NextCheckedRange + 1) % kCheckedRanges;
}

bool g_HeapInitialized = false;
unsigned g_ScannedKinds = 0; // bit k set: blocks of kind k are scanned

struct AddressRange
{
    uintptr_t begin;
    uintptr_t end;
};
// Writable segments of the loaded program and libraries; never destroyed, as attached threads
// check reference stores against it until the process is gone.
std::vector<AddressRange>& g_StaticRanges = *new std::vector<AddressRange>();

int CollectWritableSegments(dl_phdr_info* info, size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) != 0)
        {
            uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
            g_StaticRanges.push_back({begin, begin + ph.p_memsz});
        }
    }
    return 0;
}

int KindOf(void* block)
{
    return GC_get_kind_and_size(block, nullptr);
}

void GC_CALLBACK RunFinalizer(void* object, void*)
{
    System::Object* o = static_cast<System::Object*>(object);
    try
    {
        ObjectAccess::Finalize(o);
    }
    catch (...)
    {
        ReportUnhandledException(TranslateCurrentException());
    }
}

void* Allocate(TypeInfo* klass, size_t size, bool uncollectable)
{
    RequireAttachedThread();
    void* memory;
    if (klass->pointerFree)
        memory = uncollectable ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(size) : GC_MALLOC_ATOMIC(size);
    else
        memory = uncollectable ? GC_MALLOC_UNCOLLECTABLE(size) : GC_MALLOC(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    if (klass->pointerFree)
        std::memset(memory, 0, size);
    if (klass->hasFinalizer && !uncollectable)
        RegisterFinalizer(static_cast<System::Object*>(memory));
    Arm(memory, klass);
    return memory;
}
} // namespace

void RegisterFinalizer(System::Object* object)
{
    GC_register_finalizer_no_order(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

void FatalError(const char* format, ...)
{
    std::fputs("Oxbind: fatal error: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

void InitializeHeap()
{
    if (g_HeapInitialized)
        return;
    // Script code holds pointers into objects (interface subobjects, `this` of base classes,
    // coroutine frames), so every interior pointer keeps its object alive.
    GC_set_all_interior_pointers(1);
    // Finalisers run only at the main-thread point (oxbind_gc_invoke_finalizers).
    GC_set_finalize_on_demand(1);
    GC_INIT();
    GC_allow_register_threads();

    void* normal = GC_MALLOC(16);
    void* uncollectable = GC_MALLOC_UNCOLLECTABLE(16);
    g_ScannedKinds = (1u << KindOf(normal)) | (1u << KindOf(uncollectable));
    GC_FREE(uncollectable);
    GC_FREE(normal);

    dl_iterate_phdr(&CollectWritableSegments, nullptr);
    std::sort(g_StaticRanges.begin(), g_StaticRanges.end(),
              [](const AddressRange& a, const AddressRange& b) { return a.begin < b.begin; });
    g_HeapInitialized = true;
}

bool IsRuntimeInitialized()
{
    return g_HeapInitialized;
}

bool IsScannedKind(int kind)
{
    return kind >= 0 && kind < 32 && (g_ScannedKinds & (1u << kind)) != 0;
}

void SetCurrentStackBase(const void* base)
{
    t_StackBase = static_cast<const char*>(base);
    for (CheckedRange& range : t_CheckedRanges)
        range = CheckedRange();
}

void RequireAttachedThread()
{
    if (t_StackBase == nullptr) [[unlikely]]
        FatalError("script objects may only be made on the main thread or on a thread attached with "
                   "oxbind_thread_attach (the collector does not see the others)");
}

TypeInfo* ClaimClass(const void* self)
{
    for (int i = t_PendingCount - 1; i >= 0; --i)
        if (t_Pending[i].address == self) [[likely]]
        {
            TypeInfo* klass = t_Pending[i].klass;
            // No stale address stays behind: the collector may scan thread-local storage.
            for (int j = i; j < t_PendingCount; ++j)
                t_Pending[j].address = nullptr;
            t_PendingCount = i;
            return klass;
        }
    FatalError("a script object was constructed at %p outside the collected heap (on the stack, as a member, "
               "or with plain new); script objects are made with Oxbind::New<T>()",
               self);
}

void ArmConstruction(void* object)
{
    Arm(object, static_cast<System::Object*>(object)->GetClass());
}

void* AllocateInstance(TypeInfo* klass)
{
    return Allocate(klass, static_cast<size_t>(klass->instanceSize), false);
}

void* AllocateObject(TypeInfo* klass, size_t size)
{
    return Allocate(klass, size, false);
}

void* AllocateUncollectableObject(TypeInfo* klass, size_t size)
{
    return Allocate(klass, size, true);
}

void* AllocateBuffer(size_t size, bool pointerFree)
{
    RequireAttachedThread();
    void* memory = pointerFree ? GC_MALLOC_ATOMIC(size) : GC_MALLOC(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    if (pointerFree)
        std::memset(memory, 0, size);
    return memory;
}

System::Object* RawNew(TypeInfo* klass)
{
    void* memory = AllocateInstance(klass);
    klass->rawConstruct(memory);
    return static_cast<System::Object*>(memory);
}

int InvokeFinalizers()
{
    if (!IsMainThread())
        FatalError("oxbind_gc_invoke_finalizers called on a thread other than the main thread; finalisers run "
                   "only at the main thread's finaliser point");
    static bool s_Running = false; // a finaliser that reaches the point again does not nest
    if (s_Running)
        return 0;
    s_Running = true;
    int count = GC_invoke_finalizers();
    s_Running = false;
    return count;
}

bool IsScannedLocation(const void* location)
{
    uintptr_t p = reinterpret_cast<uintptr_t>(location);
    char probe;
    // Anything between this frame and the hot end of the stack lies in a live frame of a caller.
    if (t_StackBase != nullptr && p >= reinterpret_cast<uintptr_t>(&probe) && p < reinterpret_cast<uintptr_t>(t_StackBase))
        return true;
    for (const CheckedRange& range : t_CheckedRanges)
        if (p >= ~range.beginInverted && p < ~range.endInverted)
            return true;
    if (void* base = GC_base(const_cast<void*>(location)))
    {
        size_t size = 0;
        int kind = GC_get_kind_and_size(base, &size);
        if (!IsScannedKind(kind))
            return false;
        RememberCheckedRange(reinterpret_cast<uintptr_t>(base), reinterpret_cast<uintptr_t>(base) + size);
        return true;
    }
    auto it = std::upper_bound(g_StaticRanges.begin(), g_StaticRanges.end(), p,
                               [](uintptr_t value, const AddressRange& r) { return value < r.begin; });
    if (it == g_StaticRanges.begin() || p >= std::prev(it)->end)
        return false;
    RememberCheckedRange(std::prev(it)->begin, std::prev(it)->end);
    return true;
}

__attribute__((noinline)) void CheckRefLocation(const void* location)
{
    if (!IsScannedLocation(location))
        FatalError("a script reference was stored at %p, where the collector does not look (C++ heap, "
                   "thread-local storage, or the stack of a thread that is not attached). Keep script references "
                   "in script object fields, List<T>, Dictionary<K,V>, arrays, locals of attached threads or "
                   "statics, and hold them from native memory with Oxbind::Handle<T>",
                   location);
}
} // namespace Oxbind::Internal
