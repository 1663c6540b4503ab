#pragma once
// A pass's fixed-function texture stages as the Metal device keeps them: the bindings and, per unit,
// the dimension its texture property names in the sheet the combiners were made with.

#include <cstdint>

namespace Lumaform { class PropertySheet; struct TextureBinding; }

struct TextureCombinersMetal
{
    // Four bits per unit; this value: the sheet named no dimension, the prepared one stays.
    static constexpr uint32_t kUnknownDimension = 15;
    static constexpr int kMaxUnits = 8;

    int count = 0;
    const Lumaform::TextureBinding* bindings = nullptr;
    uint32_t dimensions = 0xFFFFFFFFu;

    // Null for a negative count.
    static TextureCombinersMetal* Create(int count, const Lumaform::TextureBinding* bindings,
                                         const Lumaform::PropertySheet* props);
    uint32_t Dimension(int unit) const { return (dimensions >> (4 * unit)) & 0xF; }
};
