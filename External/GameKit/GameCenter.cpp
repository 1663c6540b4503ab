/*
 * Carries Game Center events from handler threads to script code, and converts images, dates,
 * strings and arrays between the two sides. Handlers queue either a script method name with an
 * optional integer, or a closure. ExecuteGameCenterCallbacks, run once a frame, executes the
 * waiting closures and then delivers one named callback. Named calls go through
 * InvokeGameCenterCallback to the platform class held by the scripting manager. The platform's own
 * classes are looked up once and remembered.
 */
#include "External/GameKit/GameCenter.h"

#include <cmath>
#include <cstdarg>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "QuarnConfig.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace GameCenter
{
namespace
{
const char* const kClassNames[] = {"GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription",
                                   "GKLeaderboard", "GKPlayer", "GKAchievementViewController", "GKLocalPlayer"};
const int kClassCount = int(sizeof(kClassNames) / sizeof(kClassNames[0]));
const int kEmptyImageSize = 76;

// Each deque has its own lock, and the functions here don't hold both together, so no lock order
// has to be kept.
struct Queues
{
    std::recursive_mutex callbackMutex;
    std::deque<GcCallback> callbacks;
    std::mutex resultMutex;
    std::deque<std::function<void()>> results;
};

Queues& GetQueues()
{
    static Queues queues;
    return queues;
}

std::once_flag s_ClassesOnce;
bool s_ClassFound[kClassCount];

ScriptingClass* PlatformClass()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

void Invoke(ScriptingInvocation& invocation)
{
    // A method that was not found turns the call into a silent no-op.
    if (invocation.method.IsNull())
        return;
    invocation.Invoke();
}
} // namespace

void InitGCClasses()
{
    std::call_once(s_ClassesOnce, [] {
        // The attempt isn't repeated: if the framework doesn't load, the zero-initialised flags
        // stay false for the life of the process.
        if (!GKLoadFramework())
            return;
        for (int i = 0; i < kClassCount; ++i)
            s_ClassFound[i] = GKClassExists(kClassNames[i]);
    });
}

bool IsGCClassFound(const char* name)
{
    // Running the lookup here frees callers from calling InitGCClasses first. A name outside
    // kClassNames gives false; name must not be null.
    InitGCClasses();
    for (int i = 0; i < kClassCount; ++i)
        if (std::string(kClassNames[i]) == name)
            return s_ClassFound[i];
    return false;
}

// With asserts disabled nothing is written, though callers still evaluate the arguments.
void LogPrivate(const char* format, ...)
{
#if QUARN_ENABLE_ASSERTS
    va_list args;
    va_start(args, format);
    SystemLogV(format, args);
    va_end(args);
#else
    (void)format;
#endif
}

// Limits are applied first because converting an out-of-range double to int32_t is undefined. The
// cast drops the fraction towards zero, so -1.5 gives -1; NaN, the one value unequal to itself,
// gives 0.
int32_t DateSeconds(double secondsSince1970)
{
    if (!(secondsSince1970 == secondsSince1970))
        return 0;
    if (secondsSince1970 >= 2147483647.0)
        return INT32_MAX;
    if (secondsSince1970 <= -2147483648.0)
        return INT32_MIN;
    return int32_t(secondsSince1970);
}

// Rounds down, unlike DateSeconds: -1.5 becomes -2 and reads 1969-12-31 23:59:58 +0000.
std::string DateDescription(double secondsSince1970)
{
    // Held to what time_t converts defined (about 292 billion years either way); NaN is the epoch.
    const double floored = secondsSince1970 == secondsSince1970 ? std::floor(secondsSince1970) : 0.0;
    const time_t seconds = time_t(std::fmax(std::fmin(floored, 9.2e18), -9.2e18));
    struct tm utc = {};
    gmtime_r(&seconds, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// ---- Delivery ------------------------------------------------------------------------------------

void TriggerCallbackOnMainThread(const char* methodName, int argument)
{
    Queues& q = GetQueues();
    std::lock_guard<std::recursive_mutex> guard(q.callbackMutex);
    // The pointer is queued, not the text, so methodName has to stay valid until delivery, as a
    // string literal does.
    q.callbacks.push_back(GcCallback{methodName, argument});
}

void TriggerCallbackOnMainThread(const char* methodName)
{
    // kNoArgument marks a call without arguments, so that number can't be delivered as a real
    // argument.
    TriggerCallbackOnMainThread(methodName, kNoArgument);
}

void PostResultToMainThread(std::function<void()> result)
{
    Queues& q = GetQueues();
    std::lock_guard<std::mutex> guard(q.resultMutex);
    q.results.push_back(std::move(result));
}

// Runs the whole batch of results but delivers one callback, so three queued callbacks take three
// calls, oldest first.
void ExecuteGameCenterCallbacks()
{
    Queues& q = GetQueues();
    // Results posted while these run wait for the next frame.
    std::deque<std::function<void()>> results;
    {
        std::lock_guard<std::mutex> guard(q.resultMutex);
        // Swapped out so that the results run unlocked; one that posts another would otherwise
        // block on this non-recursive mutex.
        results.swap(q.results);
    }
    for (std::function<void()>& result : results)
        result();

    GcCallback callback{nullptr, kNoArgument};
    {
        std::lock_guard<std::recursive_mutex> guard(q.callbackMutex);
        if (q.callbacks.empty())
            return;
        callback = q.callbacks.front();
        q.callbacks.pop_front();
    }
    // Delivered outside the lock: a handler thread queueing meanwhile never waits on script code.
    if (callback.methodName == nullptr)
        return;
    if (callback.argument == kNoArgument)
        InvokeGameCenterCallback(callback.methodName);
    else
        InvokeGameCenterCallback(callback.methodName, callback.argument);
}

// Discards waiting work without running it; results already swapped out by
// ExecuteGameCenterCallbacks still run.
void ResetGameCenterQueues()
{
    Queues& q = GetQueues();
    {
        std::lock_guard<std::mutex> guard(q.resultMutex);
        q.results.clear();
    }
    std::lock_guard<std::recursive_mutex> guard(q.callbackMutex);
    q.callbacks.clear();
}

void InvokeGameCenterCallback(const char* methodName)
{
    ScriptingInvocation invocation(PlatformClass(), methodName);
    Invoke(invocation);
}

void InvokeGameCenterCallback(const char* methodName, int argument)
{
    ScriptingInvocation invocation(PlatformClass(), methodName);
    invocation.AddInt(argument);
    Invoke(invocation);
}

void InvokeGameCenterCallback(const char* methodName, ScriptingArray* array)
{
    ScriptingInvocation invocation(PlatformClass(), methodName);
    invocation.AddArray(array);
    Invoke(invocation);
}

// isStruct tells how value is read: as the memory of a struct or as a ScriptingObject. The script
// method receives the value first and the index second.
void InvokeGameCenterCallback(const char* methodName, void* value, bool isStruct, int index)
{
    ScriptingInvocation invocation(PlatformClass(), methodName);
    if (isStruct)
        invocation.AddStruct(value);
    else
        invocation.AddObject(static_cast<ScriptingObject*>(value));
    invocation.AddInt(index);
    Invoke(invocation);
}

// ---- Images --------------------------------------------------------------------------------------

ScriptingObject* CreateEmptyUserImage()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->InitTexture(kEmptyImageSize, kEmptyImageSize, kTexFormatARGB32, 0, 1);
    return Scripting::ScriptingWrapperFor(texture);
}

ScriptingObject* GCImageToTexture2D(const GKImage* image)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const int width = image != nullptr ? int(image->width) : 0;
    const int height = image != nullptr ? int(image->height) : 0;
    // The PNG is decoded only after InitTexture accepts the size; otherwise the wrapper is
    // returned without image data.
    if (texture->InitTexture(width, height, kTexFormatARGB32, 0, 1))
    {
        const std::vector<uint8_t>& png = GKImagePNGRepresentation(image);
        LoadMemoryBufferIntoTexture(*texture, png.data(), png.size(), 0, false);
    }
    return Scripting::ScriptingWrapperFor(texture);
}

ScriptingObject* CreateUserImage(const GKImage* photo, const GKError* error)
{
    // An error that comes with a photo still uses the photo; an error alone yields the 76 by 76
    // placeholder.
    if (error != nullptr && photo == nullptr)
        return CreateEmptyUserImage();
    return GCImageToTexture2D(photo);
}

// Script code receives null, not an empty string, for empty text.
ScriptingString* ScriptStringOrNull(const std::string& text)
{
    return text.empty() ? nullptr : scripting_string_new(text.c_str());
}

// The element size comes from the script class. A missing class yields null, which has to be
// checked before RecordAt is used.
ScriptingArray* NewRecordArray(ScriptingClass* elementClass, size_t count)
{
    if (elementClass == nullptr)
        return nullptr;
    return scripting_array_new(elementClass, scripting_class_array_element_size(elementClass), count);
}

// recordSize has to equal the element size that NewRecordArray used, or indexes above 0 miss the
// start of their record: with 16-byte records, index 3 starts at byte 48.
void* RecordAt(ScriptingArray* array, size_t recordSize, int index)
{
    return scripting_array_element_ptr(array, index, int(recordSize));
}

// The pointer to member lets the caller choose the class while the test for a missing manager
// stays here.
ScriptingClass* GetCommonClass(ScriptingClass* CommonScriptingClasses::*member)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

std::vector<std::string> ScriptingArrayToStrings(ScriptingArray* array)
{
    std::vector<std::string> out;
    if (array == nullptr)
        return out;
    const size_t count = scripting_array_length(array);
    out.reserve(count);
    // The text is copied into std::string, so the result no longer depends on the script array.
    for (size_t i = 0; i < count; ++i)
        out.push_back(scripting_cpp_string_for(Scripting::GetScriptingArrayStringElementNoRefImpl(array, int(i))));
    return out;
}
} // namespace GameCenter
