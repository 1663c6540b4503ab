#pragma once

// Which device rights (web camera, microphone) the user granted, the request waiting for the
// user's answer with the operation a script waits on until then, and the hidden game object whose
// script UserAuthorizationDialog asks the question. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"

class AsyncOperation;
class MonoBehaviour;
namespace Quarn
{
class GameObject;
}

// The bits of the scripts' UserAuthorization enumeration.
enum UserAuthorizationBits : uint32_t
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2,
    kUserAuthorizationAll = kUserAuthorizationWebCam | kUserAuthorizationMicrophone,
};

class UserAuthorizationManager
{
public:
    explicit UserAuthorizationManager(uint32_t grantedMode = kUserAuthorizationAll) : m_AuthorizationMode(grantedMode) {}
    ~UserAuthorizationManager();
    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

    // The rights granted so far.
    uint32_t GetAuthorizationMode() const { return m_AuthorizationMode; }
    // The rights of the pending request; 0 when none is pending.
    uint32_t GetAuthorizationRequestMode() const { return m_RequestedAuthorizationMode; }

    // Nothing in this player asks (the scripts' request call belongs to the web player); the dialog
    // and tests post a request here. Returns the operation that is done once the user answered,
    // holding one reference for the caller. A request still pending is answered "no" first, so
    // nobody waits for an answer that can no longer come.
    AsyncOperation* RequestUserAuthorization(uint32_t mode);
    // The user's answer: with `reply` the requested rights join the granted ones; the request is
    // cleared and the waiting coroutine resumed. `remember` has no effect.
    void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    // Asked by the GUI on every event. While a request is pending: the dialog's script component,
    // its game object made on the first call; afterwards the object is destroyed and null returned.
    MonoBehaviour* GetAuthorizationDialog();

private:
    uint32_t m_AuthorizationMode;
    uint32_t m_RequestedAuthorizationMode = 0;
    AsyncOperation* m_AuthorizationOperation = nullptr; // one reference, while a request is pending
    PPtr<Quarn::GameObject> m_AuthorizationDialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();
