// System.Threading.Thread: the script-side record of a native thread attached to the run time.
#pragma once

#include "Platform/Oxbind/String.h"

namespace System::Threading
{
class Thread final : public Object
{
    OXBIND_CLASS(Thread, Object)
public:
    // The thread running the caller (null when it is not attached).
    static Oxbind::Ref<Thread> get_CurrentThread();
    int32_t get_ManagedThreadId() const { return m_ManagedThreadId; }
    Oxbind::Ref<String> get_Name() { return m_Name; }
    void set_Name(Oxbind::Ref<String> name) { m_Name = name; }

private:
    friend struct Oxbind::Internal::ObjectAccess;
    Oxbind::Ref<String> m_Name;
    int32_t m_ManagedThreadId = 0;
    uint32_t m_Handle = 0;
};
} // namespace System::Threading
