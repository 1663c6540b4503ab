// Quality tells low-end devices from the device generation; DestroyOnLowEnd removes its object on
// them. Un-prefixed, as the framework's older components.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

class Quality : public System::Object
{
    OXBIND_CLASS(Quality, System::Object)
public:
    // The ten oldest generations; every other one, the unknown ones included, is not low end.
    static bool get_LowEnd();
    static bool get_HighEnd() { return !get_LowEnd(); }
};

class DestroyOnLowEnd : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(DestroyOnLowEnd, QuarnEngine::MonoBehaviour)
    void Awake();
};
