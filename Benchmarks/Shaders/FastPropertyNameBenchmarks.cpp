// Interning names that are already interned (the lock included) against a plain
// std::map<std::string, int> find of the same names, in the same run. Creation paths (loading
// saved properties, static initialisers) pay this; per-draw code handles integers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
struct Names
{
    std::vector<std::string> lookups; // shuffled
    std::map<std::string, int> reference;
};

// Typical property names, built-ins among them, and numbered ones up to `count`.
const Names& NamesOf(int count)
{
    static std::map<int, Names> all;
    Names& names = all[count];
    if (!names.lookups.empty())
        return names;
    const char* const common[] = {"_MainTex", "_Color", "_BumpMap", "_Cutoff", "_Glossiness", "_SpecColor", "_Emission",
                                  "_MainTex_ST", "_TintColor", "_Shininess", "_Parallax", "_ParallaxMap", "_Illum",
                                  "_LightColor0", "_WorldSpaceCameraPos", "_Time", "_World2Shadow", "white", "glstate_light0_position"};
    std::vector<std::string> list(std::begin(common), std::end(common));
    for (int i = int(list.size()); i < count; ++i)
        list.push_back("_Property" + std::to_string(i));
    list.resize(size_t(count));
    for (const std::string& name : list)
    {
        Lumaform::FastPropertyName property;
        property.Init(name.c_str());
        names.reference[name] = property.index;
    }
    names.lookups = list;
    std::shuffle(names.lookups.begin(), names.lookups.end(), std::mt19937(count));
    return names;
}

void BM_FastPropertyName_InitInterned(benchmark::State& state)
{
    const Names& names = NamesOf(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        Lumaform::FastPropertyName property;
        property.Init(names.lookups[i].c_str());
        benchmark::DoNotOptimize(property.index);
        if (++i == names.lookups.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StdMap_Find(benchmark::State& state)
{
    const Names& names = NamesOf(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        std::map<std::string, int>::const_iterator found = names.reference.find(names.lookups[i]);
        benchmark::DoNotOptimize(found->second);
        if (++i == names.lookups.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
}

BENCHMARK(BM_FastPropertyName_InitInterned)->Arg(32)->Arg(256)->Arg(2048);
BENCHMARK(BM_StdMap_Find)->Arg(32)->Arg(256)->Arg(2048);
