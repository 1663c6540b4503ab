// System.Threading.Monitor: the re-entrant lock every script object carries (the C# `lock`
// statement), and Oxbind::Lock, its scoped form. The lock record is made on first use and hangs off
// the object's monitor word; a thread that already holds the lock enters again without waiting.
//
//     Lock held(m_SyncLock);                       // lock (m_SyncLock) { ... }
#pragma once

#include "Platform/Oxbind/Exception.h"

namespace System::Threading
{
// Exit by a thread that does not hold the lock.
OXBIND_EXCEPTION_CLASS(SynchronizationLockException, SystemException)

class Monitor final : public Object
{
    OXBIND_CLASS(Monitor, Object)
public:
    // ArgumentNullException for null; waits while another thread holds the lock (marked as blocking
    // for the collector).
    static void Enter(Oxbind::Ref<Object> obj);
    // SynchronizationLockException when the calling thread does not hold the lock.
    static void Exit(Oxbind::Ref<Object> obj);
    static bool IsEntered(Oxbind::Ref<Object> obj);
};
} // namespace System::Threading

namespace Oxbind
{
class Lock
{
public:
    explicit Lock(Ref<System::Object> obj) : m_Object(obj.Get()) { System::Threading::Monitor::Enter(obj); }
    ~Lock() { System::Threading::Monitor::Exit(Ref<System::Object>(m_Object)); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    // The caller's reference keeps the object alive for the scope.
    System::Object* m_Object;
};
} // namespace Oxbind
