#include "Scripts/QuarnEngine/AsyncOperation.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Resources.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;

void QuarnEngine::AsyncOperation::InternalDestroy()
{
    ICalls::AsyncOperation_InternalDestroy(this);
}

void QuarnEngine::AsyncOperation::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        AsyncOperation* self;
        ~BaseFinalizer() { self->YieldInstruction::Finalize(); }
    } base{this};
    if (m_Ptr != nullptr)
        InternalDestroy();
}

Ref<QuarnEngine::Object> QuarnEngine::ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}

Ref<QuarnEngine::Object> QuarnEngine::AssetBundleRequest::get_asset()
{
    return m_AssetBundle->Load(m_Path, m_Type);
}

Ref<QuarnEngine::AssetBundle> QuarnEngine::AssetBundleCreateRequest::get_assetBundle()
{
    return Ref<AssetBundle>(ICalls::AssetBundleCreateRequest_get_assetBundle(this));
}

void QuarnEngine::AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    ICalls::AssetBundleCreateRequest_DisableCompatibilityChecks(this);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AsyncOperation)
void QuarnEngine::AsyncOperation::Bind(ClassBuilder<AsyncOperation>& c)
{
    c.Field("m_Ptr", &AsyncOperation::m_Ptr, Access::Internal).NotSerialized().Attribute<NotRenamedAttribute>();
    c.Method("InternalDestroy", &AsyncOperation::InternalDestroy, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("Finalize", &AsyncOperation::Finalize, Access::Protected);
}

OXBIND_DEFINE_CLASS(QuarnEngine, ResourceRequest)
void QuarnEngine::ResourceRequest::Bind(ClassBuilder<ResourceRequest>& c)
{
    c.Field("m_Path", &ResourceRequest::m_Path, Access::Internal);
    c.Field("m_Type", &ResourceRequest::m_Type, Access::Internal);
    c.Property("asset", &ResourceRequest::get_asset);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AssetBundleRequest)
void QuarnEngine::AssetBundleRequest::Bind(ClassBuilder<AssetBundleRequest>& c)
{
    c.Field("m_AssetBundle", &AssetBundleRequest::m_AssetBundle, Access::Internal);
    c.Field("m_Path", &AssetBundleRequest::m_Path, Access::Internal);
    c.Field("m_Type", &AssetBundleRequest::m_Type, Access::Internal);
    c.Property("asset", &AssetBundleRequest::get_asset);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AssetBundleCreateRequest)
void QuarnEngine::AssetBundleCreateRequest::Bind(ClassBuilder<AssetBundleCreateRequest>& c)
{
    c.Property("assetBundle", &AssetBundleCreateRequest::get_assetBundle).AccessorAttribute<WrapperlessIcall>();
    c.Method("DisableCompatibilityChecks", &AssetBundleCreateRequest::DisableCompatibilityChecks, Access::Internal)
        .Attribute<WrapperlessIcall>();
}
