/*
 * Interns render-state descriptions: the Create overloads hand their own map and optional builder
 * to one shared template, which returns the stored object for equal bytes or builds and stores a
 * new one. Equal descriptions therefore yield the same pointer within one cache, and the first
 * call for a description decides the object's kind.
 */
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <cstring>
#include <map>

namespace
{
template <class T>
struct BytewiseLess
{
    // Orders by bytes, not by number: slopes of 0.0f and -0.0f compare equal as floats but get two
    // objects.
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

template <class Desc, class Obj>
using StateMap = std::map<Desc, std::unique_ptr<Obj>, BytewiseLess<Desc>>;

template <class Desc, class Obj>
Obj* Intern(StateMap<Desc, Obj>& map, const Desc& state, Obj* (*build)(const Desc&))
{
    auto found = map.find(state);
    if (found != map.end())
        return found->second.get();
    // A builder must return a non-null object allocated with new, because the map's unique_ptr
    // later deletes it.
    Obj* made = build ? build(state) : new Obj();
    made->sourceState = state;
    map.emplace(state, std::unique_ptr<Obj>(made));
    return made;
}
} // namespace

struct DeviceStateCache::Maps
{
    StateMap<GfxBlendState, DeviceBlendState> blend;
    StateMap<GfxDepthState, DeviceDepthState> depth;
    StateMap<GfxStencilState, DeviceStencilState> stencil;
    StateMap<GfxRasterState, DeviceRasterState> raster;
};

DeviceStateCache::DeviceStateCache() : m_Maps(new Maps()) {}
// Defaulted here because unique_ptr needs the complete Maps type to delete it.
DeviceStateCache::~DeviceStateCache() = default;

DeviceBlendState* DeviceStateCache::Create(const GfxBlendState& state, BlendBuilder* build)
{
    return Intern(m_Maps->blend, state, build);
}
DeviceDepthState* DeviceStateCache::Create(const GfxDepthState& state, DepthBuilder* build)
{
    return Intern(m_Maps->depth, state, build);
}
DeviceStencilState* DeviceStateCache::Create(const GfxStencilState& state, StencilBuilder* build)
{
    return Intern(m_Maps->stencil, state, build);
}
DeviceRasterState* DeviceStateCache::Create(const GfxRasterState& state, RasterBuilder* build)
{
    return Intern(m_Maps->raster, state, build);
}

size_t DeviceStateCache::BlendCount() const { return m_Maps->blend.size(); }
size_t DeviceStateCache::DepthCount() const { return m_Maps->depth.size(); }
size_t DeviceStateCache::StencilCount() const { return m_Maps->stencil.size(); }
size_t DeviceStateCache::RasterCount() const { return m_Maps->raster.size(); }
