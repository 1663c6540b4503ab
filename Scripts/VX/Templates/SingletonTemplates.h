// The framework's singleton forms as template components a new manager is copied from, plus the two
// empty templates. Namespace-less, as in the framework's own code.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

// Made on first read of Instance; a second copy logs and is destroyed.
class LazySingletonTemplate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LazySingletonTemplate, QuarnEngine::MonoBehaviour)
public:
    static Oxbind::Ref<LazySingletonTemplate> get_Instance();

private:
    static Oxbind::Ref<LazySingletonTemplate> ms_oInstance;
    static Oxbind::Ref<LazySingletonTemplate> CreateInstance();
    void Awake();
};

// The first copy survives scene loads; later copies are destroyed silently.
class PersistentSingletonTemplate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(PersistentSingletonTemplate, QuarnEngine::MonoBehaviour)
public:
    static Oxbind::Ref<PersistentSingletonTemplate> get_Instance();

private:
    static Oxbind::Ref<PersistentSingletonTemplate> ms_oInstance;
    void Awake();
};

// One copy per scene; the instance clears itself when destroyed.
class SingletonTemplate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SingletonTemplate, QuarnEngine::MonoBehaviour)
public:
    static Oxbind::Ref<SingletonTemplate> get_Instance();

private:
    static Oxbind::Ref<SingletonTemplate> ms_oInstance;
    void Awake();
    void OnDestroy();
};

class MonoBehaviourTemplate : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(MonoBehaviourTemplate, QuarnEngine::MonoBehaviour)
};

class SimpleClassTemplate : public System::Object
{
    OXBIND_CLASS(SimpleClassTemplate, System::Object)
};
