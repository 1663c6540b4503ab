/*
 * Adds up the force of the listed wind zones on a bounding box. Each zone carries its own list
 * node, so it counts from joining the list until it is removed or destroyed. The manager reads the
 * clock once per query, so all zones pulse on the same time.
 */
#include "Runtime/Terrain/Wind.h"

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"

WindZone::WindZone(Transform& transform) : m_Transform(transform), m_Node(this)
{
}

WindZone::~WindZone()
{
    m_Node.RemoveFromList();
}

void WindZone::AddToManager()
{
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    const float kPI = 3.14159265358979323846f;
    // The centre's x and z shift the phase, 10 units by one radian, so boxes standing apart do not
    // pulse in unison.
    const float phase = time * kPI * m_WindPulseFrequency + c.x * 0.1f + c.z * 0.1f;
    // Scaled, the cosines stay within about -1 to 1: magnitude 0.5 keeps the strength between 0.5
    // and 1.5, while one above 1 can reverse the wind.
    const float strength =
        1.0f + m_WindPulseMagnitude * (std::cos(phase) + std::cos(phase * 0.375f) + std::cos(phase * 0.05f)) * 0.333f;

    if (m_Mode == kDirectional)
    {
        const Vector3f d = Normalize(m_Transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
        return Vector4f(d * m_WindMain, m_WindTurbulence) * strength;
    }

    const Vector3f p = m_Transform.GetPosition();
    // Radius 20 and distance 10 give 1 - 100/400 = 0.75.
    const float a = 1.0f - CalculateSqrDistance(p, bounds) / (m_Radius * m_Radius);
    // Negated so that NaN, as from 0/0 at zero radius, also gives no wind.
    if (!(a > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const float boxHeight = 2.0f * bounds.GetExtent().y;
    // Three quarters up the box.
    const Vector3f target(c.x, c.y + 0.25f * boxHeight, c.z);
    const Vector3f d = Normalize(target - p);
    return Vector4f(d * m_WindMain, m_WindTurbulence) * (strength * a);
}

WindManager& WindManager::GetInstance()
{
    static WindManager instance;
    return instance;
}

WindManager::~WindManager()
{
    // Zones still listed at exit keep no links into a destroyed list.
    m_WindZones.clear();
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    // The time manager keeps no separate wind time offset yet (it would be reset with the other
    // times): the frame time alone is the wind time until it does.
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = float(timeManager != nullptr ? timeManager->GetCurTime() : 0.0);
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (WindZoneList::Node* node = m_WindZones.begin(); node != m_WindZones.end(); node = node->GetNext())
        sum = sum + node->GetData()->ComputeWindForce(bounds, time);
    return sum;
}
