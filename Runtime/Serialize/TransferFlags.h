// The two flag words of serialization: meta flags travel with each visited field,
// instruction flags with a whole pass.
#pragma once

#include <cstdint>

// Per-field flags. A field's effective flags are its own OR-ed with those of every enclosing field.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 1u << 0,             // hidden fields; also both halves of a stored reference
    kNotEditableMask = 1u << 4,
    kStrongPPtrMask = 1u << 6,               // the dependency collector follows only these references
    kDisplaysCheckBoxMask = 1u << 8,
    kSettingsFieldMask = 1u << 11,
    kDebugPropertyMask = 1u << 12,           // left unnumbered in type trees under kIgnoreDebugPropertiesForIndex
    kAlignBytesFlag = 1u << 14,              // the stream is aligned to 4 bytes after this field
    kAnyChildUsesAlignBytesFlag = 1u << 15,  // some child of this node aligns; never inherited downward
    kHierarchyReferenceMask = 1u << 16,
    kTransferUsingFlowMappingStyle = 1u << 21, // small value types shown on one line by text writers
    kBitFieldMask = 1u << 22,
    kLightmapFieldMask = 1u << 23,
};

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return TransferMetaFlags(uint32_t(a) | uint32_t(b));
}

// Per-pass flags, given when the transfer function is made and read back with GetFlags().
enum TransferInstructionFlags : int32_t
{
    kNoTransferInstructionFlags = 0,
    kReadWriteFromSerializedFile = 1 << 0,      // references are (file index, path id) of a serialized file
    kGpuDataInResourceImage = 1 << 2,           // the file keeps its GPU data (vertex bytes) in its "resG" image
    kIgnoreDebugPropertiesForIndex = 1 << 5,
    kSwapEndianness = 1 << 9,                   // the source needs byte swapping; such objects are not read
    kIsCloningObject = 1 << 14,                 // the pass copies an object; hierarchy links are left out
    kThreadedSerialization = 1 << 23,           // the object is being created on the loading thread
};

// The target a stream is written for. Memory copies use platform -2.
struct BuildTargetSelection
{
    int32_t platform = -2;
    int32_t subTarget = 0;
};
