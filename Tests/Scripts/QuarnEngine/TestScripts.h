// Test scripts on the scripting interface (namespace QuarnEngineTests): each notes what it sees with
// Note(), script exceptions as "<class>|<message>".
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Collision2D.h"
#include "Scripts/QuarnEngine/ControllerColliderHit.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

namespace QuarnEngineTests
{
using Oxbind::Ref;
using namespace QuarnEngine;

// The scene's game object of that name, and its component of type T.
inline Ref<GameObject> FindObject(const char* name)
{
    return GameObject::Find(System::String::New(name));
}
template<class T>
Ref<T> Of(const char* name)
{
    return FindObject(name)->GetComponent<T>();
}

// "ok" or the script exception the call raised, as "<namespace>.<class>|<message>".
template<class F>
std::string Outcome(F&& call)
{
    try
    {
        call();
        return "ok";
    }
    catch (const Oxbind::ScriptException& e)
    {
        Ref<System::Exception> exception = e.Object();
        return exception->GetType()->get_FullName()->ToUTF8() + "|" + exception->get_Message()->ToUTF8();
    }
}

// Note their Awake, to show the order in which components were added.
class ProbeA : public MonoBehaviour
{
    OXBIND_CLASS(ProbeA, MonoBehaviour)
public:
    void Awake() { Note("ProbeA.Awake"); }
};

class ProbeB : public MonoBehaviour
{
    OXBIND_CLASS(ProbeB, MonoBehaviour)
public:
    void Awake() { Note("ProbeB.Awake"); }
};

// Game objects made, instantiated and destroyed from a script.
class Lifetime : public MonoBehaviour
{
    OXBIND_CLASS(Lifetime, MonoBehaviour)
public:
    void Start();
    void Update();

    Ref<GameObject> m_Named;
    Ref<GameObject> m_Victim;
    int32_t m_VictimID = 0;
    int32_t m_Updates = 0;
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// The game time of every frame, noted by a clock script (seconds).
std::vector<double>& FrameTimes();

class FrameClock : public MonoBehaviour
{
    OXBIND_CLASS(FrameClock, MonoBehaviour)
public:
    void Update();
};

// Invoke of a method on a disabled behaviour, and CancelInvoke by exact name.
class Invoker : public MonoBehaviour
{
    OXBIND_CLASS(Invoker, MonoBehaviour)
public:
    void Start();
    void M();
    void N();
};

// Coroutines on an inactive game object, a null enumerator, scriptable objects by name.
class Starter : public MonoBehaviour
{
    OXBIND_CLASS(Starter, MonoBehaviour)
public:
    void Start();
    Ref<System::Collections::IEnumerator> Routine();
};

class Sleeper : public MonoBehaviour
{
    OXBIND_CLASS(Sleeper, MonoBehaviour)
public:
    Ref<System::Collections::IEnumerator> Routine();
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// A component the searches look for.
class Mark : public MonoBehaviour
{
    OXBIND_CLASS(Mark, MonoBehaviour)
};

// A script-defined asset: a script component without game object.
class Settings : public ScriptableObject
{
    OXBIND_CLASS(Settings, ScriptableObject)
};

// Component searches, tags, layers and finding by path from the root of a small hierarchy.
class Searcher : public MonoBehaviour
{
    OXBIND_CLASS(Searcher, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// The math value types, Mathf, bounds, rays, planes, rectangles and colours: exact results.
class MathTable : public MonoBehaviour
{
    OXBIND_CLASS(MathTable, MonoBehaviour)
public:
    void Start();
};

// Layer masks by name and a gradient's release.
class LayersAndGradients : public MonoBehaviour
{
    OXBIND_CLASS(LayersAndGradients, MonoBehaviour)
public:
    void Start();
};

// Random numbers from the generator state the test set.
class RandomTable : public MonoBehaviour
{
    OXBIND_CLASS(RandomTable, MonoBehaviour)
public:
    void Start();
};

// The engine's math on the test's grid (MathGrid.h).
class EngineGrid : public MonoBehaviour
{
    OXBIND_CLASS(EngineGrid, MonoBehaviour)
public:
    void Start();
};

// Transforms made from a script: re-parenting, movement, the child enumerator, sibling order, LookAt.
class TransformTable : public MonoBehaviour
{
    OXBIND_CLASS(TransformTable, MonoBehaviour)
public:
    void Start();
};

// Deactivates the game object named "Frozen" in its first Update.
class Deactivator : public MonoBehaviour
{
    OXBIND_CLASS(Deactivator, MonoBehaviour)
public:
    void Update();
    bool m_Done = false;
};

// Detaches its parent's children while the parent is being deactivated.
class Detacher : public MonoBehaviour
{
    OXBIND_CLASS(Detacher, MonoBehaviour)
public:
    void OnDisable();
    bool m_Done = false;
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// The 3D scene queries and the colliders' and hit records' members over the scene the test wrote.
class PhysicsQueries : public MonoBehaviour
{
    OXBIND_CLASS(PhysicsQueries, MonoBehaviour)
public:
    void Start();
};

// Forces, a kinematic move and gravity through the fixed steps.
class BodyPusher : public MonoBehaviour
{
    OXBIND_CLASS(BodyPusher, MonoBehaviour)
public:
    void Start();
    void FixedUpdate();

    bool m_Started = false;
    int32_t m_Steps = 0;
    Vector3 m_Start[7];
};

// The 2D ray queries, the hit records' body and transform, and the point test.
class Physics2DQueries : public MonoBehaviour
{
    OXBIND_CLASS(Physics2DQueries, MonoBehaviour)
public:
    void Start();
};

// What a 2D collision handler receives, noted on its first enter.
class CollisionNotes2D : public MonoBehaviour
{
    OXBIND_CLASS(CollisionNotes2D, MonoBehaviour)
public:
    void OnCollisionEnter2D(Ref<Collision2D> collision);

    bool m_Heard = false;
};

// What a character controller's hit handler receives.
class ControllerHitNotes : public MonoBehaviour
{
    OXBIND_CLASS(ControllerHitNotes, MonoBehaviour)
public:
    void OnControllerColliderHit(Ref<ControllerColliderHit> hit);
};

// Hit records kept across forced collections.
class HitChurn : public MonoBehaviour
{
    OXBIND_CLASS(HitChurn, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests

namespace QuarnEngineTests
{
// Every physics binding with a receiver, called with null and with a destroyed component.
class PhysicsReceivers : public MonoBehaviour
{
    OXBIND_CLASS(PhysicsReceivers, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
