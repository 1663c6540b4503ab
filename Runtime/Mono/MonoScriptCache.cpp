/*
 * Analyses a script class once and records which of its methods answer which engine message.
 * FindOrCreateMonoScriptCache derives a key from the class identity and asks the scripting manager
 * for the filed cache; BuildMonoScriptCache does the analysis itself. It first settles the script
 * type, and only classes derived from one of the two script bases go on to have their methods
 * collected by name, then checked into the fixed slots and the message slots. A method with an
 * unsuitable signature is reported and its slot stays null. Lifetime is by atomic reference count,
 * shared between users and the manager.
 */
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indexed by the Slot enum, so both must change together. "Start" and "Main" appear twice on
// purpose: slots 4 and 5 are the plain forms, 10 and 11 the coroutine forms. A missing entry would
// leave a null pointer at the end, which the name lookup can't take.
const char* const kMethodNames[MonoScriptCache::kMessageSlotBase] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties"};

// Goes into every class key; keys computed with different seeds would not match for the same
// class.
const uint32_t kClassIdentitySeed = 0xd00dd00d;

// Reports are filed under the scripting manager, so they can be cleared together on a reload.
void Report(const std::string& text, Object* context)
{
    // Both the manager and the context may be absent; instance id 0 then stands in for them.
    ScriptingManager* manager = GetScriptingManagerPtr();
    DebugStringToFile(text.c_str(), 0, "", __LINE__, kScriptCacheError, context != nullptr ? context->GetInstanceID() : 0,
                      manager != nullptr ? manager->GetInstanceID() : 0);
}

// Null means the parameter has no type or class; CheckMethodParameters treats that as a mismatch.
ScriptingClass* ParameterClass(ScriptingMethodOxbind method, int index)
{
    ScriptingType* type = scripting_method_get_nth_argumenttype(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

const char* ClassName(ScriptingClass* klass)
{
    return klass != nullptr ? scripting_class_get_name(klass) : "";
}

// Tests one method against an exact parameter count and list of types, and reports the first
// failure. The caller must supply at least `count` entries in `expected`.
bool CheckMethodParameters(ScriptingMethodOxbind method, ScriptingClass* klass, ScriptingClass* const* expected, int count,
                           Object* context, const CommonScriptingClasses& common)
{
    const char* methodName = scripting_method_get_name(method);
    if (scripting_method_get_argument_count(method) != count)
    {
        const std::string head = Format("Script error (%s): %s.\n", ClassName(klass), methodName);
        Report(Format("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count, "The function will be ignored."), context);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ScriptingClass* declared = ParameterClass(method, i);
        // The declared type may be wider than the expected one, since the engine passes an
        // instance of the expected class: System.Object or a base class is accepted, a more
        // derived class is not. An expected class that was not found matches only System.Object.
        if (declared != nullptr && (declared == common.system_Object ||
                                    (expected[i] != nullptr && scripting_class_is_subclass_of(expected[i], declared))))
            continue;
        std::string text = Format("Script error(%s): %s.\n", ClassName(klass), methodName);
        text += "The function parameters have to be of type: ";
        // The text lists all expected types whichever parameter failed; for two it reads "A and
        // B.".
        for (int j = 0; j < count; ++j)
        {
            text += ClassName(expected[j]);
            text += j + 1 < count ? " and " : ".";
        }
        text += "\nThe function will be ignored.";
        Report(text, context);
        return false;
    }
    return true;
}

// Only the exact non-generic IEnumerator counts, not a class implementing it. The null test on the
// common class keeps an unresolved IEnumerator from matching a return type that has no class.
bool ReturnsEnumerator(ScriptingMethodOxbind method, const CommonScriptingClasses& common)
{
    ScriptingType* type = scripting_method_get_returntype(method);
    return type != nullptr && common.system_Collections_IEnumerator != nullptr &&
           scripting_class_from_type(type) == common.system_Collections_IEnumerator;
}

// A name that is not found gives a default-constructed method, which callers detect with IsNull.
ScriptingMethodOxbind FindByName(const MonoScriptCache::MethodMap& map, const char* name)
{
    auto found = map.find(name);
    return found != map.end() ? found->second : ScriptingMethodOxbind();
}

// Looks up each fixed name in methodCache and stores the method if its signature suits the slot.
// It writes into cache.methods by index, so the vector must already be sized.
void FillFixedSlots(MonoScriptCache& cache, Object* context, const CommonScriptingClasses& common)
{
    const char* className = ClassName(cache.klass);
    for (int slot = 0; slot < MonoScriptCache::kMessageSlotBase; ++slot)
    {
        ScriptingMethodOxbind method = FindByName(cache.methodCache, kMethodNames[slot]);
        if (method.IsNull())
            continue;
        bool store;
        if (slot == MonoScriptCache::kRenderImageFilter)
        {
            ScriptingClass* const expected[] = {common.renderTexture, common.renderTexture};
            store = CheckMethodParameters(method, cache.klass, expected, 2, context, common);
        }
        else if (slot == MonoScriptCache::kSerializeNetView)
        {
            ScriptingClass* const expected[] = {common.bitStream, common.networkMessageInfo};
            // The second parameter is optional. A method with 1 parameter is checked against the
            // bit stream alone; with 0 or 3 the count becomes 2, so the check fails and reports
            // that 2 are needed.
            const int count = scripting_method_get_argument_count(method) == 1 ? 1 : 2;
            store = CheckMethodParameters(method, cache.klass, expected, count, context, common);
        }
        else if (slot == MonoScriptCache::kNetworkInstantiate)
        {
            ScriptingClass* const expected[] = {common.networkMessageInfo};
            store = CheckMethodParameters(method, cache.klass, expected, 1, context, common);
        }
        else if (slot == MonoScriptCache::kAudioFilterRead)
        {
            ScriptingClass* const expected[] = {common.floatSingleArray, common.system_Int32};
            store = CheckMethodParameters(method, cache.klass, expected, 2, context, common);
        }
        else if (scripting_method_get_argument_count(method) != 0)
        {
            Report(std::string("Script error (") + className + "): " + kMethodNames[slot] + "() can not take parameters.", context);
            store = false;
        }
        else if (ReturnsEnumerator(method, common))
        {
            // An IEnumerator Start is skipped silently at slot 4 and stored at slot 10, so valid
            // coroutines cause no report. A Start with another return type passes the final branch
            // for both slots and is stored in 4 and 10. For a name such as Update, an IEnumerator
            // return is reported and ignored.
            store = slot == MonoScriptCache::kCoroutineStart || slot == MonoScriptCache::kCoroutineMain;
            if (!store && slot != MonoScriptCache::kStart && slot != MonoScriptCache::kMain)
                Report(std::string("Script error (") + className + "): " + kMethodNames[slot] + "() can not be a coroutine.", context);
        }
        else
            store = true;
        if (store)
            cache.methods[size_t(slot)] = method;
    }
}

// Empty when accepted, else the reason of the rejection.
std::string CheckMessageParameter(ScriptingMethodOxbind method, const MessageIdentifier& message, const CommonScriptingClasses& common)
{
    const int count = scripting_method_get_argument_count(method);
    if (count >= 2)
        return "The message must have 0 or 1 parameters.\n";
    // A method may leave out the parameter even when the message carries one.
    if (count == 0)
        return std::string();
    const int kind = message.parameterClassID;
    if (kind == kNoMessageArgument)
        return "The message may not have any parameters.\n";

    ScriptingClass* declared = ParameterClass(method, 0);
    // Kinds in this range are engine class ids, which can be compared through the class hierarchy;
    // the bool, int and float kinds are matched by explicit comparison further down.
    const bool engineKind = kind > 0 && kind < Object::kLargestClassID;
    if (message.scriptParameterName != nullptr)
    {
        // The named class is looked up in the engine assembly and must match exactly; a miss is
        // not final, because the later rules may still accept the parameter.
        ScriptingClass* named = scripting_class_from_fullname(kEngineAssemblyName, kEngineNameSpace, message.scriptParameterName);
        if (named != nullptr && named == declared)
            return std::string();
    }
    if (declared != nullptr && declared == common.system_Object)
        return std::string();
    if ((kind == ClassID_Collision2D && declared != nullptr && declared == common.collision2D) ||
        (kind == ClassID_Collision && declared != nullptr && declared == common.collision))
        return std::string();
    if (engineKind)
    {
        const int declaredID = Scripting::GetClassIDFromScriptingClass(declared);
        // The message's class must derive from the declared one: if the message sends a derived
        // component, a method declaring its base class is accepted.
        if (declaredID >= 0 && Object::IsDerivedFromClassID(kind, declaredID))
            return std::string();
    }
    // For this kind the declared type is not restricted here, so one parameter of whatever type
    // passes.
    if (kind == ClassID_MonoObject)
        return std::string();
    if (declared != nullptr && ((declared == common.system_Boolean && kind == ClassID_bool) ||
                                (declared == common.system_Int32 && kind == ClassID_int) ||
                                (declared == common.system_Single && kind == ClassID_float)))
        return std::string();

    std::string expected;
    if (kind == ClassID_Collision2D)
        expected = "Collision2D";
    else if (kind == ClassID_Collision)
        expected = "Collision";
    else if (engineKind)
        expected = Object::ClassIDToString(kind);
    else if (message.scriptParameterName != nullptr)
        expected = message.scriptParameterName;
    return "This message parameter has to be of type: " + expected + "\n";
}

// Does for registered messages what FillFixedSlots does for fixed names. Without a message handler
// there are no message slots to fill.
void FillMessageSlots(MonoScriptCache& cache, Object* context, const CommonScriptingClasses& common)
{
    MessageHandler* handler = Quarn::GameObject::GetMessageHandlerPtr();
    if (handler == nullptr)
        return;
    for (int id = 0; id < handler->GetMessageCount(); ++id)
    {
        const MessageIdentifier message = handler->MessageIDToMessageIdentifier(id);
        // Messages not meant for scripts are skipped before the name lookup, so a script method
        // that happens to share such a name is neither stored nor reported.
        if ((message.messageOptions & MessageIdentifier::kSendToScripts) == 0)
            continue;
        ScriptingMethodOxbind method = FindByName(cache.methodCache, message.messageName);
        if (method.IsNull())
            continue;
        const std::string reason = CheckMessageParameter(method, message, common);
        // The slot is the message id plus the fixed count: with 21 fixed slots, message 3 lands in
        // slot 24. The vector was sized from the handler's message count, so that count must not
        // grow while a cache is being built.
        if (reason.empty())
            cache.methods[size_t(MonoScriptCache::kMessageSlotBase + id)] = method;
        else
            Report(std::string("Script error: ") + message.messageName + "\n" + reason + "The message will be ignored.", context);
    }
}
} // namespace

// The initial count of 1 is the creator's own reference, to be given back with Release and not by
// deleting the object.
MonoScriptCache::MonoScriptCache(ScriptingClass* klass_, uint32_t key_)
    : klass(klass_), scriptType(kScriptTypeNoClassInformation), key(key_), serializationData(nullptr), m_RefCount(1)
{
}

MonoScriptCache::~MonoScriptCache()
{
    // The acquire load makes the contents of queues installed by another thread visible before
    // they are deleted.
    DeleteCachedSerializationData(serializationData.load(std::memory_order_acquire));
}

void MonoScriptCache::Retain() const
{
    // The caller must already hold a reference or the registry's lock; otherwise the count could
    // reach zero first and the cache be freed.
    m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void MonoScriptCache::Release() const
{
    // Read before the decrement: once it is done another thread may free the cache.
    const uint32_t cacheKey = key;
    // fetch_sub returns the old count, so going from 2 to 1 gives remaining 1 and notifies the
    // manager, while 1 to 0 deletes. The acquire-release order makes other threads' earlier writes
    // visible before the delete.
    const int remaining = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        delete this;
        return;
    }
    // The manager gets the key and not the pointer, because this object may already be gone by
    // now. No member may be touched after the decrement.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->NotifyScriptCacheRelease(cacheKey);
}

std::string BuildScriptClassId(const std::string& assemblyName, const std::string& nameSpace, const std::string& className)
{
    // An empty namespace keeps its colons: assembly "Game" and class "Player" give "Game::Player".
    // The two colons also keep real classes apart from "ClassNotFound".
    return Format("%s:%s:%s", assemblyName.c_str(), nameSpace.c_str(), className.c_str());
}

std::string BuildScriptClassId(ScriptingClass* klass)
{
    // Null classes share this one identity, hence one key and one filed cache for missing scripts.
    if (klass == nullptr)
        return "ClassNotFound";
    return BuildScriptClassId(scripting_class_get_assemblyname(klass), scripting_class_get_namespace(klass),
                              scripting_class_get_name(klass));
}

uint32_t ScriptClassKey(const std::string& classIdentity)
{
    return MurmurHash2A(classIdentity.data(), int(classIdentity.size()), kClassIdentitySeed);
}

// Settles the script type first and returns early for unusable classes. Their `methods` stays
// empty, so GetMethod gives a null method for any slot and callers need no special case.
MonoScriptCache* BuildMonoScriptCache(ScriptingClass* klass, uint32_t key, Object* context)
{
    MonoScriptCache* cache = new MonoScriptCache(klass, key);
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeScriptMissing;
        return cache;
    }
    if (scripting_class_is_abstract(klass))
    {
        cache->scriptType = kScriptTypeAbstractClass;
        return cache;
    }
    if (scripting_class_is_generic(klass))
    {
        cache->scriptType = kScriptTypeGenericClass;
        return cache;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Stands in when there is no manager. A base class that is null fails its test below, so with
    // neither base known the class ends as kScriptTypeNothingDerived.
    static const CommonScriptingClasses s_None;
    const CommonScriptingClasses& common = manager != nullptr ? manager->GetCommonClasses() : s_None;
    if (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.monoBehaviour))
        cache->scriptType = kScriptTypeMonoBehaviourDerived;
    else if (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject))
        cache->scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptType = kScriptTypeNothingDerived;
        return cache;
    }

    std::vector<ScriptingMethodOxbind> all;
    GetScriptingMethodRegistry().AllMethodsIn(klass, all, ScriptingMethodFiltering::kFilterInstanceOnly);
    // emplace keeps the first method of a name, so overloads collapse to the one listed first and
    // only that one is checked for a slot.
    for (const ScriptingMethodOxbind& method : all)
        cache->methodCache.emplace(scripting_method_get_name(method), method);

    MessageHandler* handler = Quarn::GameObject::GetMessageHandlerPtr();
    // Must come before the two fill steps, which index the vector directly. With 50 messages it
    // has 21 + 50 = 71 entries, all null until a method is accepted.
    cache->methods.assign(size_t(MonoScriptCache::kMessageSlotBase + (handler != nullptr ? handler->GetMessageCount() : 0)),
                          ScriptingMethodOxbind());
    FillFixedSlots(*cache, context, common);
    FillMessageSlots(*cache, context, common);
    return cache;
}

// Either way the caller receives one reference and must release it.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClass* klass, Object* context)
{
    const uint32_t key = ScriptClassKey(BuildScriptClassId(klass));
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        return manager->FindOrCreateScriptCacheRetained(klass, key, context);
    // No manager to file it with: the caller holds the only reference.
    return BuildMonoScriptCache(klass, key, context);
}

std::string FormatScriptTypeError(int type, const std::string& className)
{
    // An empty name is replaced so that the text never shows empty quotes.
    const std::string name = className.empty() ? "Unknown" : className;
    switch (type)
    {
    case kScriptTypeNoClassInformation: return Format("The class named '%s' is not yet initialized!", name.c_str());
    case kScriptTypeNothingDerived: return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name.c_str());
    case kScriptTypeClassNameMismatch: return Format("The class named '%s' does not exist!", name.c_str());
    case kScriptTypeAbstractClass: return Format("The class named '%s' is abstract. The script class can't be abstract!", name.c_str());
    case kScriptTypeInterface: return Format("The class named '%s' is an interface. The script can't be an interface!", name.c_str());
    case kScriptTypeGenericClass: return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name.c_str());
    case kScriptTypeScriptMissing: return "The referenced script on this Behaviour is missing!";
    // Valid script types end here too, so an empty result means there is nothing to log.
    default: return std::string();
    }
}

const char* MonoScriptCacheSlotName(int slot)
{
    // Message slots, from 21 up, and negative values give an empty string, not null. Slots 4 and
    // 10 both give "Start", so the name alone doesn't identify a slot.
    return slot >= 0 && slot < MonoScriptCache::kMessageSlotBase ? kMethodNames[slot] : "";
}
