// The engine with the game's classes, the script run time over the engine assembly with the animation
// area registered, and an audio manager whose kit mixes into a buffer that tests pull on a thread
// of their own. Script objects are the proxies the engine makes; tests call their members as a
// script would.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/TestScripting.h"

class MediaBindingsTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        LegacyAnimationTest::SetUp();
        static bool started = false;
        if (!started)
        {
            StartTestScripting();
            RegisterAnimationInternalCalls();
            started = true;
        }
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
        manager->GetAssemblyNames().push_back("QuarnEngine.dll");
        manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        m_Audio = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, m_Audio);
        m_Audio->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
        m_AudioModule = CreateAudioModule();
        SetIAudio(m_AudioModule);
    }

    void TearDown() override
    {
        // Sources and clips hold kit channels and sounds: they go before the kit does.
        for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
        {
            if (Quarn::GameObject* gameObject = dynamic_cast<Quarn::GameObject*>(*it))
                DestroyObjectHighLevel(gameObject);
            else
                DestroySingleObject(*it);
        }
        m_Owned.clear();
        DestroySingleObject(m_Audio);
        SetManagerPtrInContext(kAudioManager, nullptr);
        SetIAudio(nullptr);
        delete m_AudioModule;
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
        LegacyAnimationTest::TearDown();
    }

    // The proxy of an engine object as the script class T.
    template<class T>
    static T* Script(Object* object)
    {
        return reinterpret_cast<T*>(Scripting::ScriptingWrapperFor(object));
    }

    // Destroyed in reverse order before the kit closes.
    template<class T>
    T& Own(T& object)
    {
        m_Owned.push_back(&object);
        return object;
    }

    std::vector<Object*> m_Owned;
    AudioManager* m_Audio = nullptr;
    IAudio* m_AudioModule = nullptr;
};
