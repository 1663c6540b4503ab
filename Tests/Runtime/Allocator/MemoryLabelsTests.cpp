/*
 * Pins the fixed memory labels to their numbers and names, then drives the allocation macros
 * through allocate, resize and free. The first test compares a handwritten table with the label
 * constants and with both ways of reading a name. The later ones check what callers see:
 * alignment, kept contents, constructor and destructor calls, and containers that take their
 * storage through a label. No test here starts the run-time itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"

// Every fixed label: its constant's identifier and the name the out-of-memory report prints.
TEST(MemoryLabels, NamesByIdentifierAndCustomLabels)
{
    // The number and the name are written out by hand, so a label that is inserted, removed or
    // reordered fails here instead of quietly shifting the ones after it.
    struct Case { MemLabelId label; unsigned id; const char* name; };
    const Case cases[] = {
        {kMemDefault, 0, "Default"}, {kMemPermanent, 1, "Permanent"}, {kMemNewDelete, 2, "NewDelete"},
        {kMemMallocFree, 3, "MallocFree"}, {kMemThread, 4, "Thread"}, {kMemPVS, 5, "PVS"}, {kMemManager, 6, "Manager"},
        {kMemDynamicGeometry, 7, "DynamicGeometry"}, {kMemVertexData, 8, "VertexData"},
        {kMemImmediateGeometry, 9, "ImmediateGeometry"}, {kMemGeometry, 10, "Geometry"},
        {kMemBatchedGeometry, 11, "BatchedGeometry"}, {kMemParticles, 12, "Particles"}, {kMemTexture, 13, "Texture"},
        {kMemShader, 14, "Shader"}, {kMemTextureCache, 15, "TextureCache"}, {kMemGfxDevice, 16, "GfxDevice"},
        {kMemGfxThread, 17, "GfxThread"}, {kMemAnimation, 18, "Animation"}, {kMemAudio, 19, "Audio"},
        {kMemAudioData, 20, "AudioData"}, {kMemAudioProcessing, 21, "AudioProcessing"}, {kMemFMOD, 22, "FMOD"},
        {kMemFMODStream, 23, "FMODStream"}, {kMemFMODSample, 24, "FMODSample"}, {kMemFMODExtraDSP, 25, "FMODExtraDSP"},
        {kMemFont, 26, "Font"}, {kMemPhysics, 27, "Physics"}, {kMemSerialization, 28, "Serialization"},
        {kMemInput, 29, "Input"}, {kMemIO, 30, "IO"}, {kMemIO2, 31, "IO2"}, {kMemThreadStack, 32, "ThreadStack"},
        {kMemTextAsset, 33, "TextAsset"}, {kMemGarbageCollector, 34, "GarbageCollector"}, {kMemGLib, 35, "GLib"},
        {kMemGLibImage, 36, "GLibImage"}, {kMemMono, 37, "Mono"}, {kMemMonoCode, 38, "MonoCode"},
        {kMemBaseObject, 39, "BaseObject"}, {kMemResource, 40, "Resource"}, {kMemRenderer, 41, "Renderer"},
        {kMemTransform, 42, "Transform"}, {kMemFile, 43, "File"}, {kMemTempOverflow, 44, "TempOverflow"},
        {kMemNetwork, 45, "Network"}, {kMemWebCam, 46, "WebCam"}, {kMemProfiler, 47, "Profiler"},
        {kMemMemoryProfiler, 48, "MemoryProfiler"}, {kMemMemoryProfilerString, 49, "MemoryProfilerString"},
        {kMemCulling, 50, "Culling"}, {kMemSkinning, 51, "Skinning"}, {kMemTerrain, 52, "Terrain"},
        {kMemShadow, 53, "Shadow"}, {kMemSTL, 54, "STL"}, {kMemString, 55, "String"},
        {kMemStaticString, 56, "StaticString"}, {kMemDynamicArray, 57, "DynamicArray"},
        {kMemUTF16String, 58, "UTF16String"}, {kMemUtility, 59, "Utility"}, {kMemCurl, 60, "Curl"},
        {kMemPoolAlloc, 61, "PoolAlloc"}, {kMemNavigation, 62, "Navigation"},
        {kMemAssetServerCache, 63, "AssetServerCache"}, {kMemTypeTree, 64, "TypeTree"},
        {kMemScriptManager, 65, "ScriptManager"}, {kMemSubstance, 66, "Substance"}, {kMemSprites, 67, "Sprites"},
        {kMemClusterRenderer, 68, "ClusterRenderer"}, {kMemEditorGui, 69, "EditorGui"},
        {kMemEditorUtility, 70, "EditorUtility"}, {kMemVersionControl, 71, "VersionControl"},
        {kMemUndoBuffer, 72, "UndoBuffer"}, {kMemUndo, 73, "Undo"}, {kMemAssetDatabase, 74, "AssetDatabase"},
        {kMemPreviewImage, 75, "PreviewImage"}, {kMemAssetImporter, 76, "AssetImporter"},
        {kMemFBXImporter, 77, "FBXImporter"}, {kMemTempAlloc, 78, "TempAlloc"},
        {kMemPS3VideoMemory, 79, "PS3VideoMemory"}, {kMemPS3RingBuffers, 80, "PS3RingBuffers"},
        {kMemPS3RSXBuffers, 81, "PS3RSXBuffers"}, {kMemPS3DelayedRelease, 82, "PS3DelayedRelease"},
        {kMemPSP2GXMBuffers, 83, "PSP2GXMBuffers"}, {kMemPSP2GXMVertexData, 84, "PSP2GXMVertexData"},
        {kMemWinRTTLS, 85, "WinRTTLS"},
    };
    // A label added without a row stops the test here, before the loop could pass over an
    // incomplete table.
    ASSERT_EQ(size_t(kMemLabelCount), sizeof(cases) / sizeof(cases[0]));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.id, c.label.label);
        // Indexed with the handwritten number, not the label's own, so the order of the name array
        // is checked separately from the constants.
        EXPECT_STREQ(c.name, MemLabelName[c.id]);
        EXPECT_STREQ(c.name, GetMemLabelName(c.label));
    }
    // The fixed numbers run from 0 to 85, so the count 86 is also the first custom identifier.
    EXPECT_EQ(86u, unsigned(kMemLabelCount));
    // Any identifier above the fixed ones is a custom label, one past the last (no label) included.
    for (unsigned id : {86u, 87u, 1000u})
        EXPECT_STREQ("Custom", GetMemLabelName(MemLabelId(MemLabelIdentifier(id)))) << id;
}

// Alignments below 16 are raised to 16: a request for 1 must give a multiple of 16, while 32 and
// 64 are kept as asked.
TEST(MemoryMacros, AllocationsHonourAlignmentAndKeepContents)
{
    for (int align : {1, 16, 32, 64})
    {
        SCOPED_TRACE(align);
        char* p = static_cast<char*>(QUARN_MALLOC_ALIGNED(kMemDefault, 40, align));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % uintptr_t(align < 16 ? 16 : align));
        // Exactly 40 bytes are copied, without the terminating null, so the later check has to be
        // memcmp and not a string comparison.
        memcpy(p, "0123456789012345678901234567890123456789", 40);
        // Growing from 40 to 4000 bytes may move the block, so p takes the result. The alignment
        // is passed again and must hold for the new address too.
        p = static_cast<char*>(realloc_internal(p, 4000, align, kMemDefault, 0, __FILE__, __LINE__));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % uintptr_t(align < 16 ? 16 : align));
        EXPECT_EQ(0, memcmp(p, "0123456789012345678901234567890123456789", 40));
        QUARN_FREE(kMemDefault, p);
    }
    // Resizing a null pointer acts as a plain allocation, and freeing null is accepted and does
    // nothing.
    void* fresh = QUARN_REALLOC_(kMemString, nullptr, 8);
    EXPECT_NE(nullptr, fresh);
    QUARN_FREE(kMemString, fresh);
    QUARN_FREE(kMemString, nullptr);
}

namespace
{
// Counts live objects in an int that the caller owns and that must outlive them. The count goes up
// once per constructor and down once per destructor.
struct Tracked
{
    // Inside the body the name means the parameter, which hides the member; both hold the same
    // pointer.
    explicit Tracked(int* counter) : counter(counter) { ++*counter; }
    ~Tracked() { --*counter; }
    int* counter;
};
}

TEST(MemoryMacros, LabelledNewAndDeleteAndContainers)
{
    int live = 0;
    // The macro takes the type and the label; the constructor arguments follow in their own
    // parentheses.
    Tracked* t = QUARN_NEW(Tracked, kMemBaseObject)(&live);
    EXPECT_EQ(1, live);
    QUARN_DELETE(t, kMemBaseObject);
    EXPECT_EQ(0, live);
    // The delete macro also clears the variable it is given, so it needs a variable and not a
    // temporary.
    EXPECT_EQ(nullptr, t);

    // The last template argument is the alignment in bytes that the vector's storage must have.
    std::vector<int, stl_allocator<int, kMemDynamicArrayId, 32> > values(100, 7);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values.data()) % 32);
    QuarnStr name("a name longer than the small-string buffer");
    name += "!";
    EXPECT_EQ(std::string("a name longer than the small-string buffer!"), name.c_str());
}
