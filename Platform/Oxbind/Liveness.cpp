// The liveness walk: with the other threads stopped, follows the references reachable from given
// roots (or from the static fields of the registered classes) and reports the script objects
// whose class derives from a filter class. Blocks are scanned word by word, as the collector does.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

struct OxbindLivenessState
{
    TypeInfo* filter = nullptr;
    int maxCount = 0;
    oxbind_liveness_callback callback = nullptr;
    void* userData = nullptr;
    std::vector<TypeInfo*> classes; // sorted: recognises object headers
    std::unordered_set<void*> visited;
    std::vector<void*> work;
    std::vector<OxbindObject*> batch;
};

namespace
{
bool IsClassRecord(const OxbindLivenessState* s, const void* p)
{
    return std::binary_search(s->classes.begin(), s->classes.end(), static_cast<TypeInfo*>(const_cast<void*>(p)));
}

// The walk must not take locks another (stopped) thread may hold, so it tests only what the class
// records already have.
bool PassesFilter(const OxbindLivenessState* s, TypeInfo* klass)
{
    TypeInfo* filter = s->filter;
    if (filter == nullptr || klass == filter)
        return true;
    if (filter->kind == ClassKind::Interface)
    {
        if (!klass->initialized.load(std::memory_order_acquire))
            return false;
        for (const InterfaceEntry& e : klass->interfaces)
            if (e.interfaceClass == filter)
                return true;
        return false;
    }
    return klass->depth > filter->depth && klass->supertypes[static_cast<size_t>(filter->depth)] == filter;
}

void Flush(OxbindLivenessState* s)
{
    if (s->batch.empty())
        return;
    s->callback(s->batch.data(), static_cast<int>(s->batch.size()), s->userData);
    s->batch.clear();
}

void Report(OxbindLivenessState* s, OxbindObject* object)
{
    s->batch.push_back(object);
    if (static_cast<int>(s->batch.size()) >= s->maxCount)
        Flush(s);
}

void Push(OxbindLivenessState* s, const void* word)
{
    void* base = GC_base(const_cast<void*>(word));
    if (base != nullptr && s->visited.insert(base).second)
        s->work.push_back(base);
}

// Walks everything reachable from the pushed blocks, then reports what the walk found: a caller
// acts on a walk's objects before it starts the next one.
void Drain(OxbindLivenessState* s)
{
    while (!s->work.empty())
    {
        void* block = s->work.back();
        s->work.pop_back();
        size_t size = 0;
        int kind = GC_get_kind_and_size(block, &size);
        if (size >= sizeof(System::Object))
        {
            TypeInfo* klass = static_cast<System::Object*>(block)->GetClass();
            if (IsClassRecord(s, klass) && PassesFilter(s, klass))
                Report(s, static_cast<OxbindObject*>(block));
        }
        if (!IsScannedKind(kind))
            continue;
        void* const* words = static_cast<void* const*>(block);
        for (size_t i = 0; i < size / sizeof(void*); ++i)
            if (words[i] != nullptr)
                Push(s, words[i]);
    }
    Flush(s);
}
} // namespace

OxbindLivenessState* oxbind_quarn_liveness_calculation_begin(TypeInfo* filter, int maxCount,
                                                             oxbind_liveness_callback callback, void* userData)
{
    OxbindLivenessState* s = new OxbindLivenessState();
    s->filter = filter;
    s->maxCount = maxCount > 0 ? maxCount : 1;
    s->callback = callback;
    s->userData = userData;
    if (filter != nullptr)
        Initialized(filter);
    SnapshotClasses(s->classes);
    std::sort(s->classes.begin(), s->classes.end());
    s->visited.reserve(4096);
    s->work.reserve(1024);
    s->batch.reserve(static_cast<size_t>(s->maxCount));
    GC_stop_world_external();
    return s;
}

void oxbind_quarn_liveness_calculation_from_root(OxbindObject* root, OxbindLivenessState* s)
{
    if (root == nullptr)
        return;
    Push(s, root);
    Drain(s);
}

void oxbind_quarn_liveness_calculation_from_statics(OxbindLivenessState* s)
{
    for (TypeInfo* klass : s->classes)
    {
        if (!klass->initialized.load(std::memory_order_acquire))
            continue;
        for (const FieldInfo* f : klass->fields)
        {
            if ((f->flags & kFieldStatic) == 0 || f->staticAddress == nullptr)
                continue;
            TypeInfo* fieldClass = f->type->klass;
            bool value = fieldClass->kind == ClassKind::Struct || fieldClass->kind == ClassKind::Enum ||
                         fieldClass->kind == ClassKind::Primitive;
            size_t bytes = value ? static_cast<size_t>(fieldClass->valueSize) : sizeof(void*);
            void* const* words = static_cast<void* const*>(f->staticAddress);
            for (size_t i = 0; i < bytes / sizeof(void*); ++i)
                if (words[i] != nullptr)
                    Push(s, words[i]);
        }
    }
    Drain(s);
}

void oxbind_quarn_liveness_calculation_end(OxbindLivenessState* s)
{
    Flush(s);
    GC_start_world_external();
    delete s;
}
