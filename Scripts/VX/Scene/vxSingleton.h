// vx.vxSingleton keeps an object across scene loads through a marker component that asks for it in
// its Awake; marking twice adds one marker.
#pragma once

#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxSingleton : public System::Object
{
    OXBIND_CLASS(vxSingleton, System::Object)
public:
    static void DontDestroyOnLoad(Ref<QuarnEngine::MonoBehaviour> a_rMonoBehaviour);
    static void DontDestroyOnLoad(Ref<QuarnEngine::GameObject> a_rGameObject);
};

class vxSingleton_DontDestroyOnLoad : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxSingleton_DontDestroyOnLoad, QuarnEngine::MonoBehaviour)
    void Awake();
};
} // namespace vx
