#pragma once
// Metal vertex descriptors for the engine's channel layouts, built once per distinct layout.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Shaders/VBO.h"

class ChannelAssigns;
class MTLVertexDescriptor;

struct MetalVertexDecl
{
    MTLVertexDescriptor* descriptor = nullptr; // strong reference
    bool needsDummy = false;                  // reads buffer 5: the caller binds the dummy stream
};

// Texture units whose texgen replaces the texture coordinate by the position or the normal.
struct TexGenMasksMetal
{
    uint32_t position = 0;
    uint32_t normal = 0;
};

class VertexDeclarationsMetal
{
public:
    static constexpr int kChannels = 6;
    static constexpr uint32_t kDummyBuffer = 5;
    static constexpr uint32_t kImmediateStride = 76;

    VertexDeclarationsMetal();
    ~VertexDeclarationsMetal();
    VertexDeclarationsMetal(const VertexDeclarationsMetal&) = delete;
    VertexDeclarationsMetal& operator=(const VertexDeclarationsMetal&) = delete;

    // packedStrides: the stride of stream s in bits 8s..8s+7.
    const MetalVertexDecl& GetVertexDecl(const ChannelAssigns& channels, const ChannelInfo* infos,
                                         uint32_t packedStrides, const TexGenMasksMetal& texGen);
    // Dynamic vertex data: the engine's default layout of the mask's channels in stream 0.
    const MetalVertexDecl& GetVertexDecl(const ChannelAssigns& channels, uint32_t channelMask,
                                         const TexGenMasksMetal& texGen);
    const MetalVertexDecl& GetImmediateVertexDecl(int texCoordCount, uint32_t channelMask,
                                                  const TexGenMasksMetal& texGen);
    void Clear();
    size_t Count() const { return m_Decls.size() + m_ImmediateDecls.size(); }

private:
    std::map<std::string, MetalVertexDecl> m_Decls;
    std::map<std::string, MetalVertexDecl> m_ImmediateDecls;
    ChannelInfo m_DummyChannel;
};

// The Metal vertex format of a channel format and dimension; 0 when Metal has none.
uint32_t MetalVertexFormat(int channelFormat, int dimension);
