#pragma once

// n x n x n unit cubes with their corner probes at integer points, x fastest: each cube is split into
// the six tetrahedra around its main diagonal, the same split in every cube, so shared faces match.

#include <cstdint>
#include <vector>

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
