#pragma once
// The blocks the device command stream carries, shared by its writer and its reader. Each is one
// value, written and read at its own alignment.

#include <atomic>
#include <cstdint>
#include <string>

class ImageReference;

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/VBO.h"

struct SpriteVertex;

struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxCmdNormalizationBackface
{
    int32_t mode;
    uint32_t backface; // readers use its low byte
};

struct GfxCmdFFLighting
{
    uint8_t on;
    uint8_t separateSpecular;
    uint8_t padding[2];
    int32_t colorMaterial;
};

struct GfxCmdMaterial
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
};

struct GfxCmdRect
{
    int32_t x, y, width, height;
};

struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    TextureID texture;
    int32_t dimension;
    float bias;
};

struct GfxCmdTextureParams
{
    TextureID texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint8_t hasMipMap;
    uint8_t padding[3];
    int32_t colorSpace;
};

struct GfxCmdBatchingStats
{
    int32_t tris, verts, calls;
};

struct GfxCmdTextureTransform
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    uint32_t identity;
    float matrix[16];
};

struct GfxCmdTextureName
{
    TextureID texture;
    int32_t length; // the name's length + 1: the bytes follow with their terminating zero
};

struct GfxCmdUploadTexture2D
{
    TextureID texture;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels;
    int32_t usageMode;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureSubData2D
{
    TextureID texture;
    int32_t dataSize;
    int32_t mipLevel, x, y, width, height, format;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureCube
{
    TextureID texture;
    int32_t dataSize;
    int32_t faceDataSize, size, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxCmdCreateSparseTexture
{
    TextureID texture;
    int32_t width, height, format, mipCount, colorSpace;
    SparseTextureInfo* result;
};

struct GfxCmdUploadSparseTextureTile
{
    TextureID texture;
    int32_t tileX, tileY, mip;
    int32_t dataSize;
    int32_t dataPitch;
};

struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t left, bottom, width, height, destX, destY;
    bool* result;
};

struct GfxCmdPresentFrame
{
    uint8_t signalEvent;
    uint8_t hasChannels; // the ChannelAssigns block follows
    uint8_t padding[2];
    int32_t presentCount;
};

struct GfxCmdCaptureScreenshot
{
    int32_t left, bottom, width, height;
    uint8_t* rgba32;
    bool* result;
};

struct GfxCmdDrawNullGeometry
{
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
};

// The client's state objects: the description the renderers read, then the real device's state,
// which the worker fills in when it replays the creating command.
struct ClientDeviceBlendState : DeviceBlendState
{
    DeviceBlendState* realState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    DeviceDepthState* realState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    DeviceStencilState* realState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    DeviceRasterState* realState = nullptr;
};

// The client's render surface: what the engine reads of a surface, the real surface once made (none
// for the two back-buffer records, which stand for the real device's back buffers) and what
// happened to its contents while statistics collect.
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    enum State
    {
        kNothingToKeep = 0,
        kCleared = 1,
        kDrawnInto = 2,
        kUnboundWithContents = 3,
    };
    int32_t depthFormat = 0;
    RenderSurfaceHandle realSurface;
    int32_t state = kNothingToKeep;
};

struct GfxCmdCreateRenderSurface
{
    ClientDeviceRenderSurface* record;
    TextureID texture;
    int32_t width, height, samples;
    int32_t depth; // colour surfaces only
    int32_t dimension;
    int32_t format; // the depth-buffer format for depth surfaces
    uint32_t createFlags;
};

struct GfxCmdSetRenderTargets
{
    ClientDeviceRenderSurface* colors[4];
    ClientDeviceRenderSurface* depth;
    int32_t count;
    int32_t mipLevel;
    int32_t face;
};

struct GfxCmdSetSurfaceFlags
{
    ClientDeviceRenderSurface* surface;
    uint32_t flags;
    uint32_t keepFlags;
};

struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x, y, width, height;
};

struct GfxCmdUploadTexture3D
{
    TextureID texture;
    int32_t dataSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};

class GpuProgram;
class GpuProgramParameters;
class CreateGpuProgramOutput;
namespace Lumaform { class SubProgram; }

enum { kGfxShaderTypeCount = 6 };

// The value buffers of the types whose size is at least 1 follow, in type order.
struct GfxCmdSetShaders
{
    GpuProgram* programs[kGfxShaderTypeCount];
    const GpuProgramParameters* params[kGfxShaderTypeCount];
    int32_t sizes[kGfxShaderTypeCount];
};

struct GfxCmdCreateGpuProgram
{
    const std::string* source;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};

struct GfxCmdCreateShaderParameters
{
    Lumaform::SubProgram* subProgram;
    int32_t fogMode;
};

// Batching: descriptions travel by value; the vertex and index data they point to stay the caller's.
struct GfxCmdBeginStaticBatching
{
    ChannelAssigns channels;
    int32_t topology;
};

struct GfxCmdStaticBatchMesh
{
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte, indexCount;
};

struct GfxCmdEndStaticBatching
{
    std::atomic<VBO*>* holder;
    Matrix4x4f matrix;
    int32_t type;
    int32_t unused;
};

struct GfxCmdBeginDynamicBatching
{
    ChannelAssigns channels;
    uint32_t channelMask;
    uint32_t maxVertices, maxIndices;
    int32_t topology;
};

struct GfxCmdDynamicBatchMesh
{
    Matrix4x4f matrix;
    VertexBufferData vertices;
    uint32_t firstVertex, vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte, indexCount;
};

struct GfxCmdDynamicBatchSprite
{
    Matrix4x4f matrix;
    uint32_t hasMatrix;
    const SpriteVertex* vertices;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    ColorRGBA32 color;
};

// Compute objects: cells the worker fills with the real handles.
struct ClientComputeProgram
{
    ComputeProgramHandle realProgram;
};

struct ClientComputeConstantBuffer
{
    ComputeBufferID realBuffer = 0;
    uint32_t size = 0;
};

// The most constant buffers, and resources of one group, that a compute call takes. The constant-buffer
// update and the resource update write their entries value by value, behind their counts.
enum { kGfxMaxComputeConstantBuffers = 16, kGfxMaxComputeResources = 16 };

struct GfxCmdDispatchComputeProgram
{
    ClientComputeProgram* program;
    uint32_t x, y, z;
};

namespace Lumaform { struct TextureBinding; }

// The client's texture combiners: the real ones once made, and the bindings they were made from.
struct ClientTextureCombiners
{
    TextureCombinersHandle realCombiners;
    Lumaform::TextureBinding* bindings = nullptr;
    int32_t count = 0;
};

struct GfxCmdCreateTextureCombiners
{
    ClientTextureCombiners* record;
    int32_t count;
    uint8_t hasVertexColorOrLighting;
    uint8_t usesAddSpecular;
    uint8_t padding[2];
};
