#pragma once

// Wind zones: a directional zone blows along its forward axis everywhere, a spherical one away from
// its centre, fading out over its radius; both pulse over time with a sum of three cosines. The
// manager sums the active zones for a bounding box (terrain trees, particle systems).

#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class AABB;
class Transform;

class WindZone
{
public:
    enum Mode { kDirectional = 0, kSpherical = 1 };

    // The zone sits where the transform is and blows along its forward axis.
    explicit WindZone(Transform& transform);
    ~WindZone();
    WindZone(const WindZone&) = delete;
    WindZone& operator=(const WindZone&) = delete;

    // Joins or leaves the wind manager's list; only listed zones contribute.
    void AddToManager();
    void RemoveFromManager();

    // xyz the wind, w the turbulence, both scaled by the zone's strength at `time`.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    Transform& GetTransform() const { return m_Transform; }
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetRadius() const { return m_Radius; }
    float GetWindMain() const { return m_WindMain; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindMain(float strength) { m_WindMain = strength; }
    void SetWindTurbulence(float turbulence) { m_WindTurbulence = turbulence; }
    void SetWindPulseMagnitude(float magnitude) { m_WindPulseMagnitude = magnitude; }
    void SetWindPulseFrequency(float frequency) { m_WindPulseFrequency = frequency; }

private:
    Transform& m_Transform;
    ListNode<WindZone> m_Node;
    int m_Mode = kDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
};

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance();

    // The sum over the listed zones, in list order, at the time manager's current time.
    Vector4f ComputeWindForce(const AABB& bounds);
    WindZoneList& GetList() { return m_WindZones; }

private:
    WindManager() = default;
    ~WindManager();
    WindZoneList m_WindZones;
};
