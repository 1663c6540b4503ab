/*
 * Defines the labels as plain numbers and wraps them in a small value type, with one ready-made
 * constant for each fixed label. An identifier doubles as the index into MemLabelName, so the
 * enum, the constants and that table have to change together. A default-constructed label carries
 * kMemLabelCount and therefore names nothing, while larger values are left to custom labels.
 * Nothing here needs to run before the labels can be used.
 */
#pragma once
// Memory labels: every allocation of the engine names one, and the memory manager turns it into
// an allocator. Identifiers 0..85 are the fixed labels, kMemLabelCount (86) means "no label",
// anything above is a custom label.

enum MemLabelIdentifier : unsigned int
{
    // Values are written out because they serve as table indices; renumbering one without moving
    // its name would make reports print the wrong label. Zero is a real label, so zero-filled
    // memory read as a MemLabelId means kMemDefault and not "no label".
    kMemDefaultId = 0,
    kMemPermanentId = 1,
    // The label whose small blocks the memory manager takes straight from the slab heap of
    // IphoneNewLabelAllocator.
    kMemNewDeleteId = 2,
    kMemMallocFreeId = 3,
    kMemThreadId = 4,
    kMemPVSId = 5,
    kMemManagerId = 6,
    kMemDynamicGeometryId = 7,
    kMemVertexDataId = 8,
    kMemImmediateGeometryId = 9,
    kMemGeometryId = 10,
    kMemBatchedGeometryId = 11,
    kMemParticlesId = 12,
    kMemTextureId = 13,
    kMemShaderId = 14,
    kMemTextureCacheId = 15,
    kMemGfxDeviceId = 16,
    kMemGfxThreadId = 17,
    kMemAnimationId = 18,
    kMemAudioId = 19,
    kMemAudioDataId = 20,
    kMemAudioProcessingId = 21,
    kMemFMODId = 22,
    kMemFMODStreamId = 23,
    kMemFMODSampleId = 24,
    kMemFMODExtraDSPId = 25,
    kMemFontId = 26,
    kMemPhysicsId = 27,
    kMemSerializationId = 28,
    kMemInputId = 29,
    kMemIOId = 30,
    kMemIO2Id = 31,
    kMemThreadStackId = 32,
    kMemTextAssetId = 33,
    kMemGarbageCollectorId = 34,
    kMemGLibId = 35,
    kMemGLibImageId = 36,
    kMemMonoId = 37,
    kMemMonoCodeId = 38,
    kMemBaseObjectId = 39,
    kMemResourceId = 40,
    kMemRendererId = 41,
    kMemTransformId = 42,
    kMemFileId = 43,
    kMemTempOverflowId = 44,
    kMemNetworkId = 45,
    kMemWebCamId = 46,
    kMemProfilerId = 47,
    kMemMemoryProfilerId = 48,
    kMemMemoryProfilerStringId = 49,
    kMemCullingId = 50,
    kMemSkinningId = 51,
    kMemTerrainId = 52,
    kMemShadowId = 53,
    kMemSTLId = 54,
    kMemStringId = 55,
    kMemStaticStringId = 56,
    kMemDynamicArrayId = 57,
    kMemUTF16StringId = 58,
    kMemUtilityId = 59,
    kMemCurlId = 60,
    kMemPoolAllocId = 61,
    kMemNavigationId = 62,
    kMemAssetServerCacheId = 63,
    kMemTypeTreeId = 64,
    kMemScriptManagerId = 65,
    kMemSubstanceId = 66,
    kMemSpritesId = 67,
    kMemClusterRendererId = 68,
    kMemEditorGuiId = 69,
    kMemEditorUtilityId = 70,
    kMemVersionControlId = 71,
    kMemUndoBufferId = 72,
    kMemUndoId = 73,
    kMemAssetDatabaseId = 74,
    kMemPreviewImageId = 75,
    kMemAssetImporterId = 76,
    kMemFBXImporterId = 77,
    kMemTempAllocId = 78,
    // No entry sits behind a conditional, so a label keeps the same number whatever platform the
    // header is compiled for.
    kMemPS3VideoMemoryId = 79,
    kMemPS3RingBuffersId = 80,
    kMemPS3RSXBuffersId = 81,
    kMemPS3DelayedReleaseId = 82,
    kMemPSP2GXMBuffersId = 83,
    kMemPSP2GXMVertexDataId = 84,
    kMemWinRTTLSId = 85,
    // One more than the last fixed identifier, which makes it the length of MemLabelName as well
    // as the "no label" value. A new fixed label takes 86 and moves this to 87, and the name table
    // needs an entry at the same index; an initialiser list that is too short would leave a null
    // name at the end. Custom identifiers must then start above the new count.
    kMemLabelCount = 86,
};

// A label is one 32-bit value, passed by value.
struct MemLabelId
{
    // The enum's underlying type is fixed as unsigned int, so this field may hold custom
    // identifiers that have no enumerator.
    MemLabelIdentifier label;

    // An unset label is thus distinct from each fixed one, and IsFixed answers false for it.
    constexpr MemLabelId() : label(kMemLabelCount) {}
    // Deliberately usable as an implicit conversion: a bare identifier can be passed where a label
    // is expected, or compared with one through operator==.
    constexpr MemLabelId(MemLabelIdentifier id) : label(id) {}

    // True for 85, false for 86 and for 87 upwards, so it excludes "no label" and custom labels
    // alike. It is also the bounds check to make before indexing MemLabelName.
    constexpr bool IsFixed() const { return label < kMemLabelCount; }
    // Compares identifiers only, so two labels without an identifier of their own, both holding
    // 86, are equal.
    friend constexpr bool operator==(MemLabelId a, MemLabelId b) { return a.label == b.label; }
};
// Stops the build if a second field or a virtual function is added, since either would make the
// label larger than the single word that callers pass around.
static_assert(sizeof(MemLabelId) == 4, "a memory label is one 32-bit value");

// The label constants are constant-initialised, so they hold their identifiers even for the
// allocations made by static constructors, before anything has run.
inline constexpr MemLabelId kMemDefault{kMemDefaultId};
// Being inline, each constant is one object shared by all sources that include the header, without
// duplicate definitions. Being constexpr, its label field can also serve in constant expressions,
// such as a case in a switch.
inline constexpr MemLabelId kMemPermanent{kMemPermanentId};
inline constexpr MemLabelId kMemNewDelete{kMemNewDeleteId};
inline constexpr MemLabelId kMemMallocFree{kMemMallocFreeId};
inline constexpr MemLabelId kMemThread{kMemThreadId};
inline constexpr MemLabelId kMemPVS{kMemPVSId};
inline constexpr MemLabelId kMemManager{kMemManagerId};
inline constexpr MemLabelId kMemDynamicGeometry{kMemDynamicGeometryId};
inline constexpr MemLabelId kMemVertexData{kMemVertexDataId};
inline constexpr MemLabelId kMemImmediateGeometry{kMemImmediateGeometryId};
// Each constant is spelled like its enumerator without the Id ending. The compiler does not check
// that pairing: a constant given the wrong identifier still builds and quietly charges its
// allocations to another label.
inline constexpr MemLabelId kMemGeometry{kMemGeometryId};
inline constexpr MemLabelId kMemBatchedGeometry{kMemBatchedGeometryId};
inline constexpr MemLabelId kMemParticles{kMemParticlesId};
inline constexpr MemLabelId kMemTexture{kMemTextureId};
inline constexpr MemLabelId kMemShader{kMemShaderId};
inline constexpr MemLabelId kMemTextureCache{kMemTextureCacheId};
inline constexpr MemLabelId kMemGfxDevice{kMemGfxDeviceId};
inline constexpr MemLabelId kMemGfxThread{kMemGfxThreadId};
inline constexpr MemLabelId kMemAnimation{kMemAnimationId};
inline constexpr MemLabelId kMemAudio{kMemAudioId};
inline constexpr MemLabelId kMemAudioData{kMemAudioDataId};
inline constexpr MemLabelId kMemAudioProcessing{kMemAudioProcessingId};
inline constexpr MemLabelId kMemFMOD{kMemFMODId};
inline constexpr MemLabelId kMemFMODStream{kMemFMODStreamId};
inline constexpr MemLabelId kMemFMODSample{kMemFMODSampleId};
inline constexpr MemLabelId kMemFMODExtraDSP{kMemFMODExtraDSPId};
inline constexpr MemLabelId kMemFont{kMemFontId};
inline constexpr MemLabelId kMemPhysics{kMemPhysicsId};
inline constexpr MemLabelId kMemSerialization{kMemSerializationId};
inline constexpr MemLabelId kMemInput{kMemInputId};
inline constexpr MemLabelId kMemIO{kMemIOId};
inline constexpr MemLabelId kMemIO2{kMemIO2Id};
inline constexpr MemLabelId kMemThreadStack{kMemThreadStackId};
inline constexpr MemLabelId kMemTextAsset{kMemTextAssetId};
inline constexpr MemLabelId kMemGarbageCollector{kMemGarbageCollectorId};
inline constexpr MemLabelId kMemGLib{kMemGLibId};
inline constexpr MemLabelId kMemGLibImage{kMemGLibImageId};
inline constexpr MemLabelId kMemMono{kMemMonoId};
inline constexpr MemLabelId kMemMonoCode{kMemMonoCodeId};
inline constexpr MemLabelId kMemBaseObject{kMemBaseObjectId};
inline constexpr MemLabelId kMemResource{kMemResourceId};
inline constexpr MemLabelId kMemRenderer{kMemRendererId};
inline constexpr MemLabelId kMemTransform{kMemTransformId};
inline constexpr MemLabelId kMemFile{kMemFileId};
inline constexpr MemLabelId kMemTempOverflow{kMemTempOverflowId};
inline constexpr MemLabelId kMemNetwork{kMemNetworkId};
inline constexpr MemLabelId kMemWebCam{kMemWebCamId};
inline constexpr MemLabelId kMemProfiler{kMemProfilerId};
inline constexpr MemLabelId kMemMemoryProfiler{kMemMemoryProfilerId};
inline constexpr MemLabelId kMemMemoryProfilerString{kMemMemoryProfilerStringId};
inline constexpr MemLabelId kMemCulling{kMemCullingId};
inline constexpr MemLabelId kMemSkinning{kMemSkinningId};
inline constexpr MemLabelId kMemTerrain{kMemTerrainId};
inline constexpr MemLabelId kMemShadow{kMemShadowId};
inline constexpr MemLabelId kMemSTL{kMemSTLId};
inline constexpr MemLabelId kMemString{kMemStringId};
inline constexpr MemLabelId kMemStaticString{kMemStaticStringId};
inline constexpr MemLabelId kMemDynamicArray{kMemDynamicArrayId};
inline constexpr MemLabelId kMemUTF16String{kMemUTF16StringId};
inline constexpr MemLabelId kMemUtility{kMemUtilityId};
inline constexpr MemLabelId kMemCurl{kMemCurlId};
inline constexpr MemLabelId kMemPoolAlloc{kMemPoolAllocId};
inline constexpr MemLabelId kMemNavigation{kMemNavigationId};
inline constexpr MemLabelId kMemAssetServerCache{kMemAssetServerCacheId};
inline constexpr MemLabelId kMemTypeTree{kMemTypeTreeId};
inline constexpr MemLabelId kMemScriptManager{kMemScriptManagerId};
inline constexpr MemLabelId kMemSubstance{kMemSubstanceId};
inline constexpr MemLabelId kMemSprites{kMemSpritesId};
inline constexpr MemLabelId kMemClusterRenderer{kMemClusterRendererId};
inline constexpr MemLabelId kMemEditorGui{kMemEditorGuiId};
inline constexpr MemLabelId kMemEditorUtility{kMemEditorUtilityId};
inline constexpr MemLabelId kMemVersionControl{kMemVersionControlId};
inline constexpr MemLabelId kMemUndoBuffer{kMemUndoBufferId};
inline constexpr MemLabelId kMemUndo{kMemUndoId};
inline constexpr MemLabelId kMemAssetDatabase{kMemAssetDatabaseId};
inline constexpr MemLabelId kMemPreviewImage{kMemPreviewImageId};
inline constexpr MemLabelId kMemAssetImporter{kMemAssetImporterId};
inline constexpr MemLabelId kMemFBXImporter{kMemFBXImporterId};
inline constexpr MemLabelId kMemTempAlloc{kMemTempAllocId};
inline constexpr MemLabelId kMemPS3VideoMemory{kMemPS3VideoMemoryId};
inline constexpr MemLabelId kMemPS3RingBuffers{kMemPS3RingBuffersId};
inline constexpr MemLabelId kMemPS3RSXBuffers{kMemPS3RSXBuffersId};
inline constexpr MemLabelId kMemPS3DelayedRelease{kMemPS3DelayedReleaseId};
inline constexpr MemLabelId kMemPSP2GXMBuffers{kMemPSP2GXMBuffersId};
inline constexpr MemLabelId kMemPSP2GXMVertexData{kMemPSP2GXMVertexDataId};
// The last fixed label, 85. There is no constant for kMemLabelCount; code that wants "no label"
// writes MemLabelId().
inline constexpr MemLabelId kMemWinRTTLS{kMemWinRTTLSId};

// Names of the fixed labels by identifier, as the out-of-memory report prints them.
extern const char* const MemLabelName[kMemLabelCount];

// The name of a label: its table entry, or "Custom" for an identifier above the fixed ones.
const char* GetMemLabelName(MemLabelId label);

// Kept for the start-up sequence; the constants above need no run-time set-up.
void InitializeMemoryLabels();
