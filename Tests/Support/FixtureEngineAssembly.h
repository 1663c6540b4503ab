// A fixture "QuarnEngine.dll": the scripting interface's classes and methods the engine looks up by
// name, with just enough behaviour for the bridge's tests (wrappers, attributes read by the
// attribute helper, stack traces from a frame list, exceptions). The scripting-interface issues
// replace it with the real assembly.
#pragma once

#include <string>
#include <vector>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Type.h"

class Object;

namespace QuarnEngine
{
using Oxbind::Ref;

struct ReferenceData
{
    int32_t instanceID = 0;
    void* cachedPtr = nullptr;
    OXBIND_STRUCT(ReferenceData)
};

class Object : public System::Object
{
    OXBIND_CLASS(Object, System::Object)
public:
    ReferenceData m_QuarnRuntimeReferenceData;
    // The engine object this wrapper stands for (null once it is gone).
    ::Object* GetCachedPtr() const { return static_cast< ::Object*>(m_QuarnRuntimeReferenceData.cachedPtr); }
};

class Component : public Object
{
    OXBIND_CLASS(Component, Object)
};

class Behaviour : public Component
{
    OXBIND_CLASS(Behaviour, Component)
};

class MonoBehaviour : public Behaviour
{
    OXBIND_CLASS(MonoBehaviour, Behaviour)
};

// Engine classes with nothing of their own here.
#define QUARN_FIXTURE_CLASS(Name, Base) \
    class Name : public Base            \
    {                                   \
        OXBIND_CLASS(Name, Base)        \
    };
QUARN_FIXTURE_CLASS(GameObject, Object)
QUARN_FIXTURE_CLASS(ScriptableObject, Object)
QUARN_FIXTURE_CLASS(Transform, Component)
QUARN_FIXTURE_CLASS(Rigidbody, Component)
QUARN_FIXTURE_CLASS(Rigidbody2D, Component)
QUARN_FIXTURE_CLASS(Collider, Component)
QUARN_FIXTURE_CLASS(Camera, Behaviour)
QUARN_FIXTURE_CLASS(Light, Behaviour)
#undef QUARN_FIXTURE_CLASS

// Value types of the scripting interface, laid out as the engine's math types.
struct Vector2
{
    float x, y;
    OXBIND_STRUCT(Vector2)
};
struct Vector3
{
    float x, y, z;
    OXBIND_STRUCT(Vector3)
};
struct Vector4
{
    float x, y, z, w;
    OXBIND_STRUCT(Vector4)
};
struct Quaternion
{
    float x, y, z, w;
    OXBIND_STRUCT(Quaternion)
};
struct Rect
{
    float m_XMin, m_YMin, m_Width, m_Height;
    OXBIND_STRUCT(Rect)
};
// Column-major: mRC at float index 4 * C + R.
struct Matrix4x4
{
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    OXBIND_STRUCT(Matrix4x4)
};
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;
    OXBIND_STRUCT(Bounds)
};
struct Color
{
    float r, g, b, a;
    OXBIND_STRUCT(Color)
};
struct Color32
{
    uint8_t r, g, b, a;
    OXBIND_STRUCT(Color32)
};
struct LayerMask
{
    int32_t m_Mask;
    OXBIND_STRUCT(LayerMask)
};

// Wrappers of native value objects: the first field holds the native object, which the
// constructor makes (Init) and the finaliser releases (Cleanup).
#define QUARN_FIXTURE_WRAPPER(Name)  \
    class Name : public System::Object \
    {                                  \
        OXBIND_CLASS(Name, System::Object) \
    public:                            \
        Name() { Init(); }             \
        void* m_Ptr;                   \
        void Init();                   \
        void Cleanup();                \
        void Finalize() override { Cleanup(); } \
    };
QUARN_FIXTURE_WRAPPER(RectOffset)
QUARN_FIXTURE_WRAPPER(Gradient)
QUARN_FIXTURE_WRAPPER(AnimationCurve)
#undef QUARN_FIXTURE_WRAPPER

// The style wrapper also counts the calls the engine makes after it copied a style into it.
class GUIStyle : public System::Object
{
    OXBIND_CLASS(GUIStyle, System::Object)
public:
    GUIStyle() { Init(); }
    void* m_Ptr;
    int32_t m_AfterDeserializeCalls = 0;
    void Init();
    void Cleanup();
    void Finalize() override { Cleanup(); }
    void InternalOnAfterDeserialize() { ++m_AfterDeserializeCalls; }
};

class ISerializationCallbackReceiver : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISerializationCallbackReceiver)
public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};

// What coroutines yield.
class WaitForSeconds : public System::Object
{
    OXBIND_CLASS(WaitForSeconds, System::Object)
public:
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f;
};

class WaitForFixedUpdate : public System::Object
{
    OXBIND_CLASS(WaitForFixedUpdate, System::Object)
};

class WaitForEndOfFrame : public System::Object
{
    OXBIND_CLASS(WaitForEndOfFrame, System::Object)
};

// The handle of a running coroutine; its finaliser releases the engine's record.
class Coroutine : public System::Object
{
    OXBIND_CLASS(Coroutine, System::Object)
public:
    void Finalize() override;
    void* m_Ptr = nullptr;
};

// A download object (m_Ptr is the native download).
class WWW : public System::Object
{
    OXBIND_CLASS(WWW, System::Object)
public:
    void* m_Ptr = nullptr;
};

// An engine asynchronous operation (m_Ptr is the native operation).
class AsyncOperation : public System::Object
{
    OXBIND_CLASS(AsyncOperation, System::Object)
public:
    void* m_Ptr = nullptr;
};

// [RequireComponent(typeof(A), typeof(B), typeof(C))]
class RequireComponent : public System::Attribute
{
    OXBIND_CLASS(RequireComponent, System::Attribute)
public:
    explicit RequireComponent(Ref<System::Type> a, Ref<System::Type> b = nullptr, Ref<System::Type> c = nullptr)
        : m_Type0(a), m_Type1(b), m_Type2(c)
    {
    }
    Ref<System::Type> m_Type0;
    Ref<System::Type> m_Type1;
    Ref<System::Type> m_Type2;
};

class SerializeField : public System::Attribute
{
    OXBIND_CLASS(SerializeField, System::Attribute)
};

class SerializePrivateVariables : public System::Attribute
{
    OXBIND_CLASS(SerializePrivateVariables, System::Attribute)
};

class DisallowMultipleComponent : public System::Attribute
{
    OXBIND_CLASS(DisallowMultipleComponent, System::Attribute)
};

// An exception that carries a stack trace text of its own.
class TracedException : public System::Exception
{
    OXBIND_CLASS(TracedException, System::Exception)
public:
    TracedException(Ref<System::String> message, Ref<System::String> trace) : Exception(message) { _stackTraceString = trace; }
};

// An exception whose message cannot be read: formatting it throws InvalidOperationException.
class UnreadableException : public System::Exception
{
    OXBIND_CLASS(UnreadableException, System::Exception)
public:
    UnreadableException() = default;
    Ref<System::String> get_Message() override;
};

// A script frame for StackTraceUtility.ExtractStackTrace while it is in scope (main thread).
class ScriptFrame
{
public:
    explicit ScriptFrame(const char* frame);
    ~ScriptFrame();
    ScriptFrame(const ScriptFrame&) = delete;
    ScriptFrame& operator=(const ScriptFrame&) = delete;
};
} // namespace QuarnEngine

// Registers the fixture as "QuarnEngine.dll" (once per process; the run time must be started).
void RegisterFixtureEngineAssembly();
// Leaves a class out of the assembly; call before the assembly is first opened.
void OmitFixtureEngineClass(const char* name);
// While set, StackTraceUtility.ExtractStackTrace writes a log entry of its own first.
void SetFixtureStackTraceLogs(bool logs);
// What StackTraceUtility.SetProjectFolder received, and how often.
int FixtureProjectFolderCalls();
std::string FixtureProjectFolder();
// "Class.Method" of each call of Display.FireDisplaysUpdated, ADBannerView.FireBannerWasClicked and
// FireBannerWasLoaded, ADInterstitialAd.FireInterstitialWasLoaded (main thread).
std::vector<std::string>& FixtureStaticCalls();
// The member names SetupCoroutine.InvokeMember was asked to call (main thread).
std::vector<std::string>& FixtureInvokedMembers();
