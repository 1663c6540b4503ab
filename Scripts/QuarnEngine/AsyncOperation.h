// QuarnEngine.AsyncOperation and its requests: the handle of an engine operation that coroutines can
// yield (resumed when it completes). The engine makes them holding one counted reference on the
// native operation in m_Ptr, which the finaliser gives back.
#pragma once

#include "Scripts/QuarnEngine/Coroutine.h"

namespace System
{
class Type;
}

namespace QuarnEngine
{
using Oxbind::Ref;
class AssetBundle;
class Object;

class AsyncOperation : public YieldInstruction
{
    OXBIND_CLASS(AsyncOperation, YieldInstruction)
public:
    AsyncOperation() = default;
    // The native operation; the engine reads it in place.
    void* m_Ptr = nullptr;

    // Gives the reference back once. An operation made with the public constructor owns none and
    // releases nothing.
    void Finalize() override;

private:
    // Releases the reference and clears m_Ptr ("GetRef" without one).
    void InternalDestroy();
};

// Resources.Load with the request's path and type, each time the asset is read.
class ResourceRequest : public AsyncOperation
{
    OXBIND_CLASS(ResourceRequest, AsyncOperation)
public:
    Ref<QuarnEngine::Object> get_asset();

    Ref<System::String> m_Path;
    Ref<System::Type> m_Type;
};

// The bundle's Load with the request's name and type (System.NullReferenceException without bundle).
class AssetBundleRequest : public AsyncOperation
{
    OXBIND_CLASS(AssetBundleRequest, AsyncOperation)
public:
    Ref<QuarnEngine::Object> get_asset();

    Ref<AssetBundle> m_AssetBundle;
    Ref<System::String> m_Path;
    Ref<System::Type> m_Type;
};

class AssetBundleCreateRequest : public AsyncOperation
{
    OXBIND_CLASS(AssetBundleCreateRequest, AsyncOperation)
public:
    // The bundle the native creation produced, or null.
    Ref<AssetBundle> get_assetBundle();
    // Assembly-only in C#.
    void DisableCompatibilityChecks();
};
} // namespace QuarnEngine
