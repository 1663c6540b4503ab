#pragma once

// A ray's hit, with the fields, order and widths of the scripting interface's RaycastHit.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f m_Point;
    Vector3f m_Normal;
    uint32_t m_FaceID;
    float m_Distance;
    Vector2f m_UV;
    Collider* m_Collider;
};
