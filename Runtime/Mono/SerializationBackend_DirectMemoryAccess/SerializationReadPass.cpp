// The binary read pass over script fields: the exact inverse of the write pass. Collections are read
// into a temporary native container first (its count checked against the bytes left before anything
// is allocated) and then moved into the script array, which is kept when its length is unchanged.

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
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
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/ResizeTrimmed.h"

// Named inside the anonymous namespace: the passes are compiled in one batch.
namespace
{
namespace ReadPass
{
typedef StreamedBinaryRead<false> Reader;
template<class T>
using TempVector = std::vector<T, stl_allocator<T, kMemTempAllocId> >;

static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(ColorRGBAf) == 16 && sizeof(AABB) == 24 &&
                  sizeof(ColorRGBA32) == 4 && sizeof(Vector2f) == 8 && sizeof(Vector4f) == 16 && sizeof(ScriptRect) == 16 &&
                  sizeof(ScriptMatrix) == 64,
              "native math values have the bytes of the script values");

const int kMetaFlagBool = 0x100;
// The fewest stream bytes of one element whose own read runs (a string's length, a curve's count).
const size_t kMinVariableElementSize = 4;

Reader& ReaderOf(RuntimeSerializationCommandInfo& info)
{
    return *static_cast<Reader*>(info.transfer);
}

void* Storage(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    return FieldStorage(info.instance, arguments.staticInfo.fieldOffset);
}

// With a resource-image request pending, a collection's data lies in the image: its count and
// offset are consumed and the request cleared; the collection reads as empty. True when it did so.
bool ConsumeResourceImageRequest(CachedReader& cache, size_t elementSize)
{
    if (cache.GetActiveResourceImage() == nullptr)
        return false;
    int32_t count = 0, offset = 0;
    cache.Read(count);
    cache.Read(offset);
    if (count >= 0)
        cache.FetchResourceImageData(uint32_t(offset), size_t(count) * elementSize);
    cache.ClearActiveResourceImage();
    return true;
}

// The stored count, or 0 (reported as a corrupted file) when it is negative or more elements than
// the bytes left can hold.
int32_t ReadCheckedCount(CachedReader& cache, size_t minElementSize)
{
    int32_t count = 0;
    cache.Read(count);
    return cache.CheckStoredCount(count, minElementSize) ? count : 0;
}

// One value in the script's layout; a matrix goes through the matrix's own read (row by row).
template<class T>
void ReadValue(Reader& reader, void* target)
{
    if constexpr (std::is_same_v<T, ScriptMatrix>)
    {
        Matrix4x4f matrix;
        reader.Transfer(matrix, "data");
        std::memcpy(target, matrix.GetPtr(), sizeof(T));
    }
    else
        reader.GetCachedReader().Read(target, sizeof(T));
}

// Script bools hold 0 or 1 whatever byte was stored.
void NormaliseBools(uint8_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        values[i] = values[i] != 0 ? 1 : 0;
}

// The container read: int32 count, the container trimmed to it, then the elements in one raw run
// (bulk) or each by its own read.
template<class Container, class ReadElement>
void ReadContainer(Reader& reader, Container& container, size_t minElementSize, ReadElement readElement)
{
    CachedReader& cache = reader.GetCachedReader();
    if (ConsumeResourceImageRequest(cache, sizeof(typename Container::value_type)))
        return;
    int32_t count = ReadCheckedCount(cache, minElementSize);
    resize_trimmed(container, unsigned(count));
    readElement(reader, container);
}

void ReadText(Reader& reader, std::string& text)
{
    CachedReader& cache = reader.GetCachedReader();
    text.resize(size_t(ReadCheckedCount(cache, 1)));
    if (!text.empty())
        cache.Read(text.data(), text.size());
    reader.Align();
}

int ReadInstanceID(Reader& reader)
{
    PPtr<Object> reference;
    reference.Transfer(reader);
    return reference.GetInstanceID();
}

template<class T, bool Align>
void ReadBuiltin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Reader& reader = ReaderOf(info);
    void* target = Storage(arguments, info);
    ReadValue<T>(reader, target);
    if constexpr (std::is_same_v<T, uint8_t>)
        if (arguments.staticInfo.metaFlags & kMetaFlagBool)
            NormaliseBools(static_cast<uint8_t*>(target), 1);
    if (Align)
        reader.Align();
}

template<class T, bool Align>
void ReadBuiltinCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Reader& reader = ReaderOf(info);
    TempVector<T> buffer;
    ReadContainer(reader, buffer, sizeof(T), [](Reader& r, TempVector<T>& elements) {
        if constexpr (std::is_same_v<T, ScriptMatrix>)
            for (T& element : elements)
                ReadValue<T>(r, &element);
        else if (!elements.empty())
            r.ReadDirect(elements.data(), int(elements.size() * sizeof(T)));
    });
    if constexpr (std::is_same_v<T, uint8_t>)
        if (arguments.staticInfo.metaFlags & kMetaFlagBool)
            NormaliseBools(buffer.data(), buffer.size());
    ArrayInfo& array = *info.arrayInfo;
    ResizeArrayForReading(array, arguments.staticInfo.transferClass, int(buffer.size()));
    if (!buffer.empty())
        std::memcpy(scripting_array_element_ptr(array.array, 0, sizeof(T)), buffer.data(), buffer.size() * sizeof(T));
    if (Align)
        reader.Align();
}

void ReadString(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    std::string text;
    ReadText(ReaderOf(info), text);
    *static_cast<ScriptingString**>(Storage(arguments, info)) = scripting_string_new(text.c_str());
}

void ReadStringCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    std::vector<std::string> buffer;
    ReadContainer(ReaderOf(info), buffer, kMinVariableElementSize, [](Reader& r, std::vector<std::string>& texts) {
        for (std::string& text : texts)
            ReadText(r, text);
    });
    ProcessStringsAfterReading(buffer, *info.arrayInfo, arguments.staticInfo.transferClass);
}

void ReadEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Reader& reader = ReaderOf(info);
    int instanceID = ReadInstanceID(reader);
    *static_cast<ScriptingObject**>(Storage(arguments, info)) = ScriptObjectForFieldReference(instanceID, arguments.staticInfo, reader.GetFlags());
}

void ReadEngineObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Reader& reader = ReaderOf(info);
    TempVector<int> ids;
    ReadContainer(reader, ids, 8, [](Reader& r, TempVector<int>& elements) {
        for (int& id : elements)
            id = ReadInstanceID(r);
    });
    ProcessReferencesAfterReading(ids.data(), int(ids.size()), *info.arrayInfo, arguments.staticInfo, reader.GetFlags());
}

template<class T>
void AfterNativeValueRead(ScriptingObject* wrapper)
{
    if constexpr (std::is_same_v<T, GUIStyle>)
        ClassSpecificAfterDeserializeCallbackForStyle(wrapper);
}

template<class T>
void ReadNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    T native;
    native.Transfer(ReaderOf(info));
    ScriptingObject** slot = static_cast<ScriptingObject**>(Storage(arguments, info));
    ScriptingObject* wrapper = *slot;
    Converter_SimpleNativeClass<T>(arguments.staticInfo.transferClass, arguments.staticInfo.fieldName).NativeToScripting(native, wrapper);
    *slot = wrapper;
    AfterNativeValueRead<T>(wrapper);
}

template<class T>
void ReadNativeClassCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    std::vector<T> buffer;
    ReadContainer(ReaderOf(info), buffer, std::is_same_v<T, RectOffset> ? sizeof(RectOffset) : kMinVariableElementSize,
                  [](Reader& r, std::vector<T>& values) {
                      for (T& value : values)
                          value.Transfer(r);
                  });
    ArrayInfo& array = *info.arrayInfo;
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    ProcessNativeClassesAfterReading(buffer, array, staticInfo.transferClass,
                                     Converter_SimpleNativeClass<T>(staticInfo.transferClass, staticInfo.fieldName));
    for (int i = 0; i < array.count; ++i)
        AfterNativeValueRead<T>(ArrayObjectElement(array.array, i));
}

// One raw value as ReadBuiltin reads it: the common sizes get a fixed-size copy; values shorter
// than 4 bytes are followed by alignment, bools hold 0 or 1.
[[gnu::always_inline]] inline void ReadRawValue(CachedReader& cache, const SerializationCommandArguments& arguments, void* target,
                                                size_t bytes)
{
    if (bytes == 4)
        cache.Read(target, 4);
    else if (bytes == 12)
        cache.Read(target, 12);
    else if (bytes == 16)
        cache.Read(target, 16);
    else if (bytes >= 4)
        cache.Read(target, bytes);
    else
    {
        cache.Read(target, bytes);
        if (arguments.staticInfo.metaFlags & kMetaFlagBool)
            NormaliseBools(static_cast<uint8_t*>(target), bytes);
        cache.Align4Read();
    }
}

// The read pass's own command loop, with the same result as the shared one: raw values are copied
// here instead of calling their commands. The cursor stays local; the provider is brought up to
// date around each call, which may take nested commands from it.
[[gnu::always_inline]] inline void RunReadCommands(SerializationCommandProvider& provider, Reader& reader,
                                                   const GeneralMonoObject& object)
{
    CachedReader& cache = reader.GetCachedReader();
    // Field offsets count the object header; a value stored inline lacks it.
    char* const fields = static_cast<char*>(object.instance) - (object.isReferenceType ? 0 : kScriptObjectHeaderSize);
    const SerializationCommand* current = provider.current;
    const SerializationCommand* const end = provider.end;
    while (current != end)
    {
        const SerializationCommand& command = *current++;
        if (const size_t bytes = command.arguments.rawValueBytes)
        {
            void* target = fields + command.arguments.staticInfo.fieldOffset;
            // A run wholly in the locked block is one copy; otherwise value by value, so a cut
            // stream keeps what lies before the cut.
            if (const unsigned tail = command.arguments.rawRunTail)
            {
                // The short value after the run comes with it, then the alignment.
                const size_t runBytes = command.arguments.rawRunBytes;
                if (cache.ReadFromBlockAndAlign4(target, runBytes + (tail & kRawTailBytesMask)))
                {
                    if (tail & kRawTailBool)
                        NormaliseBools(static_cast<uint8_t*>(target) + runBytes, 1);
                    current += command.arguments.rawRunCommands - 1;
                    continue;
                }
            }
            else if (command.arguments.rawRunCommands > 1 && cache.ReadFromBlock(target, command.arguments.rawRunBytes))
            {
                current += command.arguments.rawRunCommands - 1;
                continue;
            }
            ReadRawValue(cache, command.arguments, target, bytes);
            continue;
        }
        current = RunCommandFromPassLoop(command, current, provider, &reader, object);
    }
    provider.current = end;
    provider.remaining = 0;
}

// A nested object through the read loop (TransferNestedObject runs the shared one).
void ReadNestedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    GeneralMonoObject nested = GeneralMonoObjectToTransferFor(arguments.staticInfo, info);
    SerializationCommandProvider provider = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    RunReadCommands(provider, ReaderOf(info), nested);
}

// One element of a nested-object collection stores at least a byte unless its queue stores nothing.
size_t MinStoredSizeOfNestedQueue(const SerializationCommandProvider& elements)
{
    for (const SerializationCommand* command = elements.begin; command != elements.end; ++command)
        if (command->serializationFunction != &ReadNestedObject && command->arguments.staticInfo.fieldName != nullptr)
            return 1;
    return 0;
}

void ReadManagedObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    SerializationCommandProvider elements = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    CachedReader& cache = ReaderOf(info).GetCachedReader();
    if (ConsumeResourceImageRequest(cache, 0))
        return;
    int32_t count = ReadCheckedCount(cache, MinStoredSizeOfNestedQueue(elements));
    ArrayInfo& array = *info.arrayInfo;
    ResizeArrayForReading(array, arguments.staticInfo.transferClass, count);
    ArrayOfManagedObjectsTransferer transferer(array, arguments.staticInfo.transferClass);
    for (int32_t i = 0; i < count; ++i)
    {
        GeneralMonoObject element = transferer.SetupManagedObjectTransferer(i);
        SerializationCommandProvider provider = elements;
        RunReadCommands(provider, ReaderOf(info), element);
    }
}

void ReadLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    LinearCollectionField collection(info.instance, staticInfo.field, staticInfo.fieldClass);
    ArrayInfo array = collection.GetArray();
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    staticInfo.elementFunction(arguments, elementInfo);
    if (array.count != -1)
        collection.SetArray(array);
}

void InvokeAfterDeserialize(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    if (!arguments.isAfterDeserializeCallback || info.instance.instance == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(arguments.callbackMethod);
    invocation.target = static_cast<ScriptingObject*>(info.instance.instance);
    invocation.Invoke();
}

// A class whose queues are not installed yet, or an object read without a cache.
[[gnu::noinline]] void ReadWithoutInstalledQueue(Reader& reader, ScriptingObject* instance, ScriptingClass* klass,
                                                 const MonoScriptCache* cache)
{
    GeneralMonoObject object;
    object.instance = instance;
    object.klass = klass;
    SerializationCommandQueue scratch;
    const SerializationCommandQueue& commands =
        FindOrBuildCommands(TransferRequestSignature{kTransferTypeBinaryRead, false}, klass, cache, scratch);
    SerializationCommandProvider provider(commands.data(), int(commands.size()));
    RunReadCommands(provider, reader, object);
}

SerializationPassFunctions MakeReadFunctions()
{
    SerializationPassFunctions f{};
#define QUARN_READ_KIND(kind, T, align)                 \
    f.single[kind] = &ReadBuiltin<T, align>;            \
    f.collection[kind] = &ReadBuiltinCollection<T, align>;
    QUARN_READ_KIND(kValueUInt8Align, uint8_t, true)
    QUARN_READ_KIND(kValueUInt16Align, uint16_t, true)
    QUARN_READ_KIND(kValueInt8Align, int8_t, true)
    QUARN_READ_KIND(kValueInt16Align, int16_t, true)
    QUARN_READ_KIND(kValueInt32, int32_t, false)
    QUARN_READ_KIND(kValueUInt32, uint32_t, false)
    QUARN_READ_KIND(kValueInt64, int64_t, false)
    QUARN_READ_KIND(kValueUInt64, uint64_t, false)
    QUARN_READ_KIND(kValueFloat, float, false)
    QUARN_READ_KIND(kValueDouble, double, false)
    QUARN_READ_KIND(kValueVector3, Vector3f, false)
    QUARN_READ_KIND(kValueVector2, Vector2f, false)
    QUARN_READ_KIND(kValueVector4, Vector4f, false)
    QUARN_READ_KIND(kValueRect, ScriptRect, false)
    QUARN_READ_KIND(kValueQuaternion, Quaternionf, false)
    QUARN_READ_KIND(kValueMatrix4x4, ScriptMatrix, false)
    QUARN_READ_KIND(kValueBounds, AABB, false)
    QUARN_READ_KIND(kValueColor, ColorRGBAf, false)
    QUARN_READ_KIND(kValueColor32, ColorRGBA32, false)
    QUARN_READ_KIND(kValueLayerMask, uint32_t, false)
#undef QUARN_READ_KIND
    f.single[kValueString] = &ReadString;
    f.collection[kValueString] = &ReadStringCollection;
    f.single[kValueEngineObject] = &ReadEngineObject;
    f.collection[kValueEngineObject] = &ReadEngineObjectCollection;
    f.single[kValueAnimationCurve] = &ReadNativeClass<AnimationCurveTpl<float> >;
    f.collection[kValueAnimationCurve] = &ReadNativeClassCollection<AnimationCurveTpl<float> >;
    f.single[kValueGradient] = &ReadNativeClass<GradientNEW>;
    f.collection[kValueGradient] = &ReadNativeClassCollection<GradientNEW>;
    f.single[kValueRectOffset] = &ReadNativeClass<RectOffset>;
    f.collection[kValueRectOffset] = &ReadNativeClassCollection<RectOffset>;
    f.single[kValueGUIStyle] = &ReadNativeClass<GUIStyle>;
    f.collection[kValueGUIStyle] = &ReadNativeClassCollection<GUIStyle>;
    f.managedObject = &ReadNestedObject;
    f.managedObjectArray = &ReadManagedObjectCollection;
    f.linearCollection = &ReadLinearCollection;
    f.invokeMethod = &InvokeAfterDeserialize;
    return f;
}
} // namespace ReadPass
} // namespace

const SerializationPassFunctions& ReadPassFunctions()
{
    static const SerializationPassFunctions functions = ReadPass::MakeReadFunctions();
    return functions;
}

void TransferScriptingObject(StreamedBinaryRead<false>& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache)
{
    // The common case: the class's queues are installed already.
    const CachedSerializationData* installed = cache != nullptr ? cache->serializationData.load(std::memory_order_acquire) : nullptr;
    if (const SerializationCommandQueue* commands =
            installed != nullptr ? installed->Get(TransferRequestSignature{kTransferTypeBinaryRead, false}) : nullptr)
    {
        GeneralMonoObject object;
        object.instance = instance;
        object.klass = klass;
        SerializationCommandProvider provider(commands->data(), int(commands->size()));
        ReadPass::RunReadCommands(provider, transfer, object);
        return;
    }
    ReadPass::ReadWithoutInstalledQueue(transfer, instance, klass, cache);
}
