/*
 * Interns tag names through a map that ignores case and a vector indexed by the same ids, so the
 * two must grow together.
 */
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"

#include <map>
#include <vector>

#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
struct TagNameLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) < 0; }
};
std::map<std::string, int, TagNameLess> s_ShaderTagIDs;
// Names by id, so the reverse look-up does not walk the map.
static std::vector<const std::string*> s_ShaderTagNames;
}

int GetShaderTagID(const std::string& name)
{
    auto it = Lumaform::s_ShaderTagIDs.find(name);
    if (it != Lumaform::s_ShaderTagIDs.end())
        return it->second;
    // Taken before the insert, so it equals the name's index in the vector.
    const int id = static_cast<int>(Lumaform::s_ShaderTagIDs.size());
    it = Lumaform::s_ShaderTagIDs.emplace(name, id).first;
    // A std::map does not move its keys as it grows, so this pointer holds as long as no entry is
    // erased.
    Lumaform::s_ShaderTagNames.push_back(&it->first);
    return id;
}

std::string GetShaderTagName(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= Lumaform::s_ShaderTagNames.size())
        return "<unknown tag>";
    return *Lumaform::s_ShaderTagNames[static_cast<size_t>(id)];
}
