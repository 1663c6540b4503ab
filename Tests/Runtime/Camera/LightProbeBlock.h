#pragma once

// n x n x n unit cubes with their corner probes at integer points, x fastest: each cube is split into
// the six tetrahedra around its main diagonal, the same split in every cube, so shared faces match.

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Camera/LightProbes.h"

inline std::vector<int32_t> CubeBlockTetrahedra(int n)
{
    const int side = n + 1;
    const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    std::vector<int32_t> indices;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (const auto& order : axes)
                {
                    int c[3] = {x, y, z};
                    indices.push_back(c[0] + side * (c[1] + side * c[2]));
                    for (int k = 0; k < 2; ++k)
                    {
                        ++c[order[k]];
                        indices.push_back(c[0] + side * (c[1] + side * c[2]));
                    }
                    indices.push_back((x + 1) + side * ((y + 1) + side * (z + 1)));
                }
    return indices;
}

// A probe set over the box from `low` to `high`: its eight corners, x fastest, each with the L0
// coefficient `level(corner)` in red, green and blue and no other band; the box's six cells.
inline bool FillProbeBox(LightProbeData& data, const Vector3f& low, const Vector3f& high,
                         const std::function<float(const Vector3f&)>& level)
{
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const Vector3f corner(x ? high.x : low.x, y ? high.y : low.y, z ? high.z : low.z);
                data.positions.push_back(corner);
                LightProbeCoefficients coefficients = {};
                coefficients.sh[0] = coefficients.sh[1] = coefficients.sh[2] = level(corner);
                data.coefficients.push_back(coefficients);
            }
    const std::vector<int32_t> indices = CubeBlockTetrahedra(1);
    return BuildLightProbeCells(data, indices.data(), int(indices.size() / 4));
}
