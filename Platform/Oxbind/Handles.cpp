// GC handles: numbered slots through which native code keeps script objects. Strong slots live in
// uncollectable memory the collector scans (roots); weak slots live in memory it does not scan and
// are registered as disappearing links, which the collector clears when the object dies.
//
// A handle is (slot index + 1) << 2 | type; 0 is no handle. Slots never move: they are kept in
// pages of a fixed size that are never freed.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind::Internal
{
namespace
{
constexpr uint32_t kPageSlots = 1024;
constexpr uint32_t kMaxPages = 4096;

struct HandleTable
{
    explicit HandleTable(bool isWeak) : weak(isWeak) {}

    std::mutex mutex;
    std::atomic<void**> pages[kMaxPages] = {};
    std::vector<uint32_t> freeSlots;
    std::atomic<uint32_t> nextSlot{0};
    const bool weak;

    void** Slot(uint32_t index) { return &pages[index / kPageSlots].load(std::memory_order_acquire)[index % kPageSlots]; }

    uint32_t Take()
    {
        if (!freeSlots.empty())
        {
            uint32_t index = freeSlots.back();
            freeSlots.pop_back();
            return index;
        }
        uint32_t index = nextSlot.load(std::memory_order_relaxed);
        if (index % kPageSlots == 0)
        {
            if (index / kPageSlots >= kMaxPages)
                FatalError("more than %u GC handles are in use", kPageSlots * kMaxPages);
            size_t bytes = kPageSlots * sizeof(void*);
            void* page = weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes);
            if (page == nullptr)
                throw std::bad_alloc();
            std::memset(page, 0, bytes);
            pages[index / kPageSlots].store(static_cast<void**>(page), std::memory_order_release);
        }
        nextSlot.store(index + 1, std::memory_order_release);
        return index;
    }
};

// Never destroyed: attached threads (pool workers among them) may still take and free handles
// while the process runs its exit destructors.
HandleTable& g_Strong = *new HandleTable(false);
HandleTable& g_Weak = *new HandleTable(true);

HandleTable& TableOf(HandleType type)
{
    return type == HandleType::Normal ? g_Strong : g_Weak;
}

void* GC_CALLBACK ReadLink(void* slot)
{
    return *static_cast<void**>(slot);
}
} // namespace

uint32_t NewHandle(System::Object* object, HandleType type)
{
    HandleTable& table = TableOf(type);
    std::lock_guard<std::mutex> lock(table.mutex);
    uint32_t index = table.Take();
    void** slot = table.Slot(index);
    *slot = object;
    if (table.weak && object != nullptr)
    {
        if (type == HandleType::WeakTrackResurrection)
            GC_register_long_link(slot, object);
        else
            GC_general_register_disappearing_link(slot, object);
    }
    return ((index + 1) << 2) | static_cast<uint32_t>(type);
}

System::Object* HandleTarget(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    HandleType type = static_cast<HandleType>(handle & 3);
    HandleTable& table = TableOf(type);
    uint32_t index = (handle >> 2) - 1;
    if (index >= table.nextSlot.load(std::memory_order_acquire))
        return nullptr;
    void** slot = table.Slot(index);
    if (!table.weak)
        return static_cast<System::Object*>(__atomic_load_n(slot, __ATOMIC_ACQUIRE));
    // Read under the collector's lock: a collection clears dead links after the world resumed.
    return static_cast<System::Object*>(GC_call_with_alloc_lock(&ReadLink, slot));
}

void FreeHandle(uint32_t handle)
{
    if (handle == 0)
        return;
    HandleType type = static_cast<HandleType>(handle & 3);
    HandleTable& table = TableOf(type);
    uint32_t index = (handle >> 2) - 1;
    std::lock_guard<std::mutex> lock(table.mutex);
    if (index >= table.nextSlot.load(std::memory_order_relaxed))
        return;
    void** slot = table.Slot(index);
    if (table.weak)
    {
        if (type == HandleType::WeakTrackResurrection)
            GC_unregister_long_link(slot);
        else
            GC_unregister_disappearing_link(slot);
    }
    __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
    table.freeSlots.push_back(index);
}
} // namespace Oxbind::Internal

uint32_t oxbind_gchandle_new(OxbindObject* object, bool)
{
    return Oxbind::Internal::NewHandle(Oxbind::Internal::AsObject(object), Oxbind::Internal::HandleType::Normal);
}

uint32_t oxbind_gchandle_new_weakref(OxbindObject* object, bool trackResurrection)
{
    return Oxbind::Internal::NewHandle(Oxbind::Internal::AsObject(object), trackResurrection ? Oxbind::Internal::HandleType::WeakTrackResurrection
                                                                  : Oxbind::Internal::HandleType::Weak);
}

OxbindObject* oxbind_gchandle_get_target(uint32_t handle)
{
    return Oxbind::Internal::HandleTarget(handle);
}

void oxbind_gchandle_free(uint32_t handle)
{
    Oxbind::Internal::FreeHandle(handle);
}

namespace Oxbind::Internal
{
uint32_t NewStrongHandle(System::Object* object)
{
    return NewHandle(object, HandleType::Normal);
}

uint32_t NewWeakHandle(System::Object* object)
{
    return NewHandle(object, HandleType::Weak);
}
} // namespace Oxbind::Internal
