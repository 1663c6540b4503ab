// QuarnEngine.TrackedReference: the root of proxies of native things that are not engine objects
// (animation states). Equality is by native handle.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class TrackedReference : public System::Object
{
    OXBIND_CLASS(TrackedReference, System::Object)
public:
    bool Equals(Oxbind::Ref<System::Object> o) override;
    int32_t GetHashCode() override;
    // Both null, or one null and the other without handle, or the same handle.
    static bool op_Equality(Oxbind::Ref<TrackedReference> x, Oxbind::Ref<TrackedReference> y);

    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
