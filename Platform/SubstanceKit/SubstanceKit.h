#pragma once

// A small in-process procedural-texture kit of our own: a linker that joins packages of graphs
// into one block of linked data, and handles that render the linked outputs. Every call returns 0
// on success.
//
// Implements: linker contexts and handles, pushing packages (colliding UIDs renumbered through
// the callback), shuffled outputs, constant inputs, output selection, linking; handles with input
// descriptions, input values and RGBA32 rendering of a pattern computed from the inputs.
// Does not implement: real procedural graphs, compressed outputs (format code 7 is refused).
//
// Package, little-endian: "QSBP", UInt32 graph count; per graph: UInt32 name length, name bytes,
// UInt32 log2 width, UInt32 log2 height, UInt32 output count, per output UInt32 UID, UInt32 input
// count, per input UInt32 UID, UInt32 type, UInt32 name length, name bytes, 4 floats default.
// Linked data, little-endian: "QSBL", UInt32 graph count, per graph UInt32 log2 width and height;
// UInt32 output count, per output UInt32 UID, UInt32 graph, UInt32 format, UInt32 mip count,
// 4 x (UInt32 source UID, UInt32 channel); UInt32 input count, per input UInt32 UID, UInt32 graph,
// UInt32 type, UInt32 constant, 4 floats value, UInt32 name length, name bytes.

#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

enum SubstanceLinkerUIDCollisionType
{
    Substance_Linker_UIDCollision_Output = 0,
    Substance_Linker_UIDCollision_Input = 1
};

// Callback kind accepted by substanceLinkerContextSetCallback.
enum { Substance_Linker_Callback_UIDCollision = 4 };

typedef void (*SubstanceLinkerCallbackUIDCollision)(SubstanceLinkerHandle* handle, SubstanceLinkerUIDCollisionType type,
                                                    unsigned int previousUID, unsigned int newUID);

// One generated output.
struct SubstanceTexture_
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount; // 0: the full chain
};

// The description of one input of a handle; the first word is the input's UID.
struct SubstanceInputDesc
{
    unsigned int inputId;
    unsigned int inputType;
    const char* identifier;
    float defaultValue[4];
};

// The description of one output of a handle (our own addition).
struct SubstanceOutputDesc
{
    unsigned int outputId;
    unsigned int format;
    unsigned int width, height;
    unsigned int mipmapCount; // the levels rendered
};

// Output format codes for substanceLinkerHandleCreateOutput.
enum
{
    Substance_PF_RGBA = 0,
    Substance_PF_PVRTC = 7
};

enum
{
    Substance_Error_None = 0,
    Substance_Error_BadArgument = 1,
    Substance_Error_BadData = 2,
    Substance_Error_UnknownUID = 3,
    Substance_Error_Unsupported = 4,
    Substance_Error_NothingSelected = 5,
    Substance_Error_Index = 6
};

extern "C" {
int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, int engine);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind, SubstanceLinkerCallbackUIDCollision callback);
int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const char* data, size_t size);
// block: 68 bytes, four channel records (UInt32 source UID, UInt32 channel, 2 floats) and a flag word.
int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, unsigned int* newUID, int format, int mipmaps,
                                      int reserved, const void* block);
int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, unsigned int inputUID, const int value[4]);
// mode 2: clear the selection; mode 1: select the created outputs shuffled from the output uid.
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, unsigned int uid);
// The data stays owned by the handle until it is released.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const unsigned char** data, size_t* size);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);

// Our additions: the rendering context the handles are created on.
int substanceContextInit(SubstanceContext** context);
int substanceContextRelease(SubstanceContext* context);

// The data must outlive the handle.
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size, void* reserved);
int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* desc);
int substanceHandleRelease(SubstanceHandle* handle);

// Our additions: input values, output descriptions and rendering.
int substanceHandleGetInputCount(SubstanceHandle* handle, unsigned int* count);
int substanceHandleSetInputFloat(SubstanceHandle* handle, unsigned int index, const float value[4]);
int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned int* count);
int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc* desc);
// Bytes of the whole RGBA32 chain of an output.
size_t substanceOutputByteSize(const SubstanceOutputDesc* desc);
// Fills the caller's buffer (substanceOutputByteSize bytes) with every level of the output.
int substanceHandleRenderOutput(SubstanceHandle* handle, unsigned int index, SubstanceTexture_* texture);

// The pattern: channel value of a graph output at a texel, for a seed derived from the graph's
// inputs (the sum over its inputs of the four components, each truncated after scaling by 16).
uint8_t substancePatternValue(unsigned int sourceUID, unsigned int channel, unsigned int x, unsigned int y,
                              uint32_t seed);

// Open objects, for tests: linker contexts + linker handles + contexts + handles.
int substanceKitOpenObjectCount();
// Links performed since start-up, for tests.
int substanceKitLinkCount();
}
