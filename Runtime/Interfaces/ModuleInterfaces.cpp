// The global pointer of each optional module interface: null until the module sets it.

#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IClusterRenderer.h"

// Gives one interface type a pointer private to this source file, reached elsewhere only through
// the getter and setter. Token pasting turns IPhysics into gIPhysics, so TYPE must be a plain
// identifier without a namespace. The setter replaces the pointer and deletes nothing.
#define DEFINE_INTERFACE_POINTER(TYPE, GETTER, SETTER) \
    namespace                                        \
    {                                                \
    TYPE* g##TYPE = nullptr;                         \
    }                                                \
    TYPE* GETTER()                                   \
    {                                                \
        return g##TYPE;                              \
    }                                                \
    void SETTER(TYPE* instance)                      \
    {                                                \
        g##TYPE = instance;                          \
    }

// Accessor names are spelled out because they do not follow one pattern: IAnimation uses
// GetAnimationInterface.
DEFINE_INTERFACE_POINTER(IPhysics, GetIPhysics, SetIPhysics)
DEFINE_INTERFACE_POINTER(IAudio, GetIAudio, SetIAudio)
DEFINE_INTERFACE_POINTER(ITerrainManager, GetITerrainManager, SetITerrainManager)
DEFINE_INTERFACE_POINTER(IAnimation, GetAnimationInterface, SetAnimationInterface)
DEFINE_INTERFACE_POINTER(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider)
DEFINE_INTERFACE_POINTER(IPhysics2D, GetIPhysics2D, SetIPhysics2D)

IClusterRenderer* GetIClusterRenderer()
{
    // Always null, with no setter beside it, so a caller has to test the result before using it.
    return nullptr;
}
