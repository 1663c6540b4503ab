// Test-only classes of "QuarnEngine.dll": the classes of later issues that the engine's scripting
// bridge looks up by name (stack traces, value wrappers, the download object, the
// social platform, ...), with just enough behaviour for the bridge's tests. The test engine assembly
// is the real one (Scripts/QuarnEngine) plus these. Each issue that brings a class of its own to
// Scripts/QuarnEngine removes it here; an issue that needs test-only classes of its own adds them in
// a file of its own and one call in RegisterPendingEngineClasses.
#pragma once

#include <string>
#include <vector>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/WWW.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace Oxbind
{
class AssemblyBuilder;
}

namespace QuarnEngine
{
using Oxbind::Ref;

// The image-filter attributes of a script's OnRenderImage: engine classes with nothing of their own here.
#define QUARN_FIXTURE_CLASS(Name, Base) \
    class Name : public Base            \
    {                                   \
        OXBIND_CLASS(Name, Base)        \
    };
QUARN_FIXTURE_CLASS(ImageEffectOpaque, System::Attribute)
QUARN_FIXTURE_CLASS(ImageEffectTransformsToLDR, System::Attribute)
#undef QUARN_FIXTURE_CLASS

// An exception that carries a stack trace text of its own.
class TracedException : public System::Exception
{
    OXBIND_CLASS(TracedException, System::Exception)
public:
    TracedException(Ref<System::String> message, Ref<System::String> trace, Ref<System::Exception> inner = nullptr)
        : Exception(message, inner)
    {
        _stackTraceString = trace;
    }
};

// An exception whose message cannot be read: formatting it throws InvalidOperationException.
class UnreadableException : public System::Exception
{
    OXBIND_CLASS(UnreadableException, System::Exception)
public:
    UnreadableException() = default;
    Ref<System::String> get_Message() override;
};

} // namespace QuarnEngine

// The test-only classes, added to the assembly after the real ones.
void RegisterPendingEngineClasses(Oxbind::AssemblyBuilder& assembly);
// Registers "QuarnEngine.dll" as the real assembly plus the test-only classes (once per process; the
// run time must be started).
void RegisterTestEngineAssembly();
// Leaves a class (real or test-only, named without namespace) out of the assembly; call before the
// assembly is first opened.
void OmitEngineClass(const char* name);
// "Class.Method" of each call of ADBannerView.FireBannerWasClicked and
// FireBannerWasLoaded, ADInterstitialAd.FireInterstitialWasLoaded (main thread).
std::vector<std::string>& FixtureStaticCalls();
