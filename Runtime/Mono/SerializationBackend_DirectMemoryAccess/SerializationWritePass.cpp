// The binary write pass over script fields.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NativeConverters.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Each command in this pass finds its stream through WriterOf, which casts an untyped pointer
// without a check. Whoever runs these commands must therefore put exactly this writer type into
// info.transfer.
typedef StreamedBinaryWrite<false> Writer;

Writer& WriterOf(RuntimeSerializationCommandInfo& info)
{
    return *static_cast<Writer*>(info.transfer);
}

void* Storage(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    return FieldStorage(info.instance, arguments.staticInfo.fieldOffset);
}

// The native form of each built-in kind has the same bytes as the script value; only the matrix
// changes order.
template<class T>
void WriteValue(Writer& writer, const void* source)
{
    // A matrix cannot be copied raw, because its stored order differs from its order in memory.
    // WriteBuiltinCollection repeats this test for the same reason.
    if constexpr (std::is_same_v<T, Matrix4x4f>)
    {
        // The script value has the matrix's column-major layout; its own write stores it row by row.
        Matrix4x4f matrix(static_cast<const float*>(source));
        writer.Transfer(matrix, "data");
    }
    else
        writer.GetCachedWriter().Write(source, sizeof(T));
}

// Align is a template argument, so each kind fixes its padding in the table built by
// MakeWriteFunctions. The short path of RunWriteCommands has to pad in the same places, or the two
// routes would store different bytes.
template<class T, bool Align>
void WriteBuiltin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Writer& writer = WriterOf(info);
    WriteValue<T>(writer, Storage(arguments, info));
    if (Align)
        writer.Align();
}

// Stores a 32-bit count, then the elements without gaps, then at most one alignment for the whole
// array. Three uint16_t values give the count and six bytes before that alignment, not three
// padded values.
template<class T, bool Align>
void WriteBuiltinCollection(const SerializationCommandArguments&, RuntimeSerializationCommandInfo& info)
{
    Writer& writer = WriterOf(info);
    const ArrayInfo& array = *info.arrayInfo;
    // The count is stored as it stands, so the -1 of a missing collection must have become 0
    // before this point, as WriteLinearCollection does.
    int32_t count = array.count;
    writer.GetCachedWriter().Write(count);
    // Element 0 has an address to ask for only when the array holds something; an empty array is
    // just its count.
    if (count > 0)
    {
        const char* elements = static_cast<const char*>(scripting_array_element_ptr(array.array, 0, sizeof(T)));
        // Plain elements go out as one block. Matrices go through WriteValue one at a time so that
        // each gets reordered.
        if constexpr (!std::is_same_v<T, Matrix4x4f>)
            writer.GetCachedWriter().Write(elements, size_t(count) * sizeof(T));
        else
            for (int32_t i = 0; i < count; ++i)
                WriteValue<T>(writer, elements + size_t(i) * sizeof(T));
    }
    if (Align)
        writer.Align();
}

void WriteText(Writer& writer, std::string& text)
{
    writer.Transfer(text, "data");
}

void WriteString(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    std::string text;
    Converter_String::ScriptingToNative(*static_cast<ScriptingString**>(Storage(arguments, info)), &text);
    WriteText(WriterOf(info), text);
}

void WriteStringCollection(const SerializationCommandArguments&, RuntimeSerializationCommandInfo& info)
{
    std::vector<std::string> buffer;
    // All strings are converted before the first byte is written, and the stored count comes from
    // the buffer, so it matches the number of texts that follow.
    SetupStringsForWriting(*info.arrayInfo, buffer);
    Writer& writer = WriterOf(info);
    writer.GetCachedWriter().Write(int32_t(buffer.size()));
    for (std::string& text : buffer)
        WriteText(writer, text);
}

// An engine object is stored as a reference built from its instance ID, never by its contents.
void WriteReference(Writer& writer, int instanceID)
{
    PPtr<Object> reference(instanceID);
    writer.Transfer(reference, "data");
}

void WriteEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    WriteReference(WriterOf(info), Scripting::GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObject**>(Storage(arguments, info))));
}

void WriteEngineObjectCollection(const SerializationCommandArguments&, RuntimeSerializationCommandInfo& info)
{
    const ArrayInfo& array = *info.arrayInfo;
    // A negative count becomes an empty list here, and the stored count is the size of this list.
    std::vector<int> ids(size_t(array.count > 0 ? array.count : 0));
    for (int i = 0; i < int(ids.size()); ++i)
        ids[size_t(i)] = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, i));
    Writer& writer = WriterOf(info);
    writer.GetCachedWriter().Write(int32_t(ids.size()));
    for (int id : ids)
        WriteReference(writer, id);
}

template<class T>
void WriteNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    // A copy of the reference: a wrapper made for a null field is not stored.
    ScriptingObject* wrapper = *static_cast<ScriptingObject**>(Storage(arguments, info));
    T native;
    Converter_SimpleNativeClass<T>(arguments.staticInfo.transferClass, arguments.staticInfo.fieldName).ScriptingToNative(wrapper, &native);
    // T's own Transfer decides the stored bytes. WriteNativeClassCollection uses it too, so a
    // change there alters single fields and array elements alike.
    native.Transfer(WriterOf(info));
}

template<class T>
void WriteNativeClassCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    std::vector<T> buffer;
    // The whole array is converted to native values first; the loop below then writes from the
    // buffer without touching script objects again.
    SetupNativeClassesForWriting(*info.arrayInfo,
                                 Converter_SimpleNativeClass<T>(arguments.staticInfo.transferClass, arguments.staticInfo.fieldName), buffer);
    Writer& writer = WriterOf(info);
    writer.GetCachedWriter().Write(int32_t(buffer.size()));
    for (T& value : buffer)
        value.Transfer(writer);
}

// The write pass's own command loop, with the same bytes as the shared one: raw values (and runs of
// them lying back to back in the object) are copied here instead of calling their commands.
[[gnu::always_inline]] inline void RunWriteCommands(SerializationCommandProvider& provider, Writer& writer, const GeneralMonoObject& object)
{
    // The cached writer is fetched once and serves all raw copies. Commands that are called
    // instead get the full writer, which writes through the same cache, so the order of the bytes
    // is kept.
    CachedWriter& cache = writer.GetCachedWriter();
    // Field offsets count the object header; a value stored inline lacks it.
    const char* const fields = static_cast<const char*>(object.instance) - (object.isReferenceType ? 0 : kScriptObjectHeaderSize);
    // The position is kept in a local pointer. RunCommandFromPassLoop receives it and returns
    // where to go on, because a command with nested commands consumes more than itself.
    const SerializationCommand* current = provider.current;
    const SerializationCommand* const end = provider.end;
    while (current != end)
    {
        const SerializationCommand& command = *current++;
        // A non-zero size means the field can be copied straight from the object. Zero sends the
        // command to its function at the bottom of the loop.
        if (const size_t bytes = command.arguments.rawValueBytes)
        {
            const char* source = fields + command.arguments.staticInfo.fieldOffset;
            // The first command of a run describes all of it. For a float, a Vector3f and a
            // uint8_t in a row, rawRunBytes is 16 and the tail adds 1: one write of 17 bytes, then
            // alignment to 20 if the stream started aligned.
            if (command.arguments.rawRunCommands > 1)
            {
                // A short value ending the run is written with it, then the alignment.
                const unsigned tail = command.arguments.rawRunTail;
                cache.Write(source, command.arguments.rawRunBytes + (tail & kRawTailBytesMask));
                if (tail != 0)
                    cache.Align4Write();
                // The pointer already stands behind the first command of the run, hence the minus
                // one: a run of three skips two more. Without this the later values would be
                // written twice.
                current += command.arguments.rawRunCommands - 1;
            }
            else if (bytes == 4)
                cache.Write(source, 4);
            else if (bytes >= 4)
                cache.Write(source, bytes);
            else
            {
                // A lone value below four bytes is padded at once, just as the aligned forms of
                // WriteBuiltin do.
                cache.Write(source, bytes);
                cache.Align4Write();
            }
            continue;
        }
        current = RunCommandFromPassLoop(command, current, provider, &writer, object);
    }
    // The loop worked on local pointers, so the provider is moved to its end by hand. Both fields
    // must agree for anyone who looks at it afterwards.
    provider.current = end;
    provider.remaining = 0;
}

// A nested object through the write loop (TransferNestedObject runs the shared one).
void WriteNestedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    GeneralMonoObject nested = GeneralMonoObjectToTransferFor(arguments.staticInfo, info);
    // Taking the nested commands removes them from the parent's provider, so the outer loop
    // resumes behind them. With a commandCount of 5, the next five commands run against the nested
    // object and not the parent.
    SerializationCommandProvider provider = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    RunWriteCommands(provider, WriterOf(info), nested);
}

void WriteManagedObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    // The element commands are taken before the count is looked at. Even an empty array must
    // remove them, or the outer loop would run them on the object that owns the array.
    SerializationCommandProvider elements = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    const ArrayInfo& array = *info.arrayInfo;
    int32_t count = array.count;
    WriterOf(info).GetCachedWriter().Write(count);
    ArrayOfManagedObjectsTransferer transferer(array, arguments.staticInfo.transferClass);
    for (int32_t i = 0; i < count; ++i)
    {
        // Running a provider uses it up, so each element starts from a fresh copy of the same
        // commands.
        SerializationCommandProvider provider = elements;
        RunWriteCommands(provider, WriterOf(info), transferer.SetupManagedObjectTransferer(i));
    }
}

// Resolves a list or array field to an ArrayInfo, then leaves the writing to the element function
// stored in the command. That function sees a plain array and need not know which kind of
// collection held it.
void WriteLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    LinearCollectionField collection(info.instance, staticInfo.field, staticInfo.fieldClass);
    ArrayInfo array;
    // Without an object there is no field to read, so the array keeps its initial state and the
    // test below decides whether it counts as missing.
    if (info.instance.instance != nullptr)
        array = collection.GetArray();
    if (array.count == -1)
    {
        // Written as empty; the empty array is never stored.
        array.array = scripting_array_new(staticInfo.transferClass, scripting_class_array_element_size(staticInfo.transferClass), 0);
        array.count = 0;
    }
    // A copy is changed, so the pointer to the local array does not stay behind in the caller's
    // info. The command provider is reached through a pointer, so nested commands taken by the
    // element function still count for the outer loop.
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    staticInfo.elementFunction(arguments, elementInfo);
}

// Runs at its place in the queue, so script changes made by the callback reach the fields written
// by later commands, not those already copied. Other callback commands and missing objects are
// passed over.
void InvokeBeforeSerialize(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    if (!arguments.isBeforeSerializeCallback || info.instance.instance == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(arguments.callbackMethod);
    invocation.target = static_cast<ScriptingObject*>(info.instance.instance);
    invocation.Invoke();
}

// A class whose queues are not installed yet, or an object written without a cache.
[[gnu::noinline]] void WriteWithoutInstalledQueue(Writer& writer, const GeneralMonoObject& object, const MonoScriptCache* cache)
{
    // FindOrBuildCommands may build into this queue and return a reference to it, so it has to
    // live until the commands have run.
    SerializationCommandQueue scratch;
    const SerializationCommandQueue& commands =
        FindOrBuildCommands(TransferRequestSignature{kTransferTypeBinaryWrite, false}, object.klass, cache, scratch);
    SerializationCommandProvider provider(commands.data(), int(commands.size()));
    RunWriteCommands(provider, writer, object);
}

SerializationPassFunctions MakeWriteFunctions()
{
    // The value initialization leaves null in the slot of any kind that is not set below.
    SerializationPassFunctions f{};
#define QUARN_WRITE_KIND(kind, T, align)                 \
    f.single[kind] = &WriteBuiltin<T, align>;            \
    f.collection[kind] = &WriteBuiltinCollection<T, align>;
    // The one-byte and two-byte kinds are the ones that align; the rest take at least four bytes
    // and are written without padding.
    QUARN_WRITE_KIND(kValueUInt8Align, uint8_t, true)
    QUARN_WRITE_KIND(kValueUInt16Align, uint16_t, true)
    QUARN_WRITE_KIND(kValueInt8Align, int8_t, true)
    QUARN_WRITE_KIND(kValueInt16Align, int16_t, true)
    QUARN_WRITE_KIND(kValueInt32, int32_t, false)
    QUARN_WRITE_KIND(kValueUInt32, uint32_t, false)
    QUARN_WRITE_KIND(kValueInt64, int64_t, false)
    QUARN_WRITE_KIND(kValueUInt64, uint64_t, false)
    QUARN_WRITE_KIND(kValueFloat, float, false)
    QUARN_WRITE_KIND(kValueDouble, double, false)
    QUARN_WRITE_KIND(kValueVector3, Vector3f, false)
    QUARN_WRITE_KIND(kValueVector2, Vector2f, false)
    QUARN_WRITE_KIND(kValueVector4, Vector4f, false)
    QUARN_WRITE_KIND(kValueRect, ScriptRect, false)
    QUARN_WRITE_KIND(kValueQuaternion, Quaternionf, false)
    QUARN_WRITE_KIND(kValueMatrix4x4, Matrix4x4f, false)
    QUARN_WRITE_KIND(kValueBounds, AABB, false)
    QUARN_WRITE_KIND(kValueColor, ColorRGBAf, false)
    QUARN_WRITE_KIND(kValueColor32, ColorRGBA32, false)
    QUARN_WRITE_KIND(kValueLayerMask, uint32_t, false)
#undef QUARN_WRITE_KIND
    f.single[kValueString] = &WriteString;
    f.collection[kValueString] = &WriteStringCollection;
    f.single[kValueEngineObject] = &WriteEngineObject;
    f.collection[kValueEngineObject] = &WriteEngineObjectCollection;
    f.single[kValueAnimationCurve] = &WriteNativeClass<AnimationCurveTpl<float> >;
    f.collection[kValueAnimationCurve] = &WriteNativeClassCollection<AnimationCurveTpl<float> >;
    f.single[kValueGradient] = &WriteNativeClass<GradientNEW>;
    f.collection[kValueGradient] = &WriteNativeClassCollection<GradientNEW>;
    f.single[kValueRectOffset] = &WriteNativeClass<RectOffset>;
    f.collection[kValueRectOffset] = &WriteNativeClassCollection<RectOffset>;
    f.single[kValueGUIStyle] = &WriteNativeClass<GUIStyle>;
    f.collection[kValueGUIStyle] = &WriteNativeClassCollection<GUIStyle>;
    f.managedObject = &WriteNestedObject;
    f.managedObjectArray = &WriteManagedObjectCollection;
    f.linearCollection = &WriteLinearCollection;
    f.invokeMethod = &InvokeBeforeSerialize;
    return f;
}

} // namespace

const SerializationPassFunctions& WritePassFunctions()
{
    // Built on the first call; the language makes this initialization happen once even when
    // several threads arrive together. The returned reference stays valid afterwards.
    static const SerializationPassFunctions functions = MakeWriteFunctions();
    return functions;
}

// The cache may be null. Its data pointer is read with acquire order, so a thread that sees a
// pointer published with release order also sees the finished queues behind it.
void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache)
{
    GeneralMonoObject object;
    object.instance = instance;
    object.klass = klass;
    // The common case: the class's queues are installed already.
    const CachedSerializationData* installed = cache != nullptr ? cache->serializationData.load(std::memory_order_acquire) : nullptr;
    // Installed data may still have no queue for this signature; that case takes the same slow
    // path as a missing cache.
    const SerializationCommandQueue* commands =
        installed != nullptr ? installed->Get(TransferRequestSignature{kTransferTypeBinaryWrite, false}) : nullptr;
    if (commands == nullptr)
    {
        WriteWithoutInstalledQueue(transfer, object, cache);
        return;
    }
    SerializationCommandProvider provider(commands->data(), int(commands->size()));
    RunWriteCommands(provider, transfer, object);
}
