// QuarnEngine.AsyncOperation (giving the native operation back), AssetBundleCreateRequest (its bundle
// and checks), AssetBundle (an asset by name) and WWW (web requests). Operations, requests and
// downloads are not engine objects: the script object keeps the native pointer in its first field.
#include <cstring>
#include <map>
#include <string>

#include "Classes/Native/AssetBundleCreateRequest.h"
#include "Classes/Native/BindingSignature.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Raised by the members that need a live download once DestroyWWW has cleared the pointer.
const char kDisposed[] = "WWW class has already been disposed.";

void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectWithIntPtrField<AsyncOperation> self)
{
    AsyncOperation* operation = self.GetPtr();
    if (operation == nullptr)
        Scripting::RaiseNullException("GetRef");
    // Cleared so that nothing gives the reference back twice.
    self.SetPtr(nullptr);
    // Gives back the script's reference and does not delete, so the operation can live on while
    // others hold it. A second call finds the null stored above and raises.
    operation->Release();
}

// Both request members reach the native request through this, so an empty pointer field raises a
// null exception before a member is touched.
AssetBundleCreateRequest& RequestOf(ScriptingObjectWithIntPtrField<AssetBundleCreateRequest> self)
{
    AssetBundleCreateRequest* request = self.GetPtr();
    if (request == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *request;
}

ScriptingObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectWithIntPtrField<AssetBundleCreateRequest> self)
{
    AssetBundle* bundle = RequestOf(self).m_AssetBundle;
    // A request that holds no bundle reads as null in the script and does not raise.
    return bundle != nullptr ? Scripting::ScriptingWrapperFor(bundle) : nullptr;
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectWithIntPtrField<AssetBundleCreateRequest> self)
{
    RequestOf(self).m_EnableCompatibilityChecks = false;
}

ScriptingObject* AssetBundle_CUSTOM_Load(ReadOnlyScriptingObjectOfType<AssetBundle> self, ICallString name, ScriptingObject* type)
{
    // The type is checked before the receiver.
    Scripting::RaiseIfNull(type);
    // The receiver is resolved here, so when both the type and the bundle are null it is the type
    // that raises.
    Object* found = LoadNamedObjectFromAssetBundle(self.GetReference(), name.AsUTF8(), type);
    // An asset that is not found is an ordinary result: the script gets null.
    return found != nullptr ? Scripting::ScriptingWrapperFor(found) : nullptr;
}

// Used by the members that read a download. DestroyWWW fetches the pointer itself, because it must
// stay quiet on a released one.
WWW& DownloadOf(ScriptingObjectWithIntPtrField<WWW> self)
{
    WWW* download = self.GetPtr();
    if (download == nullptr)
        Scripting::RaiseNullException("%s", kDisposed);
    return *download;
}

void WWW_CUSTOM_InitWWW(ScriptingObjectWithIntPtrField<WWW> self, ICallString url, ScriptingObject* postData, ScriptingObject* headers)
{
    // Comes before the headers are read and the download is created, since without a script object
    // there would be nowhere to keep the pointer.
    Scripting::RaiseIfNull(self.GetScriptingObject());
    // Keys at even indices, values after them; a later equal key wins, an unpaired last one is left out.
    WWWHeaders map;
    // If the cast yields no array, the map stays empty and the download is created without extra
    // headers.
    if (ScriptingArray* pairs = scripting_cast_object_to_array(headers))
    {
        const size_t length = scripting_array_length(pairs);
        // With five elements the pairs are 0 and 1, then 2 and 3; element 4 has no value and is
        // skipped. The sum stays on the left because length is unsigned: length - 1 would wrap for
        // an empty array.
        for (size_t i = 0; i + 1 < length; i += 2)
            map[scripting_cpp_string_for(*Scripting::GetScriptingArrayStringElementImpl(pairs, int(i)))] =
                scripting_cpp_string_for(*Scripting::GetScriptingArrayStringElementImpl(pairs, int(i + 1)));
    }
    const char* data = nullptr;
    // Stays -1 when there is no post data. An empty array gives 0 instead, so the two cases remain
    // distinct for Create, though data is null in both.
    int length = -1;
    if (ScriptingArray* bytes = scripting_cast_object_to_array(postData))
    {
        length = int(scripting_array_length(bytes));
        // An empty array has no element 0, so its address is not asked for.
        data = length > 0 ? static_cast<const char*>(scripting_array_element_ptr(bytes, 0, 1)) : nullptr;
    }
    self.SetPtr(WWW::Create(url.AsUTF8().c_str(), data, length, map, true, false, 0, 0));
}

void WWW_CUSTOM_DestroyWWW(ScriptingObjectWithIntPtrField<WWW> self, unsigned char cancel)
{
    WWW* download = self.GetPtr();
    // Destroying twice is allowed, unlike the other members, which raise on a released download.
    if (download == nullptr)
        return;
    // Cleared before the release, so later reads raise the disposed message and do not touch the
    // old download.
    self.SetPtr(nullptr);
    // Cancelling has to come before Release, since the download may be gone once the reference is
    // given back.
    if (cancel)
        download->Cancel();
    download->Release();
}

bool WWW_Get_Custom_PropIsDone(ScriptingObjectWithIntPtrField<WWW> self)
{
    return DownloadOf(self).IsDone();
}

ScriptingString* WWW_Get_Custom_PropError(ScriptingObjectWithIntPtrField<WWW> self)
{
    const char* error = DownloadOf(self).GetError();
    // Null in the script means that the download reports no error.
    return error != nullptr ? scripting_string_new(error) : nullptr;
}

ScriptingString* WWW_Get_Custom_PropResponseHeadersString(ScriptingObjectWithIntPtrField<WWW> self)
{
    return scripting_string_new(DownloadOf(self).GetResponseHeaders().c_str());
}

// This and the next constant are the values that the byte and texture members compare with the
// download's type and its security policy.
const int kCachedDownload = 2;
const int kAccessAllowed = 1;

ScriptingObject* WWW_Get_Custom_PropBytes(ScriptingObjectWithIntPtrField<WWW> self)
{
    WWW& download = DownloadOf(self);
    // Cached downloads are turned away first, with a log message and null, before the policy or
    // the data is looked at.
    if (download.GetType() == kCachedDownload)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // Refused access raises here, whereas the texture member still returns its texture but marks
    // it unreadable.
    if (download.GetSecurityPolicy() != kAccessAllowed)
        Scripting::RaiseSecurityException("No valid crossdomain policy available to allow access");
    ScriptingClass* byteClass = GetScriptingManager().GetCommonClasses().system_Byte;
    // Data that is not there yet gives an empty array, so scripts can tell it from the null of a
    // cached download.
    if (!download.HasDownloadedOrMayBlock())
        return reinterpret_cast<ScriptingObject*>(scripting_array_new(byteClass, 1, 0));
    const unsigned char* data = download.GetData();
    // Without a data pointer the size counts as 0, whatever the download reports.
    const size_t size = data != nullptr ? size_t(download.GetSize()) : 0;
    ScriptingArray* bytes = scripting_array_new(byteClass, 1, size);
    // Skipped for an empty result, which has no first element to point at.
    if (size > 0)
        std::memcpy(scripting_array_element_ptr(bytes, 0, 1), data, size);
    return reinterpret_cast<ScriptingObject*>(bytes);
}

ScriptingObject* WWW_CUSTOM_GetTexture(ScriptingObjectWithIntPtrField<WWW> self, unsigned char markNonReadable)
{
    WWW& download = DownloadOf(self);
    if (download.GetType() == kCachedDownload)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // Made before it is known whether the data has arrived, so the script gets a texture object in
    // both cases below.
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Data that has not arrived is loaded as an empty buffer. The last argument is false here, so
    // the script's wish for a non-readable texture is not applied.
    if (!download.HasDownloadedOrMayBlock())
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, 0, false);
    else
    {
        LoadMemoryBufferIntoTexture(*texture, download.GetData(), size_t(download.GetSize()), 0, markNonReadable != 0);
        // Not reached on this platform (access is always allowed); the engine-wide screen-reading
        // flag the policy would also clear does not exist here.
        if (download.GetSecurityPolicy() != kAccessAllowed)
            texture->SetIsReadable(false);
    }
    return Scripting::ScriptingWrapperFor(texture);
}
} // namespace

// Expanded here because the bindings above are visible in this file alone.
QUARN_ICALLS_LOADING(QUARN_DEFINE_ICALL_REGISTRAR)
