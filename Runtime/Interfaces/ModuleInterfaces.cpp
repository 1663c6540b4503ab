// The global pointer of each optional module interface.

#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IClusterRenderer.h"

namespace
{
IPhysics* gIPhysics = nullptr;
IAudio* gIAudio = nullptr;
ITerrainManager* gITerrainManager = nullptr;
IAnimation* gIAnimation = nullptr;
IAnimationStateNetworkProvider* gIAnimationStateNetworkProvider = nullptr;
IPhysics2D* gIPhysics2D = nullptr;
}

IPhysics* GetIPhysics()
{
    return gIPhysics;
}

void SetIPhysics(IPhysics* instance)
{
    gIPhysics = instance;
}

IAudio* GetIAudio()
{
    return gIAudio;
}

void SetIAudio(IAudio* instance)
{
    gIAudio = instance;
}

ITerrainManager* GetITerrainManager()
{
    return gITerrainManager;
}

void SetITerrainManager(ITerrainManager* instance)
{
    gITerrainManager = instance;
}

IAnimation* GetAnimationInterface()
{
    return gIAnimation;
}

void SetAnimationInterface(IAnimation* instance)
{
    gIAnimation = instance;
}

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return gIAnimationStateNetworkProvider;
}

void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* instance)
{
    gIAnimationStateNetworkProvider = instance;
}

IPhysics2D* GetIPhysics2D()
{
    return gIPhysics2D;
}

void SetIPhysics2D(IPhysics2D* instance)
{
    gIPhysics2D = instance;
}

IClusterRenderer* GetIClusterRenderer()
{
    return nullptr;
}
