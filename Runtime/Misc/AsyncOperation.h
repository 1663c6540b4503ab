#pragma once

// The reference-counted handle of an asynchronous operation: scripts hold it, a queue holds it, and a
// coroutine may wait on it. Counts change with full-barrier atomics, since the loading thread may hold
// the operation while the main thread releases its references.

#include <atomic>

class Object;

class AsyncOperation
{
public:
    typedef void CoroutineCallback(Object* object, void* userData);
    typedef void CleanupCallback(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain();
    // Deletes the operation when the last reference goes.
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(); }

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // The object is kept as its instance id, so a destroyed script component is never called back.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData, CleanupCallback* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiting coroutine when its object still exists, then runs the clean-up; once.
    void InvokeCoroutine();
    // Runs only the clean-up: the coroutine is not resumed.
    void CleanupCoroutine();

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int> m_RefCount{1};
    CoroutineCallback* m_CoroutineCallback = nullptr;
    CleanupCallback* m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    int m_CallbackObject = 0;
};
