#pragma once
// Edge adjacency of an indexed triangle list: each triangle's neighbour across each edge.

#include <cstdint>
#include <vector>

namespace Quarn
{
const uint32_t kNoLink = 0xFFFFFFFFu;
const uint8_t kNoEdge = 255;

// A link holds the neighbour's triangle index in its low 30 bits and the neighbour's matching
// edge in the top 2. Edge 0 = (V0, V1), edge 1 = (V0, V2), edge 2 = (V1, V2).
inline uint32_t MakeLink(uint32_t triangle, uint32_t edge) { return triangle | (edge << 30); }
inline uint32_t LinkTriangle(uint32_t link) { return link & 0x3FFFFFFFu; }

struct AdjTriangle
{
    uint32_t VRef[3];
    uint32_t ATri[3];

    // The edge holding a and b in either order.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // The edge running from x to y along the winding (x, y = a, b, or b, a when flip is set).
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool flip) const;
    // The third vertex of the edge (a, b); kNoLink when there is no such edge.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
};

class Adjacencies
{
public:
    // 16-bit indices are used when given. False when an edge is shared by three triangles or more.
    bool Init(const uint16_t* wordFaces, const uint32_t* dwordFaces, uint32_t triangleCount);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    bool CreateDatabase();
    bool UpdateLink(uint32_t first, uint32_t second, uint32_t ref0, uint32_t ref1);

    uint32_t GetTriangleCount() const { return uint32_t(m_Faces.size()); }
    const AdjTriangle& GetTriangle(uint32_t i) const { return m_Faces[i]; }

private:
    struct Edge
    {
        uint32_t ref0; // the smaller reference
        uint32_t ref1;
        uint32_t triangle;
    };
    std::vector<AdjTriangle> m_Faces;
    std::vector<Edge> m_Edges; // freed once the links are built
};
} // namespace Quarn
