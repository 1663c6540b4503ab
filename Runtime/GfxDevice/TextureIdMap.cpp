#include "Runtime/GfxDevice/TextureIdMap.h"

#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The table's empty and deleted markers; a texture with either id cannot be entered.
const uint32_t kEmptyKey = uint32_t(-1);
const uint32_t kDeletedKey = uint32_t(-2);

struct TextureIDHash
{
    size_t operator()(uint32_t id) const { return std::hash<uint32_t>()(id); }
};

// The table lives for the process, but a player that stops and starts again in one process takes
// its allocators down and makes new ones: buckets from label STL would then belong to a dead heap,
// and the next growth would hand them to the C heap's free. The fallback heap (label StaticString)
// stands through every restart, as it does for the interned property names.
typedef google::dense_hash_map<uint32_t, intptr_t, TextureIDHash, std::equal_to<uint32_t>,
                               stl_allocator<std::pair<const uint32_t, intptr_t>, kMemStaticStringId> > TextureMap;

TextureMap& Textures()
{
    static TextureMap* textures = new TextureMap();
    return *textures;
}

bool s_Inited = false;

bool IsReserved(TextureID texture)
{
    return texture.m_ID == kEmptyKey || texture.m_ID == kDeletedKey;
}
}

void TextureIdMap::Initialize()
{
    if (s_Inited)
        return;
    Textures().set_empty_key(kEmptyKey);
    Textures().set_deleted_key(kDeletedKey);
    s_Inited = true;
}

intptr_t TextureIdMap::QueryNativeTexture(TextureID texture)
{
    if (!s_Inited || IsReserved(texture))
        return 0;
    TextureMap::const_iterator found = Textures().find(texture.m_ID);
    return found != Textures().end() ? found->second : 0;
}

void TextureIdMap::UpdateTexture(TextureID texture, intptr_t nativeTexture)
{
    AssertMsg(s_Inited, "TextureIdMap used before Initialize");
    AssertMsg(!IsReserved(texture), "Texture id 0x%x is reserved by the texture id map", texture.m_ID);
    if (!s_Inited || IsReserved(texture))
        return;
    Textures()[texture.m_ID] = nativeTexture;
}

void TextureIdMap::RemoveTexture(TextureID texture)
{
    if (!s_Inited || IsReserved(texture))
        return;
    Textures().erase(texture.m_ID);
}
