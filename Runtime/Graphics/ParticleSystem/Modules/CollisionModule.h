#pragma once
// The collision settings the update pipeline reads to share the ray budget and to send events. The
// collisions themselves, the plane caches and the events come with issue 132.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

enum ParticleSystemCollisionType
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
};

class CollisionModule : public ParticleSystemModule
{
public:
    int m_Type = kCollisionTypePlanes;
    // 0: a ray per particle every frame; 1 and 2 share the quality level's budget, 2 every fifth frame.
    int m_Quality = 0;
    bool m_SendCollisionMessages = false;
};
