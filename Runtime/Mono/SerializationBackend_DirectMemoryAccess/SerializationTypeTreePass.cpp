// The type-tree pass over script fields: one node per serialized field with the type names, sizes,
// flags and alignment marks of the stream the binary passes read and write. Values are never looked
// at; single value fields carry their address inside the script object, everything else a temporary.

#include <cstring>
#include <string>
#include <utility>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/LinearCollectionField.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/NativeConverters.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

// Named inside the anonymous namespace: the passes are compiled in one batch.
namespace
{
namespace TypeTreePass
{
const int kVectorTypeFlag = 0x200000;
const int kHiddenFlag = 0x1;
// This value already contains the kHiddenFlag bit: 0x400001 is 0x400000 | 0x1.
const int kBitFieldFlags = 0x400001;

// The unchecked cast relies on this table being run with a ProxyTransfer, which is what
// TransferScriptingObject at the end passes.
ProxyTransfer& ProxyOf(RuntimeSerializationCommandInfo& info)
{
    return *static_cast<ProxyTransfer*>(info.transfer);
}

// The node stays open on return. Whatever is described before the matching EndTransfer becomes its
// child, so each call needs exactly one EndTransfer on the same path.
void Open(ProxyTransfer& t, const char* name, const char* type, char* address, int flags)
{
    t.BeginTransfer(name, type, address, TransferMetaFlags(flags));
}

void Leaf(ProxyTransfer& t, const char* name, const char* type, char* address, int size, int flags)
{
    Open(t, name, type, address, flags);
    // The size applies to the active node, so it has to be set before EndTransfer closes the leaf.
    t.SetActiveByteSize(size);
    t.EndTransfer();
}

// Float members at consecutive 4-byte addresses.
void FloatMembers(ProxyTransfer& t, char* address, const char* const* names, int count, int flags)
{
    // Member i sits at address + 4 * i, so the third float is at byte 8. A null address stays null
    // for every member instead of turning into 4, 8 and so on.
    for (int i = 0; i < count; ++i)
        Leaf(t, names[i], "float", address != nullptr ? address + 4 * i : nullptr, 4, flags);
}

// The flags argument marks the struct node and memberFlags its floats. The two are separate
// because a color hides its members while vectors leave them plain.
void FloatStruct(ProxyTransfer& t, const char* name, const char* type, char* address, int flags, const char* const* names,
                 int count, int memberFlags = 0)
{
    Open(t, name, type, address, flags);
    FloatMembers(t, address, names, count, memberFlags);
    t.EndTransfer();
}

// Null means the value has no storage, and that must survive the addition; null plus 12 would look
// like a real address.
char* Offset(char* address, int bytes)
{
    return address != nullptr ? address + bytes : nullptr;
}

// Shared by the vector kinds and the quaternion; the count passed along decides how many names are
// used, so a count of 2 gives x and y.
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRect[] = {"x", "y", "width", "height"};
const char* const kRGBA[] = {"r", "g", "b", "a"};

// The node of a value of a built-in or math kind; 1- and 2-byte leaves are followed by `Align`
// where the caller wants it.
void DescribeValue(ProxyTransfer& t, int kind, const char* name, char* address, int flags)
{
    // A kind without a case adds no node at all, so a new plain kind needs an entry here before it
    // shows up in the tree.
    switch (kind)
    {
    case kValueUInt8Align: Leaf(t, name, "UInt8", address, 1, flags); break;
    case kValueUInt16Align: Leaf(t, name, "UInt16", address, 2, flags); break;
    case kValueInt8Align: Leaf(t, name, "SInt8", address, 1, flags); break;
    case kValueInt16Align: Leaf(t, name, "SInt16", address, 2, flags); break;
    case kValueInt32: Leaf(t, name, "int", address, 4, flags); break;
    case kValueUInt32: Leaf(t, name, "unsigned int", address, 4, flags); break;
    case kValueInt64: Leaf(t, name, "SInt64", address, 8, flags); break;
    case kValueUInt64: Leaf(t, name, "UInt64", address, 8, flags); break;
    case kValueFloat: Leaf(t, name, "float", address, 4, flags); break;
    case kValueDouble: Leaf(t, name, "double", address, 8, flags); break;
    case kValueVector2: FloatStruct(t, name, "Vector2f", address, flags | kVectorTypeFlag, kXYZW, 2); break;
    case kValueVector3: FloatStruct(t, name, "Vector3f", address, flags | kVectorTypeFlag, kXYZW, 3); break;
    case kValueVector4: FloatStruct(t, name, "Vector4f", address, flags | kVectorTypeFlag, kXYZW, 4); break;
    case kValueQuaternion: FloatStruct(t, name, "Quaternionf", address, flags | kVectorTypeFlag, kXYZW, 4); break;
    case kValueColor: FloatStruct(t, name, "ColorRGBA", address, flags | kVectorTypeFlag, kRGBA, 4, kHiddenFlag); break;
    case kValueRect:
        Open(t, name, "Rectf", address, flags);
        // The version belongs to the node that is open at the moment, so it is set between Open
        // and the members.
        t.SetVersion(2);
        FloatMembers(t, address, kRect, 4, 0);
        t.EndTransfer();
        break;
    case kValueMatrix4x4:
        Open(t, name, "Matrix4x4f", address, flags);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const char element[4] = {'e', char('0' + row), char('0' + column), '\0'};
                // Nodes are emitted row by row while the storage is column by column. For row 1,
                // column 2 the name is e12 and the offset 4 * (4 * 2 + 1) = 36; e01, the second
                // node, lies at 16.
                Leaf(t, element, "float", Offset(address, 4 * (4 * column + row)), 4, 0);
            }
        t.EndTransfer();
        break;
    case kValueBounds:
        Open(t, name, "AABB", address, flags);
        FloatStruct(t, "m_Center", "Vector3f", address, kVectorTypeFlag, kXYZW, 3);
        // The extent follows the three 4-byte floats of the center, hence 12.
        FloatStruct(t, "m_Extent", "Vector3f", Offset(address, 12), kVectorTypeFlag, kXYZW, 3);
        t.EndTransfer();
        break;
    case kValueColor32:
        // The type name is the same as for the float color above. Version 2 and the single packed
        // 4-byte leaf tell the two layouts apart.
        Open(t, name, "ColorRGBA", address, flags);
        t.SetVersion(2);
        Leaf(t, "rgba", "unsigned int", address, 4, kHiddenFlag);
        t.EndTransfer();
        break;
    case kValueLayerMask:
        Open(t, name, "BitField", address, flags);
        t.SetVersion(2);
        Leaf(t, "m_Bits", "unsigned int", address, 4, kBitFieldFlags);
        t.EndTransfer();
        break;
    default: break;
    }
}

// The 1- and 2-byte kinds, whose field or collection must be followed by an alignment mark.
bool IsShortKind(int kind)
{
    return kind == kValueUInt8Align || kind == kValueUInt16Align || kind == kValueInt8Align || kind == kValueInt16Align;
}

template<int Kind>
void DescribeBuiltin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ProxyTransfer& t = ProxyOf(info);
    // Without an instance there is no field storage to point at, so the node gets a null address.
    // That happens for elements of managed collections, which are described from a class alone.
    char* address = info.instance.instance != nullptr ? static_cast<char*>(FieldStorage(info.instance, arguments.staticInfo.fieldOffset))
                                                      : nullptr;
    DescribeValue(t, Kind, arguments.staticInfo.fieldName, address, arguments.staticInfo.metaFlags);
    // The mark comes after the leaf is closed, so it applies once the value's 1 or 2 bytes are
    // complete.
    if (IsShortKind(Kind))
        t.Align();
}

void DescribeString(ProxyTransfer& t, const char* name, int flags)
{
    Open(t, name, "string", nullptr, flags);
    // Just a placeholder for the array call. The tree gets one "data" element as a pattern,
    // however long the actual string is.
    int size = 0;
    t.BeginArrayTransfer("Array", "Array", size, TransferMetaFlags(kHiddenFlag));
    Leaf(t, "data", "char", nullptr, 1, 0);
    t.EndArrayTransfer();
    // Characters are single bytes, so the string is aligned after its array and before its own
    // node closes.
    t.Align();
    t.EndTransfer();
}

// "PPtr<$Name>" of any length.
std::string MonoPPtrTypeString(ScriptingClass* klass)
{
    // A null class still yields a well-formed name, "PPtr<$>".
    return std::string("PPtr<$") + (klass != nullptr ? scripting_class_get_name(klass) : "") + ">";
}

void DescribeReference(ProxyTransfer& t, const char* name, ScriptingClass* klass, int flags)
{
    int instanceID = 0;
    // The temporary string lives until the end of this full statement, which covers the Open call
    // that reads it.
    Open(t, name, MonoPPtrTypeString(klass).c_str(), nullptr, flags);
    // The address is that of a local, not of the script field: the field holds an object pointer,
    // which does not have this two-part layout.
    Leaf(t, "m_FileID", "int", reinterpret_cast<char*>(&instanceID), 4, kHiddenFlag);
    Leaf(t, "m_PathID", "int", nullptr, 4, kHiddenFlag);
    t.EndTransfer();
}

template<class T>
void DescribeNativeClass(ProxyTransfer& t, const char* name, int flags)
{
    // A default-constructed object stands in for the field's value. It is gone on return, so
    // addresses inside it mean nothing afterwards.
    T prototype;
    t.TransferWithTypeString(prototype, name, T::GetTypeString(), TransferMetaFlags(flags));
}

// The kind is a compile-time constant, so just the matching branch is instantiated. The class
// matters for engine references alone; the other branches ignore it.
template<int Kind>
void DescribeKind(ProxyTransfer& t, const char* name, ScriptingClass* klass, int flags)
{
    if constexpr (Kind == kValueString)
        DescribeString(t, name, flags);
    else if constexpr (Kind == kValueEngineObject)
        DescribeReference(t, name, klass, flags);
    else if constexpr (Kind == kValueAnimationCurve)
        DescribeNativeClass<AnimationCurveTpl<float> >(t, name, flags);
    else if constexpr (Kind == kValueGradient)
        DescribeNativeClass<GradientNEW>(t, name, flags);
    else if constexpr (Kind == kValueRectOffset)
        DescribeNativeClass<RectOffset>(t, name, flags);
    else if constexpr (Kind == kValueGUIStyle)
        DescribeNativeClass<GUIStyle>(t, name, flags);
    else
    {
        // The prototype element of a collection points at a temporary, never into the object.
        alignas(16) char prototype[64] = {};
        // The buffer must hold the largest plain kind. That is the matrix, whose last float starts
        // at 4 * (4 * 3 + 3) = 60 and ends at 64, filling it exactly.
        DescribeValue(t, Kind, name, prototype, flags);
    }
}

template<int Kind>
void DescribeSingle(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    DescribeKind<Kind>(ProxyOf(info), arguments.staticInfo.fieldName, arguments.staticInfo.transferClass, arguments.staticInfo.metaFlags);
}

// Describes a vector node holding an array with a single pattern element. The actual array is not
// consulted, so empty, null and filled collections give the same nodes.
template<int Kind>
void DescribeCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ProxyTransfer& t = ProxyOf(info);
    Open(t, arguments.staticInfo.fieldName, "vector", nullptr, arguments.staticInfo.metaFlags);
    int size = 0;
    t.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    // The element gets no flags of its own, since the field's meta flags already sit on the vector
    // node.
    DescribeKind<Kind>(t, "data", arguments.staticInfo.transferClass, 0);
    t.EndArrayTransfer();
    // Alignment depends on the kind: UInt8 elements are aligned inside the vector node and again
    // after it, the other short kinds after it only, and wider kinds not at all. These marks shape
    // the stream layout, so their number and place must be kept.
    if (Kind == kValueUInt8Align)
        t.Align();
    t.EndTransfer();
    if (IsShortKind(Kind))
        t.Align();
}

void DescribeManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ProxyTransfer& t = ProxyOf(info);
    GeneralMonoObject nested = GeneralMonoObjectToTransferFor(arguments.staticInfo, info);
    SerializationCommandProvider provider = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    // The type name comes from the class of the nested object; the generic name is used when there
    // is none.
    const char* type = nested.klass != nullptr ? scripting_class_get_name(nested.klass) : "Generic Mono";
    Open(t, arguments.staticInfo.fieldName, type, nullptr, arguments.staticInfo.metaFlags);
    // Running the nested commands between Open and EndTransfer is what makes the nested fields
    // children of this node.
    ExecuteSerializationCommands(provider, info.transfer, nested);
    t.EndTransfer();
}

void DescribeManagedObjectCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ProxyTransfer& t = ProxyOf(info);
    SerializationCommandProvider elements = info.commandProvider->TakeNested(arguments.staticInfo.commandCount);
    // The outer node carries the element class name, while the "data" element below is always
    // labelled with the generic name.
    Open(t, arguments.staticInfo.fieldName, arguments.staticInfo.elementClassName, nullptr, arguments.staticInfo.metaFlags);
    int size = 0;
    t.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    Open(t, "data", "Generic Mono", nullptr, 0);
    // Only the class is filled in. The element commands run once against this prototype, so a
    // plain value field inside it is described with a null address.
    GeneralMonoObject prototype;
    prototype.klass = arguments.staticInfo.transferClass;
    // The provider is used directly rather than copied, because one pattern element means one run.
    ExecuteSerializationCommands(elements, info.transfer, prototype);
    t.EndTransfer();
    t.EndArrayTransfer();
    t.EndTransfer();
}

void DescribeLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& staticInfo = arguments.staticInfo;
    ArrayInfo array;
    // The collection is opened only when an instance exists; inside an element prototype the
    // ArrayInfo stays as constructed.
    if (info.instance.instance != nullptr)
        array = LinearCollectionField(info.instance, staticInfo.field, staticInfo.fieldClass).GetArray();
    // Working on a copy keeps the caller's arrayInfo unchanged. The pointer to the local array is
    // valid just for the call below.
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    staticInfo.elementFunction(arguments, elementInfo);
}

// No script code runs while a tree is described.
void SkipCallback(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&) {}

template<int Kind>
void SetKind(SerializationPassFunctions& f)
{
    constexpr bool kPlainValue = Kind != kValueString && Kind != kValueEngineObject && Kind != kValueAnimationCurve &&
                                 Kind != kValueGradient && Kind != kValueRectOffset && Kind != kValueGUIStyle;
    // Plain kinds go to DescribeBuiltin, which passes on the field's address. The six kinds
    // excluded above go to DescribeSingle, which has no address to pass. Both templates are
    // instantiated for every kind, so both must compile for each.
    f.single[Kind] = kPlainValue ? &DescribeBuiltin<Kind> : &DescribeSingle<Kind>;
    f.collection[Kind] = &DescribeCollection<Kind>;
}

template<int... Kinds>
void SetKinds(SerializationPassFunctions& f, std::integer_sequence<int, Kinds...>)
{
    (SetKind<Kinds>(f), ...);
}

SerializationPassFunctions MakeTypeTreeFunctions()
{
    SerializationPassFunctions f{};
    // The sequence runs from 0 to kValueKindCount - 1, so each kind gets a single and a collection
    // entry without being listed here.
    SetKinds(f, std::make_integer_sequence<int, kValueKindCount>());
    f.managedObject = &DescribeManagedObject;
    f.managedObjectArray = &DescribeManagedObjectCollection;
    f.linearCollection = &DescribeLinearCollection;
    f.invokeMethod = &SkipCallback;
    return f;
}
} // namespace TypeTreePass
} // namespace

const SerializationPassFunctions& TypeTreePassFunctions()
{
    // Built once on first use; later calls return the same table.
    static const SerializationPassFunctions functions = TypeTreePass::MakeTypeTreeFunctions();
    return functions;
}

void TransferScriptingObject(ProxyTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    // ProxyOf casts this address back, so the type-tree signature must go with a ProxyTransfer.
    TransferScriptingObjectWithSignature(TransferRequestSignature{kTransferTypeTypeTree, false}, &transfer, instance, klass, cache);
}
