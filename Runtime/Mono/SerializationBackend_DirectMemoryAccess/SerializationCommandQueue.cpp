/*
 * Turns a script class into a flat queue of serialization commands and runs such queues over
 * script objects. Building goes from the base classes down, filters the fields and emits a command
 * for each accepted one, with a nested object's commands directly after its own. The queues of
 * four passes are built together and installed in the class's MonoScriptCache by an atomic
 * exchange, so several threads may ask for them at once. A transfer starts in
 * TransferScriptingObjectWithSignature, which takes the installed queue, builds the missing ones,
 * or makes a temporary queue when there is no cache.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The first four are bits of the run time's field and class flags, the next two go into a
// command's meta flags, and the last limits how deep nested classes are followed.
enum
{
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
    kClassSerializable = 0x2000,
    kMetaFlagScriptField = 0x800,
    kMetaFlagBool = 0x100,
    kDepthLimit = 8
};

// Counts the builds that were thrown away because another thread installed its data first.
std::atomic<int> s_RacesLost{0};
// Runs after a build and before its installation, the moment at which another thread can still get
// ahead.
std::atomic<void (*)(const MonoScriptCache*)> s_BuiltHook{nullptr};

int TypeCodeOfClass(ScriptingClass* klass)
{
    return scripting_type_get_type(scripting_class_get_type(klass));
}

// One field with all that the filter and the emitters ask about it.
// BuildSerializationCommandQueueFor fills it, except for metaFlags, which ShouldTransferField
// sets.
struct TransferField_Info
{
    ScriptingField* field = nullptr;
    ScriptingClass* fieldClass = nullptr;
    ScriptingType* type = nullptr;
    int typeCode = 0;
    int fieldFlags = 0;
    const char* fieldName = nullptr;
    TransferRequestSignature signature;
    int metaFlags = 0;
    int depth = 0;
    const CommonScriptingClasses* commonClasses = nullptr;
};

// A collection field together with its element type; its depth is one more than that of the field.
struct TransferArrayField_Info : TransferField_Info
{
    ScriptingClass* elementClass = nullptr;
    int elementTypeCode = 0;
};

// Besides 16-bit values this covers unsigned 32-bit and all 64-bit integers. Fields and arrays of
// these types are not serialized, while I1, U1 and I4 are not in the list and pass.
bool IsShortIntegerCode(int code)
{
    return code == kScriptingTypeChar || code == kScriptingTypeI2 || code == kScriptingTypeU2 || code == kScriptingTypeU4 ||
           code == kScriptingTypeI8 || code == kScriptingTypeU8;
}

std::string QualifiedClassName(ScriptingClass* klass)
{
    const char* nameSpace = scripting_class_get_namespace(klass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return std::string(nameSpace) + "::" + scripting_class_get_name(klass);
    return scripting_class_get_name(klass);
}

void ReportDepthLimit(ScriptingClass* klass)
{
    std::string message = "Serialization depth limit exceeded at '" + QualifiedClassName(klass) +
                          "'. There may be an object composition cycle in one or more of your serialized classes.";
    // Stays 0 when the script asset cannot be searched for or is not found; the message is logged
    // either way.
    int objectID = 0;
    // The script assets may only be searched on the main thread.
    if (CurrentThreadIsMainThread() && GetScriptingManagerPtr() != nullptr)
        if (MonoScript* script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass))
            objectID = script->GetInstanceID();
    DebugStringToFile(message.c_str(), 0, "", 67, 1, objectID);
}

// Decides whether a field gets a command. Flags and types that rule a field out come first, then
// the depth limit, and visibility last, so the depth report does not depend on a field being
// public. A field that is not public needs an attribute, either on its class or on itself.
bool ShouldTransferField(SerializationCommandQueueBuilder& builder, ScriptingClass* klass, int depth, TransferField_Info& info,
                         const CommonScriptingClasses& common)
{
    info.metaFlags = kMetaFlagScriptField;
    if (info.fieldFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized))
        return false;
    if (IsShortIntegerCode(info.typeCode))
        return false;
    if (info.typeCode == kScriptingTypeSzArray)
    {
        ScriptingClass* element = scripting_type_get_class_or_element_class(info.type);
        if (element != nullptr && IsShortIntegerCode(TypeCodeOfClass(element)))
            return false;
    }
    if (info.typeCode == kScriptingTypeClass)
    {
        // Delegate types derive from this class, so callbacks and events held in fields are left
        // out.
        if (common.system_MulticastDelegate != nullptr && scripting_class_is_subclass_of(info.fieldClass, common.system_MulticastDelegate))
            return false;
        // A class with a field of its own type, such as a tree node with a parent, would nest
        // without end. Engine objects are exempt because they are stored as references and not
        // followed.
        if (info.fieldClass == scripting_field_get_parent(info.field) &&
            !(common.engineObject != nullptr && scripting_class_is_subclass_of(info.fieldClass, common.engineObject)))
            return false;
    }
    // Structs may pass at any depth: a struct cannot contain itself, so a cycle has to go through
    // a class or a collection and ends here. With the limit of 8, a class field at depth 7 is
    // still followed, but the object's own class and collection fields, at depth 8, are dropped.
    // Plain values at depth 8 are kept.
    if (depth >= kDepthLimit && (info.typeCode == kScriptingTypeClass || IsLinearCollection(info.fieldClass)))
    {
        // One report per builder is enough, as a cyclic class can reach the limit along many
        // paths.
        if (!builder.depthLimitReported)
        {
            ReportDepthLimit(scripting_field_get_parent(info.field));
            builder.depthLimitReported = true;
        }
        return false;
    }
    if (std::strchr(info.fieldName, '.') != nullptr)
        return false;
    if (Scripting::IsFieldFlagsPublic(info.fieldFlags))
        return true;
    // The class asked is the one being walked, so a base class's own attribute decides about the
    // base class's fields.
    if (common.serializePrivateVariables != nullptr && scripting_class_has_attribute(klass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && scripting_field_has_attribute(klass, info.field, common.serializeField);
}

// The kind of value function for a type, or -1; may log the unsupported-enum error.
int ValueKindFor(int typeCode, ScriptingClass* klass, ScriptingField* field, const CommonScriptingClasses& c, int& metaFlags,
                 bool& reachesReferences)
{
    reachesReferences = false;
    switch (typeCode)
    {
    // Booleans use the same function as unsigned bytes; only this flag still tells them apart
    // later.
    case kScriptingTypeBoolean: metaFlags |= kMetaFlagBool; return kValueUInt8Align;
    case kScriptingTypeChar: return kValueUInt16Align;
    case kScriptingTypeI1: return kValueInt8Align;
    case kScriptingTypeU1: return kValueUInt8Align;
    case kScriptingTypeI2: return kValueInt16Align;
    case kScriptingTypeU2: return kValueUInt16Align;
    case kScriptingTypeI4: return kValueInt32;
    case kScriptingTypeU4: return kValueUInt32;
    case kScriptingTypeI8: return kValueInt64;
    case kScriptingTypeU8: return kValueUInt64;
    case kScriptingTypeR4: return kValueFloat;
    case kScriptingTypeR8: return kValueDouble;
    case kScriptingTypeString: return kValueString;
    default: break;
    }
    if (klass == nullptr)
        return -1;
    // These types are recognized by class identity, before the enum test and before a struct could
    // be taken for a nested object. A null entry matches nothing.
    const struct
    {
        ScriptingClass* klass;
        int kind;
    } identities[] = {{c.vector3, kValueVector3}, {c.vector2, kValueVector2},       {c.vector4, kValueVector4},
                      {c.rect, kValueRect},       {c.quaternion, kValueQuaternion}, {c.matrix4x4, kValueMatrix4x4},
                      {c.bounds, kValueBounds},   {c.color, kValueColor},           {c.color32, kValueColor32},
                      {c.layerMask, kValueLayerMask}};
    for (const auto& identity : identities)
        if (identity.klass != nullptr && klass == identity.klass)
            return identity.kind;
    // Only enums stored as int or as unsigned byte have a value function. Any other base type is
    // logged and gives -1.
    if (scripting_class_is_enum(klass))
    {
        int underlying = TypeCodeOfClass(scripting_class_enum_basetype(klass));
        if (underlying == kScriptingTypeI4)
            return kValueInt32;
        if (underlying == kScriptingTypeU1)
            return kValueUInt8Align;
        DebugStringToFile(Scripting::ErrorMessageForUnsupportedEnumField(field).c_str(), 0, "", 190, 1, 0);
        return -1;
    }
    if (c.animationCurve != nullptr && klass == c.animationCurve)
        return kValueAnimationCurve;
    if (c.gradient != nullptr && klass == c.gradient)
        return kValueGradient;
    if (c.rectOffset != nullptr && klass == c.rectOffset)
        return kValueRectOffset;
    // A style can hold references to engine objects, so its command must also stay in a queue that
    // keeps references only.
    if (c.guiStyle != nullptr && klass == c.guiStyle)
    {
        reachesReferences = true;
        return kValueGUIStyle;
    }
    // Any class derived from the engine object is stored as a reference, never field by field.
    if (typeCode == kScriptingTypeClass && c.engineObject != nullptr && scripting_class_is_subclass_of(klass, c.engineObject))
    {
        reachesReferences = true;
        return kValueEngineObject;
    }
    return -1;
}

// The byte count of a kind whose value is stored as the bytes the field holds; 0 for the rest
// (matrices stored row by row, variable-size and reference values).
uint8_t RawValueBytes(int kind)
{
    switch (kind)
    {
    case kValueUInt8Align:
    case kValueInt8Align: return 1;
    case kValueUInt16Align:
    case kValueInt16Align: return 2;
    case kValueInt32:
    case kValueUInt32:
    case kValueFloat:
    case kValueColor32:
    case kValueLayerMask: return 4;
    case kValueInt64:
    case kValueUInt64:
    case kValueDouble:
    case kValueVector2: return 8;
    case kValueVector3: return 12;
    case kValueVector4:
    case kValueRect:
    case kValueQuaternion:
    case kValueColor: return 16;
    // Two vectors of three floats: 2 * 12 bytes.
    case kValueBounds: return 24;
    default: return 0;
    }
}

// A type is transferred field by field only when it is marked serializable, can be instantiated
// and comes from an assembly the script manager knows. Core library types are refused even when
// marked serializable, as Dictionary is. Without a script manager the answer is no for every type.
bool CanTransferTypeAsNestedObject(ScriptingClass* klass)
{
    if (klass == nullptr || (scripting_class_get_flags(klass) & kClassSerializable) == 0)
        return false;
    if (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass))
        return false;
    ScriptingImage* image = scripting_class_get_image(klass);
    if (image == scripting_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

// Members that an emitter does not set must read as 0. MarkRawValueRuns depends on it: a command
// with no raw bytes and a command count of 0 is passed over there.
SerializationCommand ZeroCommand()
{
    SerializationCommand command;
    std::memset(static_cast<void*>(&command), 0, sizeof(command));
    return command;
}

// Adds a command that calls the class's implementation of one serialization callback, or nothing
// when the class lacks the interface. It does so for every pass; the two flags tell the pass's
// invoke function which callback it holds.
void EmitInvokeInterfaceMethodCommandIfRequired(ScriptingMethodOxbind interfaceMethod, ScriptingClass* interfaceClass,
                                                ScriptingClass* klass, const TransferRequestSignature& signature,
                                                SerializationCommandQueueBuilder& builder, bool isAfterDeserialize,
                                                bool isBeforeSerialize)
{
    if (interfaceClass == nullptr || interfaceMethod.IsNull() || !scripting_class_is_subclass_of(klass, interfaceClass))
        return;
    // An instance only to find the class's implementation; the collector takes it.
    ScriptingObject* probe = scripting_object_new(klass);
    // The lookup gives the implementation that belongs to this class, so the command can call it
    // without searching again. The probe's constructor is not run.
    ScriptingMethodOxbind implementation = scripting_object_get_virtual_method(probe, interfaceMethod);
    if (implementation.IsNull())
        return;
    SerializationCommand command = ZeroCommand();
    command.serializationFunction = SerializationFunctionsFor(signature).invokeMethod;
    command.arguments.callbackMethod = implementation;
    command.arguments.isAfterDeserializeCallback = isAfterDeserialize;
    command.arguments.isBeforeSerializeCallback = isBeforeSerialize;
    builder.commands.push_back(command);
}

// Appends the given command and right after it the whole block of the nested class. commandCount
// covers deeper blocks as well: a nested class with two ints and an object holding one float gives
// int, int, object, float, so the count is 4.
void EmitNestedObjectCommands(ScriptingClass* nestedClass, int depth, const TransferRequestSignature& signature,
                              const CommonScriptingClasses& common, SerializationCommand command,
                              SerializationCommandQueueBuilder& builder, bool carryDepthFlag)
{
    SerializationCommandQueueBuilder nested;
    // A carried flag keeps a nested build from repeating a report that its outer build has already
    // made.
    nested.depthLimitReported = carryDepthFlag ? builder.depthLimitReported : false;
    BuildSerializationCommandQueueArgs args;
    args.klass = nestedClass;
    args.commonClasses = &common;
    args.depth = depth;
    args.signature = signature;
    BuildSerializationCommandQueueFor(args, nested, false);
    // With references only, an object that reaches none is dropped together with its command.
    // Other passes keep the command with a count of 0. Callback commands count too, so a class
    // with callbacks is not empty.
    if (signature.referencesOnly && nested.commands.empty())
        return;
    command.arguments.staticInfo.commandCount = int(nested.commands.size());
    builder.commands.push_back(command);
    for (const SerializationCommand& nestedCommand : nested.commands)
        builder.commands.push_back(nestedCommand);
    if (carryDepthFlag)
        builder.depthLimitReported = builder.depthLimitReported || nested.depthLimitReported;
}

void EmitLinearCollectionField(const TransferField_Info& info, SerializationCommandQueueBuilder& builder)
{
    const CommonScriptingClasses& common = *info.commonClasses;
    // With an empty owner no list object is created; only the element class is wanted at this
    // point.
    LinearCollectionField collection(GeneralMonoObject(), info.field, info.fieldClass);
    TransferArrayField_Info element;
    static_cast<TransferField_Info&>(element) = info;
    // Elements lie one level deeper than their collection: a list at depth 7 has elements whose
    // fields are judged at depth 8.
    element.depth = info.depth + 1;
    element.elementClass = collection.GetElementClass();
    if (element.elementClass == nullptr)
        return;
    element.elementTypeCode = TypeCodeOfClass(element.elementClass);

    SerializationCommand command = ZeroCommand();
    const SerializationPassFunctions& functions = SerializationFunctionsFor(info.signature);
    command.serializationFunction = functions.linearCollection;
    StaticTransferFieldInfo& staticInfo = command.arguments.staticInfo;
    staticInfo.SetField(info.field);
    staticInfo.metaFlags = info.metaFlags;
    staticInfo.transferClass = element.elementClass;
    staticInfo.transferTypeCode = element.elementTypeCode;

    bool reachesReferences = false;
    int kind = ValueKindFor(element.elementTypeCode, element.elementClass, info.field, common, staticInfo.metaFlags, reachesReferences);
    if (kind >= 0)
    {
        if (info.signature.referencesOnly && !reachesReferences)
            return;
        staticInfo.elementFunction = functions.collection[kind];
        // The command's rawValueBytes is still 0, so a collection never becomes part of a raw run.
        builder.commands.push_back(command);
        return;
    }
    // An array of arrays ends here without a command, because its element type is neither a struct
    // nor a class.
    if (element.elementTypeCode != kScriptingTypeValueType && element.elementTypeCode != kScriptingTypeClass)
        return;
    if (!CanTransferTypeAsNestedObject(element.elementClass))
        return;
    staticInfo.elementFunction = functions.managedObjectArray;
    staticInfo.elementClassName = scripting_class_get_name(element.elementClass);
    // Element builds start their own depth flag.
    EmitNestedObjectCommands(element.elementClass, element.depth, info.signature, common, command, builder, false);
}

// Collections are split off first. Other fields are tried as a value and then as a nested object,
// and a field that fits neither is left out of the queue without a message.
void EmitSerializationCommandsForField(const TransferField_Info& info, SerializationCommandQueueBuilder& builder)
{
    if (IsLinearCollection(info.fieldClass))
    {
        EmitLinearCollectionField(info, builder);
        return;
    }
    const SerializationPassFunctions& functions = SerializationFunctionsFor(info.signature);
    SerializationCommand command = ZeroCommand();
    StaticTransferFieldInfo& staticInfo = command.arguments.staticInfo;
    staticInfo.SetField(info.field);
    staticInfo.metaFlags = info.metaFlags;
    staticInfo.transferClass = info.fieldClass;
    staticInfo.transferTypeCode = info.typeCode;

    bool reachesReferences = false;
    int kind = ValueKindFor(info.typeCode, info.fieldClass, info.field, *info.commonClasses, staticInfo.metaFlags, reachesReferences);
    if (kind >= 0)
    {
        if (info.signature.referencesOnly && !reachesReferences)
            return;
        command.serializationFunction = functions.single[kind];
        // A size other than 0 allows MarkRawValueRuns to join this field with its neighbours.
        command.arguments.rawValueBytes = RawValueBytes(kind);
        builder.commands.push_back(command);
        return;
    }
    if (info.typeCode != kScriptingTypeValueType && info.typeCode != kScriptingTypeClass)
        return;
    if (!CanTransferTypeAsNestedObject(info.fieldClass))
        return;
    command.serializationFunction = functions.managedObject;
    EmitNestedObjectCommands(info.fieldClass, info.depth + 1, info.signature, *info.commonClasses, command, builder, true);
}

namespace
{
// One object's commands: a nested object's block is its own object, so runs never cross it.
void MarkRawValueRuns(SerializationCommand* begin, SerializationCommand* end)
{
    // Looks for fields that lie side by side in memory, so that they can be treated as one block
    // of bytes. The loop moves on by one command even after a run, so each later member of 4 or
    // more bytes heads its own, shorter run.
    for (SerializationCommand* c = begin; c != end; ++c)
    {
        SerializationCommandArguments& arguments = c->arguments;
        if (arguments.rawValueBytes == 0)
        {
            // No raw bytes means a callback, a string, a reference, a collection or an object.
            // When a block follows, it is marked on its own and then skipped, since its offsets
            // belong to another object.
            const int nested = arguments.staticInfo.commandCount;
            if (nested > 0)
            {
                MarkRawValueRuns(c + 1, c + 1 + nested);
                c += nested;
            }
            continue;
        }
        // A value of 1 or 2 bytes cannot head a run: the stream aligns after it, while the next
        // field in memory may follow at once.
        if (arguments.rawValueBytes < 4)
            continue;
        unsigned commands = 1, bytes = arguments.rawValueBytes;
        // The limits of 255 commands and 0xFFFF bytes are what the 8-bit and 16-bit run members
        // can hold.
        for (const SerializationCommand* next = c + 1; next != end && commands < 255; ++next)
        {
            const SerializationCommandArguments& previous = next[-1].arguments;
            const unsigned nextBytes = next->arguments.rawValueBytes;
            // A field joins only when it begins where the previous one ends. An int at offset 16,
            // a Vector3 at 20 and a float at 32 form a run of 3 commands and 20 bytes. Padding
            // before a field, or a field without raw bytes, ends the run.
            if (nextBytes < 4 || bytes + nextBytes > 0xFFFF ||
                next->arguments.staticInfo.fieldOffset != previous.staticInfo.fieldOffset + previous.rawValueBytes)
                break;
            ++commands;
            bytes += nextBytes;
        }
        // A short value right after the run ends it; the stream aligns after it.
        const SerializationCommand* tail = c + commands;
        // The short value counts as a command but its size is kept in rawRunTail and not in
        // rawRunBytes. An int at offset 16 and a bool at 20 give 2 commands, 4 run bytes and a
        // tail of 1 combined with kRawTailBool.
        if (commands < 255 && tail != end && tail->arguments.rawValueBytes != 0 && tail->arguments.rawValueBytes < 4 &&
            tail->arguments.staticInfo.fieldOffset == tail[-1].arguments.staticInfo.fieldOffset + tail[-1].arguments.rawValueBytes)
        {
            ++commands;
            arguments.rawRunTail = uint8_t(tail->arguments.rawValueBytes | (tail->arguments.staticInfo.metaFlags & kMetaFlagBool ? kRawTailBool : 0));
        }
        arguments.rawRunCommands = uint8_t(commands);
        arguments.rawRunBytes = uint16_t(bytes);
    }
}

// A class's whole queue for one pass, its raw runs marked.
void BuildClassQueue(ScriptingClass* klass, const TransferRequestSignature& signature, SerializationCommandQueueBuilder& builder)
{
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.commonClasses = &GetScriptingManager().GetCommonClasses();
    args.signature = signature;
    BuildSerializationCommandQueueFor(args, builder, false);
    // Marking has to wait for the complete queue, because a run depends on the commands after it
    // and growing the vector could move them.
    MarkRawValueRuns(builder.commands.data(), builder.commands.data() + builder.commands.size());
}
} // namespace

CachedSerializationData* BuildCachedSerializationData(ScriptingClass* klass, bool& depthLimitReported)
{
    // Only the last signature asks for references alone, so its queue leaves out fields that reach
    // none. The entries array must have room for all of these.
    static const TransferRequestSignature kSignatures[4] = {
        {kTransferTypeBinaryRead, false}, {kTransferTypeBinaryWrite, false}, {kTransferTypeTypeTree, false}, {kTransferTypeRemapPPtr, true}};
    CachedSerializationData* data = new CachedSerializationData;
    for (const TransferRequestSignature& signature : kSignatures)
    {
        SerializationCommandQueueBuilder builder;
        // Passing the flag on keeps the next pass's build from repeating a report for the same
        // class.
        builder.depthLimitReported = depthLimitReported;
        BuildClassQueue(klass, signature, builder);
        CachedSerializationData::Entry& entry = data->entries[data->count++];
        entry.signature = signature;
        entry.commands = builder.commands;
        depthLimitReported = depthLimitReported || builder.depthLimitReported;
    }
    return data;
}
} // namespace

// Copies what the passes need to know about a field into the command, so that running a queue can
// work from the command alone. A field without a class gets an empty type name.
void StaticTransferFieldInfo::SetField(ScriptingField* field_)
{
    field = field_;
    fieldName = scripting_field_get_name(field_);
    ScriptingType* type = scripting_field_get_type(field_);
    fieldClass = scripting_class_from_type(type);
    typeName = fieldClass != nullptr ? scripting_class_get_name(fieldClass) : "";
    fieldTypeCode = scripting_type_get_type(type);
    fieldOffset = scripting_field_get_offset(field_);
}

// Set during static initialization, so this call must work before InitializeScriptingBackend has
// run.
const int kScriptObjectHeaderSize = oxbind_object_header_size();

// Hands the next commands to a provider of their own and moves this one past them, so the outer
// object goes on behind the block however the nested run proceeds. The count must not exceed what
// remains.
SerializationCommandProvider SerializationCommandProvider::TakeNested(int commandCount)
{
    SerializationCommandProvider nested(current, commandCount);
    current += commandCount;
    remaining -= commandCount;
    return nested;
}

bool IsLinearCollection(ScriptingClass* klass)
{
    return klass != nullptr && (TypeCodeOfClass(klass) == kScriptingTypeSzArray || Scripting::IsSystemCollectionsGenericList(klass));
}

// Appends a class's commands in the order in which they run: the callback before serialization,
// the base classes' fields, its own fields, the callback after deserialization. Base classes are
// visited with isBaseClass set, so the callbacks frame the whole object once and are looked up on
// the most derived class.
void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueueBuilder& builder,
                                       bool isBaseClass)
{
    const CommonScriptingClasses& common = *args.commonClasses;
    if (!isBaseClass)
        EmitInvokeInterfaceMethodCommandIfRequired(common.iSerializationCallbackReceiver_OnBeforeSerialize,
                                                   common.iSerializationCallbackReceiver, args.klass, args.signature, builder,
                                                   false, true);
    ScriptingClass* parent = scripting_class_get_parent(args.klass);
    // The walk stops below the engine's script base classes and System.Object. For B derived from
    // A derived from MonoBehaviour, A's fields come before B's and MonoBehaviour's are not
    // visited.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject && parent != common.system_Object)
    {
        BuildSerializationCommandQueueArgs parentArgs = args;
        parentArgs.klass = parent;
        BuildSerializationCommandQueueFor(parentArgs, builder, true);
    }
    std::vector<ScriptingField*> fields;
    scripting_class_get_fields(args.klass, fields);
    for (ScriptingField* field : fields)
    {
        TransferField_Info info;
        info.field = field;
        info.type = scripting_field_get_type(field);
        info.typeCode = scripting_type_get_type(info.type);
        info.fieldClass = scripting_class_from_type(info.type);
        info.fieldFlags = scripting_field_get_flags(field);
        info.fieldName = scripting_field_get_name(field);
        info.signature = args.signature;
        info.depth = args.depth;
        info.commonClasses = &common;
        if (ShouldTransferField(builder, args.klass, args.depth, info, common))
            EmitSerializationCommandsForField(info, builder);
    }
    if (!isBaseClass)
        EmitInvokeInterfaceMethodCommandIfRequired(common.iSerializationCallbackReceiver_OnAfterDeserialize,
                                                   common.iSerializationCallbackReceiver, args.klass, args.signature, builder,
                                                   true, false);
}

// Queues obtained from this data must no longer be in use, since they go away with it.
void DeleteCachedSerializationData(CachedSerializationData* data)
{
    if (data == nullptr)
        return;
    for (int i = CachedSerializationData::kCapacity - 1; i >= 0; --i)
        data->entries[i].commands.clear();
    delete data;
}

// Gives the class's queue for a signature and builds all its queues on first use. There is no
// lock: several threads may build the same data, and the exchange lets exactly one install it.
// Null means that there is no cache or that its data has no queue for the signature.
const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache, const TransferRequestSignature& signature,
                                                     bool& depthLimitReported)
{
    if (cache == nullptr)
        return nullptr;
    for (;;)
    {
        // Pairs with the release part of the exchange below: a thread that sees the pointer also
        // sees the finished queues behind it.
        CachedSerializationData* installed = cache->serializationData.load(std::memory_order_acquire);
        if (installed != nullptr)
            return installed->Get(signature);
        CachedSerializationData* built = BuildCachedSerializationData(cache->klass, depthLimitReported);
        if (void (*hook)(const MonoScriptCache*) = s_BuiltHook.load(std::memory_order_acquire))
            hook(cache);
        // A failed exchange writes the other thread's pointer into this variable, so it has to
        // start as null on each turn.
        CachedSerializationData* expected = nullptr;
        if (cache->serializationData.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            return built->Get(signature);
        // Another thread installed its data first: ours goes, theirs is read on the next turn.
        DeleteCachedSerializationData(built);
        s_RacesLost.fetch_add(1, std::memory_order_relaxed);
    }
}

// The hook is called on whichever thread does the build; null turns it off.
void SetCachedSerializationDataBuiltHook(void (*hook)(const MonoScriptCache*))
{
    s_BuiltHook.store(hook, std::memory_order_release);
}

int CachedSerializationDataRacesLost()
{
    return s_RacesLost.load(std::memory_order_relaxed);
}


// The provider only points into the vector, which must stay alive and unchanged until the run
// ends.
void ExecuteSerializationCommands(const SerializationCommandQueue& commands, void* transfer, const GeneralMonoObject& object)
{
    SerializationCommandProvider provider(commands.data(), int(commands.size()));
    ExecuteSerializationCommands(provider, transfer, object);
}

// Gives the object a class field holds and makes one, with its constructor run, when the field is
// null. storeCreated decides whether the owner gets the new object at once; LinearCollectionField
// passes false and stores it later. An owner without an instance gives an empty result.
GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingField* field, int fieldOffset, const GeneralMonoObject& owner,
                                                 bool storeCreated)
{
    GeneralMonoObject result;
    if (owner.instance == nullptr)
        return result;
    ScriptingClass* klass = scripting_class_from_type(scripting_field_get_type(field));
    ScriptingObject** slot = static_cast<ScriptingObject**>(FieldStorage(owner, fieldOffset));
    ScriptingObject* object = *slot;
    if (object == nullptr)
    {
        object = scripting_object_new(klass);
        Scripting::RuntimeObjectInitLogException(object);
        if (storeCreated)
            *slot = object;
    }
    result.instance = object;
    result.klass = klass;
    return result;
}

GeneralMonoObject GeneralMonoObjectToTransferFor(const StaticTransferFieldInfo& info, RuntimeSerializationCommandInfo& running)
{
    GeneralMonoObject result;
    // Without an outer object there is no field to look into. A class field then gets a temporary
    // object whose constructor is not run, and a struct field has its class but no instance.
    if (running.instance.instance == nullptr)
    {
        result.klass = info.fieldClass;
        if (info.fieldTypeCode != kScriptingTypeValueType)
            result.instance = scripting_object_new(info.fieldClass);
        return result;
    }
    if (info.fieldTypeCode == kScriptingTypeValueType)
    {
        // A struct lies inside its owner, so the nested commands work directly on the field's
        // bytes and nothing has to be stored back.
        result.isReferenceType = false;
        result.instance = FieldStorage(running.instance, info.fieldOffset);
        result.klass = info.fieldClass;
        return result;
    }
    // A null class field is filled with a new object in whichever pass gets here, so a nested
    // object does not stay null, even when it is only written.
    return GetOrCreateObjectStoredInField(info.field, info.fieldOffset, running.instance, true);
}

// Runs one command for a loop that keeps its own position. The provider is set to that position
// first, because a nested object takes its block from there, and the result is where the loop goes
// on. For an object command at index 2 with a block of 4, next is 3 and the result is 7.
const SerializationCommand* RunCommandFromPassLoop(const SerializationCommand& command, const SerializationCommand* next,
                                                   SerializationCommandProvider& provider, void* transfer, const GeneralMonoObject& object)
{
    provider.current = next;
    provider.remaining = int(provider.end - next);
    RuntimeSerializationCommandInfo info;
    info.instance = object;
    info.commandProvider = &provider;
    info.transfer = transfer;
    command.serializationFunction(command.arguments, info);
    return provider.current;
}

void TransferNestedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    GeneralMonoObject nested = GeneralMonoObjectToTransferFor(arguments.staticInfo, info);
    SerializationCommandProvider provider = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    ExecuteSerializationCommands(provider, info.transfer, nested);
}

// A transfer type not named here gets the write functions.
const SerializationPassFunctions& SerializationFunctionsFor(const TransferRequestSignature& signature)
{
    switch (signature.transferType)
    {
    case kTransferTypeBinaryRead: return ReadPassFunctions();
    case kTransferTypeTypeTree: return TypeTreePassFunctions();
    case kTransferTypeRemapPPtr: return RemapPassFunctions();
    default: return WritePassFunctions();
    }
}

// The result may refer to scratch, so the caller must keep scratch alive until the queue has run.
const SerializationCommandQueue& FindOrBuildCommands(const TransferRequestSignature& signature, ScriptingClass* klass,
                                                     const MonoScriptCache* cache, SerializationCommandQueue& scratch)
{
    bool depthLimitReported = false;
    if (const SerializationCommandQueue* commands = FindCommandsInCache(cache, signature, depthLimitReported))
        return *commands;
    // Reached without a cache, or when the cached data has no queue for this signature. What is
    // built here is not cached, so the next such call builds it again.
    SerializationCommandQueueBuilder builder;
    BuildClassQueue(klass, signature, builder);
    // The swap hands the commands over without copying them.
    scratch.swap(builder.commands);
    return scratch;
}

void TransferScriptingObjectWithSignature(const TransferRequestSignature& signature, void* transfer, ScriptingObject* instance,
                                          ScriptingClass* klass, const MonoScriptCache* cache)
{
    GeneralMonoObject object;
    object.instance = instance;
    object.klass = klass;
    // The common case first: the class's queues are installed already.
    const CachedSerializationData* installed = cache != nullptr ? cache->serializationData.load(std::memory_order_acquire) : nullptr;
    if (const SerializationCommandQueue* commands = installed != nullptr ? installed->Get(signature) : nullptr)
    {
        SerializationCommandProvider provider(commands->data(), int(commands->size()));
        ExecuteSerializationCommands(provider, transfer, object);
        return;
    }
    // The slower way serves a class's first transfer and objects without a cache; scratch stays
    // empty when the queues end up in the cache.
    SerializationCommandQueue scratch;
    ExecuteSerializationCommands(FindOrBuildCommands(signature, klass, cache, scratch), transfer, object);
}
