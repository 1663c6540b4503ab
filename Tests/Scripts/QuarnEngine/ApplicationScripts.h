// Test scripts of the application facades: levels, platform, paths, preferences, screenshots, URLs
// and the scripts' log callback.
#pragma once

#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;
// The script side's component, also where the engine's class of that name is declared.
using QuarnEngine::MonoBehaviour;

// How often AppReader started (the test resets it).
int& AppStarts();
// Notes what Application answers in Start; in its second Update loads "Nope", then "Game".
class AppReader : public MonoBehaviour
{
    OXBIND_CLASS(AppReader, MonoBehaviour)
public:
    void Start();
    void Update();
    int32_t m_Updates = 0;
};

// Stores or reads the preference "best" (the test says which through PrefsMode()).
int& PrefsMode();
class PrefsUser : public MonoBehaviour
{
    OXBIND_CLASS(PrefsUser, MonoBehaviour)
public:
    void Start();
    // In mode 3: store "disabled" 1 and "destroyed" 2, as a game saving as it ends would.
    void OnDisable();
    void OnDestroy();
};

// Registers handler A then B in Start; removes its handler in its third Update. Handlers note
// "<A|B> <condition>|<type>|<thread is main>".
class LogListener : public MonoBehaviour
{
    OXBIND_CLASS(LogListener, MonoBehaviour)
public:
    void Start();
    void Update();
    void A(Ref<System::String> condition, Ref<System::String> stackTrace, QuarnEngine::LogType type);
    void B(Ref<System::String> condition, Ref<System::String> stackTrace, QuarnEngine::LogType type);
    int32_t m_Updates = 0;
};

// The operation AuthorizationWaiter waits on (the test sets it before the first frame).
Ref<QuarnEngine::AsyncOperation>& AuthorizationOperation();
// Starts a coroutine in Start that yields AuthorizationOperation() and then notes "resumed in frame <n>".
class AuthorizationWaiter : public MonoBehaviour
{
    OXBIND_CLASS(AuthorizationWaiter, MonoBehaviour)
public:
    void Start();
    Ref<System::Collections::IEnumerator> Wait();
};

// Debug's messages and exceptions in Start.
class DebugUser : public MonoBehaviour
{
    OXBIND_CLASS(DebugUser, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
