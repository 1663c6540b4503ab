// Script objects have no compiled transfer: for each class and pass a flat queue of commands is built
// once from the run time's field records (one command per serialized field, nested objects inline)
// and run over an object whenever it is transferred.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CommonScriptingClasses;
class MonoScriptCache;
struct ArrayInfo;

// Element-type codes of declared types.
enum ScriptingElementType
{
    kScriptingTypeBoolean = 2,
    kScriptingTypeChar = 3,
    kScriptingTypeI1 = 4,
    kScriptingTypeU1 = 5,
    kScriptingTypeI2 = 6,
    kScriptingTypeU2 = 7,
    kScriptingTypeI4 = 8,
    kScriptingTypeU4 = 9,
    kScriptingTypeI8 = 10,
    kScriptingTypeU8 = 11,
    kScriptingTypeR4 = 12,
    kScriptingTypeR8 = 13,
    kScriptingTypeString = 14,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeGenericInst = 21,
    kScriptingTypeSzArray = 29
};

enum
{
    kTransferTypeBinaryRead = 1,
    kTransferTypeBinaryWrite = 3,
    kTransferTypeTypeTree = 6,
    kTransferTypeRemapPPtr = 7
};

struct TransferRequestSignature
{
    uint8_t transferType = 0;
    bool referencesOnly = false;
};

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationFunction)(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&);

struct StaticTransferFieldInfo
{
    ScriptingField* field;
    const char* fieldName;
    const char* typeName;
    ScriptingClass* fieldClass;
    int fieldTypeCode;
    int fieldOffset;
    int metaFlags;
    ScriptingClass* transferClass;
    int transferTypeCode;
    const char* elementClassName;
    SerializationFunction elementFunction;
    int commandCount;

    void SetField(ScriptingField* field);
};

struct SerializationCommandArguments
{
    StaticTransferFieldInfo staticInfo;
    ScriptingMethodOxbind callbackMethod;
    bool isBeforeSerializeCallback;
    bool isAfterDeserializeCallback;
    // A single value stored as the bytes the field holds, followed by alignment to 4 when it is
    // shorter (bools as 0 or 1): its byte count, so a binary pass may copy it in its own loop
    // instead of calling the command; else 0.
    uint8_t rawValueBytes;
    // On a raw value of 4 bytes or more: how many commands from this one hold such values back to
    // back in the object (and so in the stream), and their bytes; a pass may copy them at once.
    uint8_t rawRunCommands;
    uint16_t rawRunBytes;
    // The run's last command may be a value shorter than 4 bytes lying right after it: its bytes
    // (then not in rawRunBytes; the stream aligns after it), or 0; kRawTailBool marks a bool.
    uint8_t rawRunTail;
};

enum { kRawTailBool = 0x80, kRawTailBytesMask = 0x7F };

struct SerializationCommand
{
    SerializationFunction serializationFunction;
    SerializationCommandArguments arguments;
};

typedef dynamic_array<SerializationCommand> SerializationCommandQueue;

// The object a queue runs over: a script object with its header, or the bytes of a value stored
// inline (in another object or an array), whose field offsets still count the header.
struct GeneralMonoObject
{
    bool isReferenceType = true;
    void* instance = nullptr;
    ScriptingClass* klass = nullptr;
};

// The run time's object header size; a value stored inline lacks it.
extern const int kScriptObjectHeaderSize;

// Where a field of `object` is stored.
inline void* FieldStorage(const GeneralMonoObject& object, int fieldOffset)
{
    return static_cast<char*>(object.instance) + (object.isReferenceType ? fieldOffset : fieldOffset - kScriptObjectHeaderSize);
}

struct SerializationCommandProvider
{
    const SerializationCommand* begin = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    int remaining = 0;
    int count = 0;

    SerializationCommandProvider() = default;
    SerializationCommandProvider(const SerializationCommand* first, int commandCount)
        : begin(first), current(first), end(first + commandCount), remaining(commandCount), count(commandCount)
    {
    }
    // The next `commandCount` commands as a provider of their own; this one skips them.
    SerializationCommandProvider TakeNested(int commandCount);
};

struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject instance;
    SerializationCommandProvider* commandProvider = nullptr;
    void* transfer = nullptr;
    ArrayInfo* arrayInfo = nullptr;
};

// The functions one pass's queue is made of, by field kind (filled by each pass).
enum SerializationValueKind
{
    kValueUInt8Align,
    kValueUInt16Align,
    kValueInt8Align,
    kValueInt16Align,
    kValueInt32,
    kValueUInt32,
    kValueInt64,
    kValueUInt64,
    kValueFloat,
    kValueDouble,
    kValueString,
    kValueVector3,
    kValueVector2,
    kValueVector4,
    kValueRect,
    kValueQuaternion,
    kValueMatrix4x4,
    kValueBounds,
    kValueColor,
    kValueColor32,
    kValueLayerMask,
    kValueAnimationCurve,
    kValueGradient,
    kValueRectOffset,
    kValueGUIStyle,
    kValueEngineObject,
    kValueKindCount
};

struct SerializationPassFunctions
{
    SerializationFunction single[kValueKindCount];
    SerializationFunction collection[kValueKindCount];
    SerializationFunction managedObject;
    SerializationFunction managedObjectArray;
    SerializationFunction linearCollection;
    SerializationFunction invokeMethod;
};

// The table of a pass by its transfer type (never null for the four passes).
const SerializationPassFunctions& SerializationFunctionsFor(const TransferRequestSignature& signature);
// The tables of the passes, one per file.
const SerializationPassFunctions& WritePassFunctions();
const SerializationPassFunctions& ReadPassFunctions();
const SerializationPassFunctions& RemapPassFunctions();
const SerializationPassFunctions& TypeTreePassFunctions();

struct BuildSerializationCommandQueueArgs
{
    ScriptingClass* klass = nullptr;
    const CommonScriptingClasses* commonClasses = nullptr;
    int depth = 0;
    TransferRequestSignature signature;
};

struct SerializationCommandQueueBuilder
{
    SerializationCommandQueue commands;
    bool depthLimitReported = false;
};

void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueueBuilder& builder,
                                       bool isBaseClass);

struct CachedSerializationData
{
    enum { kCapacity = 7 };
    struct Entry
    {
        TransferRequestSignature signature;
        SerializationCommandQueue commands;
    };
    int count = 0;
    Entry entries[kCapacity];

    const SerializationCommandQueue* Get(const TransferRequestSignature& signature) const
    {
        // The passes' queues are installed in transfer-type order; look where each belongs first.
        static const int8_t kSlotByType[8] = {-1, 0, -1, 1, -1, -1, 2, 3};
        const int slot = signature.transferType < 8 ? kSlotByType[signature.transferType] : -1;
        if (slot >= 0 && slot < count && entries[slot].signature.transferType == signature.transferType &&
            entries[slot].signature.referencesOnly == signature.referencesOnly)
            return &entries[slot].commands;
        for (int i = 0; i < count; ++i)
            if (entries[i].signature.transferType == signature.transferType &&
                entries[i].signature.referencesOnly == signature.referencesOnly)
                return &entries[i].commands;
        return nullptr;
    }
};

// The cached queue of the cache's class for the signature; the cache's data (all four queues) is
// built on first use and installed by compare-and-swap. Null for a null cache.
const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache, const TransferRequestSignature& signature,
                                                     bool& depthLimitReported);
void DeleteCachedSerializationData(CachedSerializationData* data);
// The queue a pass runs over a script object of `klass`: the cache's (built and installed on first
// use) or, without a cache, one built into `scratch`.
const SerializationCommandQueue& FindOrBuildCommands(const TransferRequestSignature& signature, ScriptingClass* klass,
                                                     const MonoScriptCache* cache, SerializationCommandQueue& scratch);

void ExecuteSerializationCommands(const SerializationCommandQueue& commands, void* transfer, const GeneralMonoObject& object);
// Inline: it is the whole per-object cost of a pass besides the fields' own functions.
inline void ExecuteSerializationCommands(SerializationCommandProvider& provider, void* transfer, const GeneralMonoObject& object)
{
    RuntimeSerializationCommandInfo info;
    info.instance = object;
    info.commandProvider = &provider;
    info.transfer = transfer;
    while (provider.current != provider.end)
    {
        const SerializationCommand& command = *provider.current;
        ++provider.current;
        --provider.remaining;
        command.serializationFunction(command.arguments, info);
    }
}

// One command a pass's own loop does not run itself, called as ExecuteSerializationCommands calls it; `next` is
// the loop's cursor past it. Returns the cursor past the command and the nested commands it took.
// Out of line, so the calling loop keeps its state in registers.
const SerializationCommand* RunCommandFromPassLoop(const SerializationCommand& command, const SerializationCommand* next,
                                                   SerializationCommandProvider& provider, void* transfer, const GeneralMonoObject& object);

// The object stored in a reference-type field, made (and stored when `storeCreated`) when null.
GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingField* field, int fieldOffset, const GeneralMonoObject& owner,
                                                 bool storeCreated);
// The object a nested-object command runs over.
GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& info, RuntimeSerializationCommandInfo& running);

// A nested-object command: its nested commands run over the object the field holds (made and stored
// when a class field is null; a struct in place); the running provider moves past them.
void TransferNestedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info);

bool IsLinearCollection(ScriptingClass* klass);

// Runs the queue of the pass matching `signature` over a script object (cache may be null).
void TransferScriptingObjectWithSignature(const TransferRequestSignature& signature, void* transfer, ScriptingObject* instance,
                                          ScriptingClass* klass, const MonoScriptCache* cache);

// The number of times a class's cached data was built by a thread that then lost the installation
// race; and a hook run after a thread built its data and before it tries to install it (tests use
// it to let another thread win).
int CachedSerializationDataRacesLost();
void SetCachedSerializationDataBuiltHook(void (*hook)(const MonoScriptCache*));
