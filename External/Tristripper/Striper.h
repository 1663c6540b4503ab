#pragma once
// Turns an indexed triangle list into one triangle strip that keeps every triangle's facing:
// strips grow greedily from the least-connected triangles, the longest of three candidates wins
// at each start, and all strips are joined with degenerate triangles.

#include <cstdint>
#include <memory>
#include <vector>

class CustomArray;
namespace Quarn
{
class Adjacencies;
}

struct STRIPERCREATE
{
    uint32_t NbFaces = 0;
    const uint32_t* DFaces = nullptr;
    const uint16_t* WFaces = nullptr; // used instead of DFaces when set
};

struct STRIPERRESULT
{
    uint32_t NbStrips = 0;
    const uint32_t* StripLengths = nullptr;
    const uint32_t* StripRuns = nullptr; // valid until the striper computes again or dies
};

class Striper
{
public:
    Striper();
    ~Striper();

    // False (and no adjacency) without triangles or when an edge is shared three ways or more.
    bool Init(const STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    uint32_t ComputeBestStrip(uint32_t face);
    uint32_t TrackStrip(uint32_t face, uint32_t ref0, uint32_t ref1, uint32_t* refs, uint32_t* faces, std::vector<bool>& tags,
                        bool flag) const;
    void ConnectAllStrips(STRIPERRESULT& result);

    std::unique_ptr<Quarn::Adjacencies> m_Adj;
    std::vector<bool> m_Tags;
    uint32_t m_NbStrips = 0;
    std::unique_ptr<CustomArray> m_StripLengths;
    std::unique_ptr<CustomArray> m_StripRuns;
    uint32_t m_TotalLength = 0;
    std::unique_ptr<CustomArray> m_SingleStrip;
};
