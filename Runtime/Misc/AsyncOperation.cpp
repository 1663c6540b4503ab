/*
 * Implements the handle's shared lifetime and its single coroutine callback, which is consumed by
 * either resuming or cleaning up.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* object, void* userData, CleanupCallback* cleanup)
{
    m_CoroutineCallback = callback;
    m_CallbackObject = object != nullptr ? object->GetInstanceID() : 0;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // A vanished object only skips the resume; the clean-up below still runs to release the user
    // data.
    if (Object* object = Object::IDToPointerNoThreadCheck(m_CallbackObject))
        m_CoroutineCallback(object, m_UserData);
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    m_CoroutineCallback = nullptr;
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
    // Clearing the callback makes later calls to either method do nothing.
    m_CoroutineCallback = nullptr;
}
