/*
 * Handles one pending permission request at a time. A request stores the wanted mode bits and
 * returns an operation that a script can wait on; the reply grants or refuses those bits and
 * resumes the coroutine. The dialog object follows the same state: it is created while
 * m_RequestedAuthorizationMode is non-zero and destroyed at the next GetAuthorizationDialog call
 * after it returns to zero.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"

namespace
{
// Becomes done on any answer, so a refusal ends the wait just as a grant does.
class AuthorizationOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Answered; }
    float GetProgress() override { return m_Answered ? 1.0f : 0.0f; }
    void SetAnswered() { m_Answered = true; }

private:
    bool m_Answered = false;
};
} // namespace

UserAuthorizationManager::~UserAuthorizationManager()
{
    if (m_AuthorizationOperation != nullptr)
        m_AuthorizationOperation->Release();
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(uint32_t mode)
{
    // An unanswered earlier request is refused first, so its coroutine resumes and its reference
    // is released.
    if (m_AuthorizationOperation != nullptr)
        ReplyToUserAuthorizationRequest(false, false);
    m_RequestedAuthorizationMode = mode;
    m_AuthorizationOperation = new AuthorizationOperation();
    // This reference belongs to the manager and is given back by the reply or by the destructor.
    m_AuthorizationOperation->Retain();
    return m_AuthorizationOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool reply, bool /*remember*/)
{
    // Bits are added to those already granted: with 1 granted and 2 requested, a yes gives 3 and a
    // no leaves 1.
    if (reply)
        m_AuthorizationMode |= m_RequestedAuthorizationMode;
    m_RequestedAuthorizationMode = 0;
    // Cleared before the coroutine runs: the resumed script may ask again.
    AsyncOperation* operation = m_AuthorizationOperation;
    m_AuthorizationOperation = nullptr;
    if (operation == nullptr)
        return;
    static_cast<AuthorizationOperation*>(operation)->SetAnswered();
    operation->InvokeCoroutine();
    // Released only after the coroutine call, since the operation is in use until then.
    operation->Release();
}

MonoBehaviour* UserAuthorizationManager::GetAuthorizationDialog()
{
    Quarn::GameObject* dialog = m_AuthorizationDialog;
    if (m_RequestedAuthorizationMode == 0)
    {
        m_AuthorizationDialog = PPtr<Quarn::GameObject>();
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog, true);
        return nullptr;
    }
    if (dialog == nullptr)
    {
        // The component is added by its script's name; a player whose data lists no such script
        // makes one from the engine's class.
        MonoManager* scripts = GetMonoManagerPtr();
        if (scripts != nullptr && GetMonoScriptManager().FindRuntimeScript(std::string("UserAuthorizationDialog")) == nullptr)
            if (ScriptingClass* klass = scripts->GetBuiltinMonoClass("UserAuthorizationDialog", true))
                CreateMonoScriptFromScriptingType(klass);
        dialog = CreateGameObject(std::string(), "Transform", "UserAuthorizationDialog", nullptr);
        if (dialog == nullptr)
            return nullptr;
        m_AuthorizationDialog = dialog;
        dialog->SetHideFlags(Object::kHideInHierarchy);
    }
    return static_cast<MonoBehaviour*>(dialog->QueryComponentExactTypeImplementation(ClassID_MonoBehaviour));
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Never destroyed: a pending operation is not released while the process ends.
    static UserAuthorizationManager& manager = *new UserAuthorizationManager();
    return manager;
}
