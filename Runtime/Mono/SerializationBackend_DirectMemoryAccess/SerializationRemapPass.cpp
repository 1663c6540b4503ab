// The reference remap pass over script fields: every engine-object reference in a script object's
// fields goes, as an instance id, to the pass's id functor; a rewriting pass stores the answers back.
// Each field is re-resolved from its (possibly new) id either way.

#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NativeConverters.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

// Named inside the anonymous namespace: the passes are compiled in one batch.
namespace
{
namespace RemapPass
{
// The cast is unchecked: it holds because TransferScriptingObject below hands over the address of
// a RemapPPtrTransfer together with the remap signature. Running this table with another transfer
// type would misread the object.
RemapPPtrTransfer& RemapOf(RuntimeSerializationCommandInfo& info)
{
    return *static_cast<RemapPPtrTransfer*>(info.transfer);
}

// Pushes a field's meta flags for the length of a visit.
class ScopedMetaFlags
{
public:
    // Zero flags push nothing, and m_Pushed remembers that so the destructor pops exactly what was
    // pushed. The guard has to be a named local; a temporary would pop before the visit starts.
    ScopedMetaFlags(RemapPPtrTransfer& remap, int flags) : m_Remap(remap), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Remap.PushMetaFlag(TransferMetaFlags(flags));
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Remap.PopMetaFlag();
    }

private:
    RemapPPtrTransfer& m_Remap;
    bool m_Pushed;
};

// The id goes to the functor in both modes, but the answer replaces it only when the pass is
// rewriting. Otherwise the caller carries on with the id it came with.
void Visit(RemapPPtrTransfer& remap, int& instanceID)
{
    int answer = remap.GenerateInstanceID(instanceID);
    if (remap.IsReadingPPtr())
        instanceID = answer;
}

void RemapEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& remap = RemapOf(info);
    ScriptingObject** slot = static_cast<ScriptingObject**>(FieldStorage(info.instance, arguments.staticInfo.fieldOffset));
    int instanceID = Scripting::GetInstanceIDFromScriptingWrapper(*slot);
    {
        // The braces end the flags before the slot is resolved again, so they cover the visit
        // alone.
        ScopedMetaFlags flags(remap, arguments.staticInfo.metaFlags);
        Visit(remap, instanceID);
    }
    *slot = ScriptObjectForFieldReference(instanceID, arguments.staticInfo, remap.GetFlags());
}

void RemapEngineObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& remap = RemapOf(info);
    ArrayInfo& array = *info.arrayInfo;
    // A negative count is clamped first: -1 cast straight to size_t would ask for a huge vector.
    // With no elements both loops are skipped, but the array is still processed below.
    std::vector<int> ids(size_t(array.count > 0 ? array.count : 0), 0);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = Scripting::GetInstanceIDFromScriptingWrapper(ArrayObjectElement(array.array, int(i)));
    {
        // One push covers the whole collection. All ids are read before the first visit, and the
        // elements are written back after the last one.
        ScopedMetaFlags flags(remap, arguments.staticInfo.metaFlags);
        for (int& id : ids)
            Visit(remap, id);
    }
    ProcessReferencesAfterReading(ids.data(), int(ids.size()), array, arguments.staticInfo, remap.GetFlags());
}

// A style is not a reference itself but may hold some, so it is converted to a native GUIStyle,
// transferred as one, and converted back. The conversion back happens whether or not the pass
// rewrites ids.
void RemapStyle(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& remap = RemapOf(info);
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    Converter_SimpleNativeClass<GUIStyle> converter(staticInfo.transferClass, staticInfo.fieldName);
    ScriptingObject** slot = static_cast<ScriptingObject**>(FieldStorage(info.instance, staticInfo.fieldOffset));
    GUIStyle native;
    ScriptingObject* copy = *slot;
    converter.ScriptingToNative(copy, &native);
    {
        ScopedMetaFlags flags(remap, staticInfo.metaFlags);
        native.Transfer(remap);
    }
    ScriptingObject* wrapper = *slot;
    // The slot is assigned from the local after the conversion, so a wrapper exchanged during it
    // still reaches the field. The callback comes last and sees the finished wrapper.
    converter.NativeToScripting(native, wrapper);
    *slot = wrapper;
    ClassSpecificAfterDeserializeCallbackForStyle(wrapper);
}

void RemapStyleCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    RemapPPtrTransfer& remap = RemapOf(info);
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    Converter_SimpleNativeClass<GUIStyle> converter(staticInfo.transferClass, staticInfo.fieldName);
    ArrayInfo& array = *info.arrayInfo;
    std::vector<GUIStyle> styles;
    // This fills the vector from the script array. The styles are then visited under one flag
    // scope and copied back as a batch.
    SetupNativeClassesForWriting(array, converter, styles);
    {
        ScopedMetaFlags flags(remap, staticInfo.metaFlags);
        for (GUIStyle& style : styles)
            style.Transfer(remap);
    }
    ProcessNativeClassesAfterReading(styles, array, staticInfo.transferClass, converter);
    // The count is read after the copy back, and the elements are fetched anew from the array, so
    // the callbacks run on what the array holds now.
    for (int i = 0; i < array.count; ++i)
        ClassSpecificAfterDeserializeCallbackForStyle(ArrayObjectElement(array.array, i));
}

void RemapManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    // The guard lives until the function returns, so the field's flags stay pushed while all
    // nested fields are visited.
    ScopedMetaFlags flags(RemapOf(info), arguments.staticInfo.metaFlags);
    TransferNestedObject(arguments, info);
}

void RemapManagedObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    // The nested commands are taken once, ahead of the loop and whatever the element count, so an
    // empty array takes them as well.
    SerializationCommandProvider elements = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    ScopedMetaFlags flags(RemapOf(info), arguments.staticInfo.metaFlags);
    const ArrayInfo& array = *info.arrayInfo;
    ArrayOfManagedObjectsTransferer transferer(array, arguments.staticInfo.transferClass);
    for (int i = 0; i < array.count; ++i)
    {
        GeneralMonoObject element = transferer.SetupManagedObjectTransferer(i);
        // Each element runs on its own copy of the provider, so one element's run does not use up
        // the commands of the next.
        SerializationCommandProvider provider = elements;
        ExecuteSerializationCommands(provider, info.transfer, element);
    }
}

void RemapLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    LinearCollectionField collection(info.instance, staticInfo.field, staticInfo.fieldClass);
    ArrayInfo array = collection.GetArray();
    // A count of -1 means there is no array, so an empty one stands in and the element function
    // has something to work on. A rewriting pass then stores it in the field; otherwise the field
    // is left as it was.
    if (array.count == -1)
    {
        array.array = scripting_array_new(staticInfo.transferClass, scripting_class_array_element_size(staticInfo.transferClass), 0);
        array.count = 0;
    }
    // The copy lets arrayInfo point at the local array without touching the caller's info. The
    // commandProvider pointer is shared, so a collection of managed objects still takes its nested
    // commands from the caller's provider.
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    staticInfo.elementFunction(arguments, elementInfo);
    // The element function works through the pointer to the local array, so a replaced array or
    // count is what gets stored here.
    if (RemapOf(info).IsReadingPPtr())
        collection.SetArray(array);
}

void RemapInvokeMethod(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    if (info.instance.instance == nullptr)
        return;
    // A before-serialize callback runs in both modes. Any other callback runs only when ids are
    // being rewritten, as a read-only visit has nothing to follow up.
    if (!arguments.isBeforeSerializeCallback && !RemapOf(info).IsReadingPPtr())
        return;
    ScriptingInvocationNoArgs invocation(arguments.callbackMethod);
    invocation.target = static_cast<ScriptingObject*>(info.instance.instance);
    invocation.Invoke();
}

// Fields that hold no reference get no command in this pass.
void NoReferences(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&) {}

SerializationPassFunctions MakeRemapFunctions()
{
    SerializationPassFunctions f{};
    // The defaults must be set before the specific entries, which overwrite them. A value kind
    // added later is skipped by this pass until it gets its own entry.
    for (int kind = 0; kind < kValueKindCount; ++kind)
        f.single[kind] = f.collection[kind] = &NoReferences;
    f.single[kValueEngineObject] = &RemapEngineObject;
    f.collection[kValueEngineObject] = &RemapEngineObjectCollection;
    f.single[kValueGUIStyle] = &RemapStyle;
    f.collection[kValueGUIStyle] = &RemapStyleCollection;
    f.managedObject = &RemapManagedObject;
    f.managedObjectArray = &RemapManagedObjectCollection;
    f.linearCollection = &RemapLinearCollection;
    f.invokeMethod = &RemapInvokeMethod;
    return f;
}
} // namespace RemapPass
} // namespace

const SerializationPassFunctions& RemapPassFunctions()
{
    // The table is built on the first call, with initialization guarded by the language, and the
    // returned reference stays valid afterwards.
    static const SerializationPassFunctions functions = RemapPass::MakeRemapFunctions();
    return functions;
}

void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    // The transfer travels as a plain address and RemapOf casts it back, so the signature's
    // transfer type and the object passed here must be changed together.
    TransferScriptingObjectWithSignature(TransferRequestSignature{kTransferTypeRemapPPtr, true}, &transfer, instance, klass, cache);
}
