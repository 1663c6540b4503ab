/*
 * Keeps a navigation mesh as tiles in a fixed array of slots and finds tiles, polygons and links
 * by reference or position. A slot's next field threads it either into the free list or into a
 * hash chain by cell. init comes once, before addTile; initTiles does both from a stored set.
 * addTile points a slot into its data block and links it with the tiles around it. removeTile
 * undoes that and advances the salt, so old references stop resolving. Box queries go from cells
 * to tiles to batches of polygons, and linking off-mesh connections uses the same path.
 */
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

// Sections: references | creation and init | tile lookups | links | adding and removing tiles |
// tile sets | polygon queries | static off-mesh connections.

namespace
{
// Size of the stack arrays that receive the tiles of one cell. getTilesAt fills no more than that,
// so linking and queries see at most 32 layers in a cell.
const int kMaxTilesPerCell = 32;

bool ValidTileSize(float size)
{
    // NaN fails the first comparison and infinity the second.
    return size > 0.0f && std::isfinite(size);
}

// Polygons handed to a query callback at a time; a callback can therefore be called several times
// for one tile.
const int kMaxBatch = 32;

// Shifting a 32-bit value by 32 or more is undefined in C++, and the sum of polygon and tile bits
// can get that far, so these helpers return 0 instead. LowMask guards its shift in the same way.
inline uint32_t ShiftRight(uint32_t v, unsigned int s) { return s >= 32 ? 0 : v >> s; }
inline uint32_t ShiftLeft(uint32_t v, unsigned int s) { return s >= 32 ? 0 : v << s; }
inline uint32_t LowMask(unsigned int bits) { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1; }

inline int ComputeTileHash(int x, int y, int mask)
{
    const unsigned int h1 = 0x8da6b343;
    const unsigned int h2 = 0xd8163841;
    // Unsigned arithmetic makes negative cell coordinates wrap in a defined way. The mask works as
    // a remainder only because the table size is a power of two.
    const unsigned int n = h1 * static_cast<unsigned int>(x) + h2 * static_cast<unsigned int>(y);
    return static_cast<int>(n & static_cast<unsigned int>(mask));
}

// A tile's arrays follow its header in a fixed order.
void PointIntoBlob(dtMeshTile& tile, unsigned char* data)
{
    // The counts in the header are taken as they are, so the block must have passed
    // dtValidateTileData first, as it does in addTile. The tile does not copy anything: its arrays
    // live exactly as long as the block.
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    unsigned char* d = data + sizeof(dtMeshHeader);
    tile.verts = reinterpret_cast<float*>(d);
    d += sizeof(float) * 3 * static_cast<size_t>(header->vertCount);
    tile.polys = reinterpret_cast<dtPoly*>(d);
    d += sizeof(dtPoly) * static_cast<size_t>(header->polyCount);
    tile.links = reinterpret_cast<dtLink*>(d);
    d += sizeof(dtLink) * static_cast<size_t>(header->maxLinkCount);
    tile.detailMeshes = reinterpret_cast<dtDetailMesh*>(d);
    d += sizeof(dtDetailMesh) * static_cast<size_t>(header->detailMeshCount);
    tile.detailVerts = reinterpret_cast<float*>(d);
    d += sizeof(float) * 3 * static_cast<size_t>(header->detailVertCount);
    tile.detailTris = reinterpret_cast<unsigned short*>(d);
    d += sizeof(unsigned short) * 4 * static_cast<size_t>(header->detailTriCount);
    // A null tree tells queryPolygonsInTile to test the polygons one by one instead.
    tile.bvTree = header->bvNodeCount ? reinterpret_cast<dtBVTreeNode*>(d) : nullptr;
    d += sizeof(dtBVTreeNode) * static_cast<size_t>(header->bvNodeCount);
    tile.offMeshCons = reinterpret_cast<dtOffMeshConnection*>(d);
    tile.header = header;
}

// Touching boxes count as overlapping here and in OverlapBounds.
inline bool OverlapQuantBounds(const int* amin, const int* amax, const unsigned short* bmin, const unsigned short* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] && amin[2] <= bmax[2]
        && amax[2] >= bmin[2];
}

inline bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] && amin[2] <= bmax[2]
        && amax[2] >= bmin[2];
}

// Border edges of neighbouring tiles meet on a plane: x for sides 0 and 4, z for sides 2 and 6.
inline float GetSlabCoord(const float* va, int side)
{
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    // Corner sides have no common plane and get 0. Their edges are turned down later, in
    // OverlapSlabs.
    return 0;
}

// The edge as (u, y) ends along the border: u is z for sides 0 and 4, x for sides 2 and 6.
void CalcSlabEndPoints(const float* va, const float* vb, float* lo, float* hi, int side)
{
    int axis = -1;
    if (side == 0 || side == 4)
        axis = 2;
    else if (side == 2 || side == 6)
        axis = 0;
    if (axis < 0)
    {
        // For a corner side both ends collapse to 0, a slab of no width that OverlapSlabs rejects
        // once its ends are pulled in.
        lo[0] = lo[1] = hi[0] = hi[1] = 0;
        return;
    }
    // Ends are ordered along the border, so it does not matter that neighbouring polygons run
    // along a shared edge in opposite directions.
    const float* first = va[axis] < vb[axis] ? va : vb;
    const float* second = va[axis] < vb[axis] ? vb : va;
    lo[0] = first[axis];
    lo[1] = first[1];
    hi[0] = second[axis];
    hi[1] = second[1];
}

// Tells whether two border edges share a stretch and come close enough in height along it. px
// shortens the shared stretch at both ends and py is the height tolerance.
bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    // Edges that meet only at a corner drop out here, and so does one narrower than 2 * px, before
    // its width serves as a divisor below. With px 0.01 that is an edge shorter than 0.02.
    const float minx = dtMax(amin[0] + px, bmin[0] + px);
    const float maxx = dtMin(amax[0] - px, bmax[0] - px);
    if (minx > maxx)
        return false;

    // Each slab's height as the line through its ends.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak;
    const float amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk;
    const float bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy;
    const float dmax = bmaxy - amaxy;

    // The height difference changes sign between the two ends, so the edges cross somewhere in
    // between.
    if (dmin * dmax < 0)
        return true;
    // Otherwise being close at one end is enough. With py 0.4 the limit is a height difference of
    // 0.8, compared as squares against 0.64.
    const float thr = dtSqr(py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Portal limit along an edge as a byte: NaN (a degenerate edge) counts as 0.
inline unsigned char PortalByte(float t)
{
    return static_cast<unsigned char>(dtClampNaNLow(t, 0.0f, 1.0f) * 255.0f);
}

// Query callback that keeps the polygon whose surface is nearest to the centre. It holds the mesh
// by reference and the centre by pointer, so both must outlive the query. On equal distances the
// first polygon seen stays, and a reference of 0 at the end means that none was found.
class NearestPolyInTile : public dtQueryCallback
{
public:
    NearestPolyInTile(const dtNavMesh& mesh, const float* center) : m_mesh(mesh), m_center(center) {}

    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const*, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // If closestPointOnPolyInTile finds no triangle it may leave this value alone. The
            // distance then overflows to infinity and the polygon cannot win.
            float closest[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
            m_mesh.closestPointOnPolyInTile(tile, m_mesh.decodePolyIdPoly(refs[i]), m_center, closest);
            const float d = dtVdistSqr(m_center, closest);
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }

    const dtNavMesh& m_mesh;
    const float* m_center;
    float m_nearestDistanceSqr = FLT_MAX;
    dtPolyRef m_nearestRef = 0;
    float m_nearestPoint[3] = {0, 0, 0};
};
} // namespace

// ---------------------------------------------------------------------------------------------
// References

dtPolyRef dtNavMesh::encodePolyId(unsigned int salt, unsigned int it, unsigned int ip) const
{
    // The salt sits on top, then the slot, then the polygon. With 12 polygon bits and 8 tile bits,
    // salt 1, slot 3 and polygon 5 give 1048576 + 12288 + 5 = 1060869. No field is masked, so each
    // must already fit its bits.
    return ShiftLeft(salt, m_polyBits + m_tileBits) | ShiftLeft(it, m_polyBits) | ip;
}

void dtNavMesh::decodePolyId(dtPolyRef ref, unsigned int& salt, unsigned int& it, unsigned int& ip) const
{
    salt = decodePolyIdSalt(ref);
    it = decodePolyIdTile(ref);
    ip = decodePolyIdPoly(ref);
}

unsigned int dtNavMesh::decodePolyIdSalt(dtPolyRef ref) const
{
    return ShiftRight(ref, m_polyBits + m_tileBits) & LowMask(m_saltBits);
}

unsigned int dtNavMesh::decodePolyIdTile(dtPolyRef ref) const
{
    return ShiftRight(ref, m_polyBits) & LowMask(m_tileBits);
}

unsigned int dtNavMesh::decodePolyIdPoly(dtPolyRef ref) const
{
    return ref & LowMask(m_polyBits);
}

// A tile's reference is that of its polygon 0. Salts in use are never 0, so a tile's reference
// cannot be the null reference.
dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (!tile)
        return 0;
    return encodePolyId(tile->salt, static_cast<unsigned int>(tileIndexOf(tile)), 0);
}

dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    // The polygon bits are zero, so callers get the reference of polygon i by or-ing i in.
    return getTileRef(tile);
}

const dtMeshTile* dtNavMesh::getTileByRef(dtTileRef ref) const
{
    // The null reference is refused before it can be read as slot 0.
    if (!ref)
        return nullptr;
    const unsigned int it = decodePolyIdTile(ref);
    if (it >= static_cast<unsigned int>(m_maxTiles))
        return nullptr;
    const dtMeshTile* tile = &m_tiles[it];
    // A free slot has no arrays to follow, whatever salt the reference carries.
    if (tile->salt != decodePolyIdSalt(ref) || !tile->header)
        return nullptr;
    return tile;
}

dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    // A null reference fails without the invalid parameter bit, unlike a stale or malformed one.
    if (!ref)
        return DT_FAILURE;
    unsigned int salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    if (it >= static_cast<unsigned int>(m_maxTiles))
        return DT_FAILURE | DT_INVALID_PARAM;
    // The salt changes when a tile is removed, so a reference to the former tile fails here even
    // after the slot has been filled again. The header test comes before polyCount is read from
    // it.
    if (m_tiles[it].salt != salt || !m_tiles[it].header)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (ip >= static_cast<unsigned int>(m_tiles[it].header->polyCount))
        return DT_FAILURE | DT_INVALID_PARAM;
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, dtMeshTile** tile, dtPoly** poly)
{
    const dtMeshTile* t = nullptr;
    const dtPoly* p = nullptr;
    // Runs the const lookup on locals, so the caller's pointers are written only on success.
    const dtStatus status = static_cast<const dtNavMesh*>(this)->getTileAndPolyByRef(ref, &t, &p);
    if (dtStatusSucceed(status))
    {
        *tile = const_cast<dtMeshTile*>(t);
        *poly = const_cast<dtPoly*>(p);
    }
    return status;
}

// Skips every check of getTileAndPolyByRef. The reference must be known to be current, otherwise
// the slot may be free and its polys null.
void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    const unsigned int it = decodePolyIdTile(ref);
    const unsigned int ip = decodePolyIdPoly(ref);
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
}

bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// ---------------------------------------------------------------------------------------------
// Creation and init

dtNavMesh* dtAllocNavMesh()
{
    // The object lives in dtAlloc memory, so it must be released with dtFreeNavMesh and not with
    // delete.
    void* mem = dtAlloc(sizeof(dtNavMesh));
    if (!mem)
        return nullptr;
    return new (mem) dtNavMesh;
}

void dtFreeNavMesh(dtNavMesh* navmesh)
{
    if (!navmesh)
        return;
    navmesh->~dtNavMesh();
    dtFree(navmesh);
}

// Leaves a mesh without slots: all pointers are null and m_maxTiles is 0, so the destructor works
// even if init never ran. The tile bounds start inverted, which makes queryPolygons return early
// on an empty mesh. The change counter starts at 1 because 0 is kept out of use.
dtNavMesh::dtNavMesh()
    : m_dynamicLinks(nullptr), m_tileWidth(0), m_tileHeight(0), m_maxTiles(0), m_tileLutSize(0), m_tileLutMask(0),
      m_tileCount(0), m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0), m_tileBits(0),
      m_polyBits(0), m_changeCounter(1), m_minTileX(INT_MAX), m_minTileY(INT_MAX), m_maxTileX(INT_MIN), m_maxTileY(INT_MIN)
{
    std::memset(&m_params, 0, sizeof(m_params));
    m_orig[0] = m_orig[1] = m_orig[2] = 0;
}

dtNavMesh::~dtNavMesh()
{
    for (int i = 0; i < m_maxTiles && m_dynamicLinks; ++i)
    {
        TileDynamicLinks& store = m_dynamicLinks[i];
        dtFree(store.polyFirstLink);
        store.links.Destroy();
        store.linkData.Destroy();
    }
    dtFree(m_dynamicLinks);
    for (int i = 0; i < m_maxTiles && m_tiles; ++i)
    {
        // Only blocks added with DT_TILE_FREE_DATA belong to the mesh. The others stay with
        // whoever passed them to addTile.
        if (m_tiles[i].flags & DT_TILE_FREE_DATA)
        {
            dtFree(m_tiles[i].data);
            m_tiles[i].data = nullptr;
            m_tiles[i].dataSize = 0;
        }
    }
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

// Stores the grid, creates the slots and lookup table, and splits the 32 bits of a reference. The
// maxTiles argument is the number of slots really made, while params->maxTiles and
// params->maxPolys only size the bit fields. The bit layout is checked after the arrays exist;
// when it is refused they remain until the destructor, and another init is turned down.
dtStatus dtNavMesh::init(const dtNavMeshParams* params, int maxTiles)
{
    // The slots must fit the tile bits of a reference, and a second init would leak the first.
    if (maxTiles <= 0 || params->maxTiles < 0 || params->maxPolys < 0 || m_tiles)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Positions are divided by the tile size to find their cell: 0, a negative size or one that is
    // not a number would put every position in the first or last cell of the grid.
    if (!ValidTileSize(params->tileWidth) || !ValidTileSize(params->tileHeight))
        return DT_FAILURE | DT_INVALID_PARAM;

    std::memcpy(&m_params, params, sizeof(dtNavMeshParams));
    dtVcopy(m_orig, params->orig);
    m_tileWidth = params->tileWidth;
    m_tileHeight = params->tileHeight;
    m_maxTiles = maxTiles;
    // About one bucket for four slots: 100 slots give 25, rounded up to 32, so the mask is 31.
    // Below 4 slots the division gives 0, which dtNextPow2 leaves at 0, hence the fallback to a
    // single bucket.
    m_tileLutSize = static_cast<int>(dtNextPow2(static_cast<unsigned int>(maxTiles / 4)));
    if (!m_tileLutSize)
        m_tileLutSize = 1;
    m_tileLutMask = m_tileLutSize - 1;

    m_dynamicLinks = static_cast<TileDynamicLinks*>(dtAlloc(sizeof(TileDynamicLinks) * static_cast<size_t>(m_maxTiles)));
    m_tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * static_cast<size_t>(m_maxTiles)));
    m_posLookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * static_cast<size_t>(m_tileLutSize)));
    if (!m_dynamicLinks || !m_tiles || !m_posLookup)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memset(m_tiles, 0, sizeof(dtMeshTile) * static_cast<size_t>(m_maxTiles));
    std::memset(m_posLookup, 0, sizeof(dtMeshTile*) * static_cast<size_t>(m_tileLutSize));
    // The stores come from raw memory and no constructor runs on them, so every field is set by
    // hand before the destructor or a lookup may read it.
    for (int i = 0; i < m_maxTiles; ++i)
    {
        TileDynamicLinks& store = m_dynamicLinks[i];
        store.polyCount = 0;
        store.polyFirstLink = nullptr;
        store.links = {-1, 0, nullptr};
        store.linkData = {-1, 0, nullptr};
        store.firstUsedData = -1;
    }
    m_nextFree = nullptr;
    // Pushing from the last slot down leaves slot 0 at the head, so tiles added without a wanted
    // reference fill the slots in increasing order. Salts start at 1 to keep references different
    // from 0.
    for (int i = m_maxTiles - 1; i >= 0; --i)
    {
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }

    // Bits needed for each index: maxTiles 100 rounds to 128 and takes 7 bits, maxPolys 1000
    // rounds to 1024 and takes 10, which leaves 15 for the salt. A maximum of 0 or 1 takes no
    // bits.
    m_tileBits = dtIlog2(dtNextPow2(static_cast<unsigned int>(params->maxTiles)));
    m_polyBits = dtIlog2(dtNextPow2(static_cast<unsigned int>(params->maxPolys)));
    const int saltBits = 32 - static_cast<int>(m_tileBits) - static_cast<int>(m_polyBits);
    m_saltBits = static_cast<unsigned int>(dtMin(31, dtMax(0, saltBits)));
    // Tile and polygon bits together may take at most 22. With few salt bits the salt of a reused
    // slot would soon come round to a former value and an old reference would match again.
    if (saltBits < 10)
        return DT_FAILURE | DT_INVALID_PARAM;
    // The slot count is separate from params->maxTiles, so the highest slot index has to be
    // checked against the bits: 7 bits allow at most 128 slots.
    if (static_cast<unsigned int>(m_maxTiles - 1) > LowMask(m_tileBits))
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Tile lookups

void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    // The limit keeps the quotient within the range of int, since converting a larger float is
    // undefined. Rounding is downwards, not towards zero: with cells of 10 from origin 0, x 25
    // falls in cell 2 and x -3 in cell -1.
    const float limit = 16777216.0f;
    const float qx = dtClampNaNLow((pos[0] - m_orig[0]) / m_tileWidth, -limit, limit);
    const float qz = dtClampNaNLow((pos[2] - m_orig[2]) / m_tileHeight, -limit, limit);
    *tx = static_cast<int>(std::floor(qx));
    *ty = static_cast<int>(std::floor(qz));
}

// Collects all layers of one cell. Chains also hold tiles of other cells with the same hash, so
// the coordinates are compared too. Tiles beyond maxTiles are dropped without notice.
int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    int n = 0;
    if (!m_posLookup)
        return 0;
    dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)];
    while (tile)
    {
        if (tile->header && tile->header->x == x && tile->header->y == y)
        {
            if (n < maxTiles)
                tiles[n++] = tile;
        }
        tile = tile->next;
    }
    return n;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    return getTilesAt(x, y, const_cast<dtMeshTile**>(tiles), maxTiles);
}

// A cell can hold several tiles, told apart by layer; addTile keeps each combination unique.
dtMeshTile* dtNavMesh::getTileAtMutable(int x, int y, int layer) const
{
    if (!m_posLookup)
        return nullptr;
    dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)];
    while (tile)
    {
        if (tile->header && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
        tile = tile->next;
    }
    return nullptr;
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    return getTileAtMutable(x, y, layer);
}

// Sides go round the cell from +x in eighths of a turn, with odd numbers for corners. Any other
// side leaves the coordinates as they are and so returns the cell's own tiles.
int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    int nx = x, ny = y;
    switch (side)
    {
    case 0: nx++; break;
    case 1: nx++; ny++; break;
    case 2: ny++; break;
    case 3: nx--; ny++; break;
    case 4: nx--; break;
    case 5: nx--; ny--; break;
    case 6: ny--; break;
    case 7: nx++; ny--; break;
    default: break;
    }
    return getTilesAt(nx, ny, tiles, maxTiles);
}

// ---------------------------------------------------------------------------------------------
// Links

unsigned int dtNavMesh::allocLink(dtMeshTile* tile)
{
    // The number of links is fixed by the tile's data block. When none is left, callers go on
    // without that link and do not fail.
    if (tile->linksFreeList == DT_NULL_LINK)
        return DT_NULL_LINK;
    const unsigned int link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

namespace
{
// Puts the link at the head of the polygon's list, so the link added last is met first.
inline void PushLink(dtMeshTile* tile, dtPoly* poly, unsigned int idx, dtPolyRef ref, unsigned char edge, unsigned char side,
    unsigned char bmin, unsigned char bmax)
{
    dtLink* link = &tile->links[idx];
    link->ref = ref;
    link->edge = edge;
    link->side = side;
    link->bmin = bmin;
    link->bmax = bmax;
    link->next = poly->firstLink;
    poly->firstLink = idx;
}
} // namespace

// Links each polygon to its neighbours within the tile. It also resets every polygon's list,
// including those of off-mesh polygons, so it must run before anything else adds links to this
// tile.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = DT_NULL_LINK;
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        // Walking the edges backwards leaves the list ordered by increasing edge.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            // An entry holds the neighbour's index plus 1: 5 means polygon 4, and 0 means no
            // neighbour. Values with the top bit set turn negative in the cast and are passed over
            // as well.
            const int16_t nei = static_cast<int16_t>(poly->neis[j]);
            if (nei < 1)
                continue;
            const unsigned int idx = allocLink(tile);
            if (idx != DT_NULL_LINK)
                PushLink(tile, poly, idx, base | static_cast<dtPolyRef>(nei - 1), static_cast<unsigned char>(j), 0xff, 0, 0);
        }
    }
}

// Ties off-mesh connections to the ground in their own tile. The start is always looked for here,
// the end only if it is marked as lying in this tile. An end with no ground close enough simply
// gets no link.
void dtNavMesh::connectIntOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->rad, tile->header->walkableClimb, con->rad};
        for (int j = 0; j < 2; ++j)
        {
            // The end lands in this tile only when its side says so.
            if (j == 1 && con->side != 0xff)
                continue;
            const float* p = &con->pos[j * 3];
            float nearestPt[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
            if (!ref)
                continue;
            // The search uses a box and the polygon's nearest point can lie beyond the radius.
            // With radius 1, a point 0.9 away in both x and z is within the box but fails here, as
            // 1.62 exceeds 1.
            if (dtSqr(nearestPt[0] - p[0]) + dtSqr(nearestPt[2] - p[2]) > dtSqr(con->rad))
                continue;
            // The vertex of the connection's polygon is moved onto the ground, so paths read the
            // snapped position. con->pos keeps the original one.
            dtVcopy(&tile->verts[poly->verts[j] * 3], nearestPt);

            unsigned int idx = allocLink(tile);
            // The link's edge is 0 for the start and 1 for the end.
            // getOffMeshConnectionPolyEndPoints uses this to tell the direction of travel.
            if (idx != DT_NULL_LINK)
                PushLink(tile, poly, idx, ref, static_cast<unsigned char>(j), 0xff, 0, 0);

            // The link from the ground onto the connection. At the start it is always made; at the
            // end only for a two-way connection, which can be entered there as well.
            if (j == 0 || (con->flags & DT_OFFMESH_CON_BIDIR))
            {
                idx = allocLink(tile);
                if (idx != DT_NULL_LINK)
                {
                    dtPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
                    PushLink(tile, landPoly, idx, base | con->poly, 0xff, 0xff, 0, 0);
                }
            }
        }
    }
}

// Finds polygons of the given tile with a border edge on that side facing the edge va-vb. con
// receives their references and conarea, two floats for each, the shared stretch along the border.
// Corner sides never match, because their slabs have no width.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
    float* conarea, int maxcon) const
{
    if (!tile)
        return 0;

    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = GetSlabCoord(va, side);

    const unsigned short m = DT_EXT_LINK | static_cast<unsigned short>(side);
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != m)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            const float bpos = GetSlabCoord(vc, side);
            // Edges on the same side can still lie on different planes, so the two must agree to
            // within 0.01.
            if (dtAbs(apos - bpos) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            if (n < maxcon)
            {
                conarea[n * 2 + 0] = dtMax(amin[0], bmin[0]);
                conarea[n * 2 + 1] = dtMin(amax[0], bmax[0]);
                con[n] = base | static_cast<dtPolyRef>(i);
                n++;
            }
            // A polygon is taken at most once, by its first matching edge.
            break;
        }
    }
    return n;
}

// Adds links from the border edges of tile to polygons of target, one way only, so addTile calls
// it once for each direction. A side of -1 accepts border edges of every side and is used for
// tiles in the same cell.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (!tile)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & DT_EXT_LINK) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;

            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            // One edge may face several smaller edges across the border; up to four of them are
            // linked.
            dtPolyRef nei[4];
            float neia[4 * 2];
            const int nnei = findConnectingPolys(va, vb, target, dtOppositeTile(dir), nei, neia, 4);
            for (int k = 0; k < nnei; ++k)
            {
                const unsigned int idx = allocLink(tile);
                if (idx == DT_NULL_LINK)
                    continue;
                unsigned char lo = 0, hi = 0;
                if (dir == 0 || dir == 4 || dir == 2 || dir == 6)
                {
                    const int axis = (dir == 0 || dir == 4) ? 2 : 0;
                    // Turns the shared stretch into fractions of the edge from va to vb. If z runs
                    // from 10 down to 2 and the stretch is 4 to 8, the values are 0.75 and 0.25.
                    // They are swapped because the edge runs against the axis, and stored as 63
                    // and 191.
                    float tmin = (neia[k * 2 + 0] - va[axis]) / (vb[axis] - va[axis]);
                    float tmax = (neia[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    if (tmin > tmax)
                        dtSwap(tmin, tmax);
                    lo = PortalByte(tmin);
                    hi = PortalByte(tmax);
                }
                PushLink(tile, poly, idx, nei[k], static_cast<unsigned char>(j), static_cast<unsigned char>(dir), lo, hi);
            }
        }
    }
}

// The connections looked at belong to target; tile is where they end. side is the direction from
// tile to target, so the connection's own side has to be the opposite one.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (!tile)
        return;
    // Connections of the target whose end lies in this tile; side -1 (same cell) gives 3.
    const unsigned char oppositeSide = static_cast<unsigned char>(dtOppositeTile(side));
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* targetCon = &target->offMeshCons[i];
        if (targetCon->side != oppositeSide)
            continue;
        dtPoly* targetPoly = &target->polys[targetCon->poly];
        const float ext[3] = {targetCon->rad, target->header->walkableClimb, targetCon->rad};
        const float* p = &targetCon->pos[3];
        float nearestPt[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
        if (!ref)
            continue;
        if (dtSqr(nearestPt[0] - p[0]) + dtSqr(nearestPt[2] - p[2]) > dtSqr(targetCon->rad))
            continue;
        // Only the end vertex moves. The start was placed by connectIntOffMeshLinks when target
        // itself was added.
        dtVcopy(&target->verts[targetPoly->verts[1] * 3], nearestPt);

        // The link out of the connection is stored in target, because links live in the tile of
        // the polygon they leave. The way back for a two-way connection is stored in tile, from
        // its own free links.
        unsigned int idx = allocLink(target);
        if (idx != DT_NULL_LINK)
            PushLink(target, targetPoly, idx, ref, 1, oppositeSide, 0, 0);

        if (targetCon->flags & DT_OFFMESH_CON_BIDIR)
        {
            idx = allocLink(tile);
            if (idx != DT_NULL_LINK)
            {
                dtPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
                PushLink(tile, landPoly, idx, getPolyRefBase(target) | targetCon->poly, 0xff,
                    static_cast<unsigned char>(side == -1 ? 0xff : side), 0, 0);
            }
        }
    }
}

// Removes from tile the links leading to target. Target is recognised by slot index alone, so this
// has to run before the slot is filled again.
void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    if (!tile || !target)
        return;
    const unsigned int targetNum = static_cast<unsigned int>(tileIndexOf(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        unsigned int j = poly->firstLink;
        unsigned int pj = DT_NULL_LINK;
        while (j != DT_NULL_LINK)
        {
            dtLink& link = tile->links[j];
            if (link.side != 0xff && decodePolyIdTile(link.ref) == targetNum)
            {
                // The next index is saved first, because link.next is about to thread the link
                // into the free list. pj does not move after a removal, so several matching links
                // in a row come out correctly.
                const unsigned int nj = link.next;
                if (pj == DT_NULL_LINK)
                    poly->firstLink = nj;
                else
                    tile->links[pj].next = nj;
                link.next = tile->linksFreeList;
                tile->linksFreeList = j;
                j = nj;
            }
            else
            {
                pj = j;
                j = link.next;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Adding and removing tiles

dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    // Without init there are no slots. initTiles on an empty set also leaves the mesh in that
    // state.
    if (!m_tiles)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Comes before everything else, since the header's counts decide where the tile's arrays are
    // placed. Until the tile is accepted the block still belongs to the caller, on every failure.
    const dtStatus valid = dtValidateTileData(data, dataSize);
    if (dtStatusFailed(valid))
        return valid;
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    // Every polygon index must fit the polygon bits of a reference.
    if (static_cast<uint32_t>(header->polyCount) > LowMask(m_polyBits) + 1u && m_polyBits < 32)
        return DT_FAILURE | DT_INVALID_PARAM;

    // A cell and layer hold one tile at a time; the old one has to be removed first.
    if (getTileAt(header->x, header->y, header->layer))
        return DT_FAILURE;

    dtMeshTile* tile = nullptr;
    if (!lastRef)
    {
        if (m_nextFree)
        {
            tile = m_nextFree;
            m_nextFree = tile->next;
            tile->next = nullptr;
        }
    }
    else
    {
        // The caller wants a given slot and salt back, so that references saved for the former
        // tile resolve again. The slot must be free, and the singly linked free list is walked to
        // find it together with its predecessor.
        const unsigned int tileIndex = decodePolyIdTile(lastRef);
        if (tileIndex >= static_cast<unsigned int>(m_maxTiles))
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        // A salt of 0 would make the reference of slot 0's polygon 0 the null reference.
        const unsigned int salt = decodePolyIdSalt(lastRef);
        if (salt == 0)
            return DT_FAILURE | DT_INVALID_PARAM;
        dtMeshTile* target = &m_tiles[tileIndex];
        dtMeshTile* prev = nullptr;
        tile = m_nextFree;
        while (tile && tile != target)
        {
            prev = tile;
            tile = tile->next;
        }
        // The walk reached the end of the list, so the slot is occupied.
        if (tile != target)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        if (!prev)
            m_nextFree = tile->next;
        else
            prev->next = tile->next;
        tile->salt = salt;
    }
    if (!tile)
        return DT_FAILURE | DT_OUT_OF_MEMORY;

    const int h = ComputeTileHash(header->x, header->y, m_tileLutMask);
    // The next field changes its role here, from free list to hash chain. That is why the slot had
    // to leave the free list beforehand.
    tile->next = m_posLookup[h];
    m_posLookup[h] = tile;

    PointIntoBlob(*tile, data);
    // Threads all links of the block into a free list. With three links the chain is 0, 1, 2, then
    // DT_NULL_LINK.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : DT_NULL_LINK;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = (i + 1 < header->maxLinkCount) ? static_cast<unsigned int>(i + 1) : DT_NULL_LINK;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // Links inside the tile come first: connectIntLinks clears every polygon's list and would drop
    // links to neighbours made earlier.
    connectIntLinks(tile);
    connectIntOffMeshLinks(tile);

    dtMeshTile* neis[kMaxTilesPerCell];
    int nneis = getTilesAt(header->x, header->y, neis, kMaxTilesPerCell);
    for (int j = 0; j < nneis; ++j)
    {
        // The tile is already in the table, so the lookup returns it along with the other layers.
        if (neis[j] == tile)
            continue;
        connectExtLinks(tile, neis[j], -1);
        connectExtLinks(neis[j], tile, -1);
        connectExtOffMeshLinks(tile, neis[j], -1);
        connectExtOffMeshLinks(neis[j], tile, -1);
    }
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(header->x, header->y, i, neis, kMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
        {
            // Each pair is linked both ways, seen from side i on the new tile and from the
            // opposite side on the neighbour. The same goes for connections that start in one of
            // the two and end in the other.
            connectExtLinks(tile, neis[j], i);
            connectExtLinks(neis[j], tile, dtOppositeTile(i));
            connectExtOffMeshLinks(tile, neis[j], i);
            connectExtOffMeshLinks(neis[j], tile, dtOppositeTile(i));
        }
    }

    if (result)
        *result = getTileRef(tile);

    resetDynamicLinks(tileIndexOf(tile), header->polyCount);

    m_tileCount++;
    // queryPolygons clips its cells to these bounds. They only grow; after a removal they may
    // cover more than the tiles present, which costs time but loses nothing.
    m_minTileX = dtMin(m_minTileX, header->x);
    m_minTileY = dtMin(m_minTileY, header->y);
    m_maxTileX = dtMax(m_maxTileX, header->x);
    m_maxTileY = dtMax(m_maxTileY, header->y);
    return DT_SUCCESS;
}

// Takes a tile out and, if it did not own its block, hands the block back through data and
// dataSize. Both pointers may be null. For an owned block they receive null and 0.
dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (!ref)
        return DT_FAILURE | DT_INVALID_PARAM;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int tileSalt = decodePolyIdSalt(ref);
    if (tileIndex >= static_cast<unsigned int>(m_maxTiles))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshTile* tile = &m_tiles[tileIndex];
    // A reference whose salt is out of date must not remove the tile that now occupies the slot.
    if (tile->salt != tileSalt || !tile->header)
        return DT_FAILURE | DT_INVALID_PARAM;

    ClearDynamicTile(static_cast<int>(tileIndex));

    const int h = ComputeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    // The chain is singly linked, so the predecessor is tracked to close the gap. An entry at the
    // head is replaced in the table itself.
    dtMeshTile* prev = nullptr;
    dtMeshTile* cur = m_posLookup[h];
    while (cur)
    {
        if (cur == tile)
        {
            if (prev)
                prev->next = cur->next;
            else
                m_posLookup[h] = cur->next;
            break;
        }
        prev = cur;
        cur = cur->next;
    }

    // Other tiles may hold links to this one, and they must go before the slot can be reused. The
    // tile's own links need no cleaning, as they vanish with its block.
    dtMeshTile* neis[kMaxTilesPerCell];
    int nneis = getTilesAt(tile->header->x, tile->header->y, neis, kMaxTilesPerCell);
    for (int j = 0; j < nneis; ++j)
    {
        if (neis[j] != tile)
            unconnectExtLinks(neis[j], tile);
    }
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(tile->header->x, tile->header->y, i, neis, kMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
            unconnectExtLinks(neis[j], tile);
    }

    // From here on the header must not be read: it is the start of the block, so freeing the block
    // frees it too. All uses of the cell coordinates are above.
    if (tile->flags & DT_TILE_FREE_DATA)
    {
        dtFree(tile->data);
        tile->data = nullptr;
        tile->dataSize = 0;
        if (data)
            *data = nullptr;
        if (dataSize)
            *dataSize = 0;
    }
    else
    {
        if (data)
            *data = tile->data;
        if (dataSize)
            *dataSize = tile->dataSize;
    }

    // A null header is what marks a slot as free for the lookups by reference.
    tile->header = nullptr;
    tile->flags = 0;
    tile->linksFreeList = 0;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    tile->offMeshCons = nullptr;

    // The salt moves on so that references to the removed tile no longer match. It wraps within
    // its bits and skips 0: with 12 bits, 4095 is followed by 1.
    tile->salt = (tile->salt + 1) & LowMask(m_saltBits);
    if (tile->salt == 0)
        tile->salt++;

    tile->next = m_nextFree;
    m_nextFree = tile;
    m_tileCount--;
    return DT_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Tile sets

namespace
{
// Checks the set's header and walks its records: each must fit inside the set.
dtStatus CheckSetHeader(const unsigned char* data, int64_t dataSize, dtNavMeshSetHeader& header)
{
    if (!data || dataSize < static_cast<int64_t>(sizeof(dtNavMeshSetHeader)))
        return DT_FAILURE | DT_INVALID_PARAM;
    // Copied out rather than read in place, so the set needs no particular alignment.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    // Each record takes at least its 8-byte head.
    const int64_t room = (dataSize - static_cast<int64_t>(sizeof(dtNavMeshSetHeader))) / static_cast<int64_t>(sizeof(dtNavMeshTileHeader));
    // Bounding the count by the bytes present keeps a wrong header from making initTiles ask for a
    // huge number of slots.
    if (header.tileCount < 0 || header.tileCount > room)
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

// The record at `offset`: its head and blob, or failure when either runs past the set.
dtStatus ReadSetRecord(const unsigned char* data, int64_t dataSize, int64_t offset, dtNavMeshTileHeader& record)
{
    // The sums are done in 64 bits, so a large offset or record size cannot wrap round and pass.
    if (offset + static_cast<int64_t>(sizeof(dtNavMeshTileHeader)) > dataSize)
        return DT_FAILURE | DT_INVALID_PARAM;
    std::memcpy(&record, data + offset, sizeof(record));
    if (record.dataSize < 0 || offset + static_cast<int64_t>(sizeof(record)) + record.dataSize > dataSize)
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}
} // namespace

dtStatus dtNavMesh::addCopyOfTile(const unsigned char* blob, int size, dtTileRef lastRef)
{
    // The mesh writes links and snapped vertices into the block, so it needs its own copy and the
    // set stays unchanged. addTile takes over the copy only on success; after a failure it is
    // freed here.
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size)));
    if (!copy)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memcpy(copy, blob, static_cast<size_t>(size));
    const dtStatus status = addTile(copy, size, DT_TILE_FREE_DATA, lastRef, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// Builds the mesh from a stored set, with as many slots as the set has records. Each tile returns
// to the slot and salt named in its record, so references saved with the set remain valid.
dtStatus dtNavMesh::initTiles(const unsigned char* data, int dataSize)
{
    dtNavMeshSetHeader header;
    const dtStatus headerStatus = CheckSetHeader(data, dataSize, header);
    if (dtStatusFailed(headerStatus))
        return headerStatus;
    // An empty set counts as success but skips init, so the mesh has no slots afterwards.
    if (header.tileCount == 0)
    {
        m_tileCount = 0;
        return DT_SUCCESS;
    }

    dtNavMeshParams params;
    dtVcopy(params.orig, header.orig);
    params.tileWidth = header.tileWidth;
    params.tileHeight = header.tileHeight;
    params.maxTiles = header.maxTiles;
    params.maxPolys = header.maxPolys;
    const dtStatus initStatus = init(&params, header.tileCount);
    if (dtStatusFailed(initStatus))
        return initStatus;

    int64_t offset = sizeof(dtNavMeshSetHeader);
    for (int i = 0; i < header.tileCount; ++i)
    {
        dtNavMeshTileHeader record;
        const dtStatus recordStatus = ReadSetRecord(data, dataSize, offset, record);
        if (dtStatusFailed(recordStatus))
            return recordStatus;
        offset += sizeof(record);
        // A record without a reference or without data stands for an empty slot and consists of
        // its head alone.
        if (!record.tileRef || !record.dataSize)
            continue;
        const dtStatus status = addCopyOfTile(data + offset, record.dataSize, record.tileRef);
        if (dtStatusFailed(status))
            return status;
        offset += record.dataSize;
    }
    return DT_SUCCESS;
}

// Puts the stored tile with the given index back into the slot of that index. Whatever tile is
// there is removed first, and stays removed if a later step fails.
dtStatus dtNavMesh::restoreTile(const unsigned char* setData, int setSize, int tileIndex)
{
    dtNavMeshSetHeader header;
    const dtStatus headerStatus = CheckSetHeader(setData, setSize, header);
    if (dtStatusFailed(headerStatus))
        return headerStatus;

    if (tileIndex >= 0 && tileIndex < m_maxTiles)
    {
        // An empty slot makes this fail and changes nothing.
        const dtTileRef current = encodePolyId(m_tiles[tileIndex].salt, static_cast<unsigned int>(tileIndex), 0);
        removeTile(current, nullptr, nullptr);
    }
    if (tileIndex < 0 || tileIndex >= header.tileCount)
        return DT_FAILURE;

    int64_t offset = sizeof(dtNavMeshSetHeader);
    dtNavMeshTileHeader record = {0, 0};
    // Records vary in size, so they are walked from the start. The data of the wanted record is
    // not skipped, which leaves offset pointing at it.
    for (int i = 0; i <= tileIndex; ++i)
    {
        const dtStatus recordStatus = ReadSetRecord(setData, setSize, offset, record);
        if (dtStatusFailed(recordStatus))
            return recordStatus;
        offset += sizeof(record);
        if (i < tileIndex && record.tileRef && record.dataSize)
            offset += record.dataSize;
    }
    if (!record.tileRef || !record.dataSize)
        return DT_FAILURE;
    if (tileIndex >= m_maxTiles)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    // Back into the slot asked for, with the salt its removal advanced to.
    const dtTileRef slotRef = encodePolyId(m_tiles[tileIndex].salt, static_cast<unsigned int>(tileIndex), 0);
    return addCopyOfTile(setData + offset, record.dataSize, slotRef);
}

// ---------------------------------------------------------------------------------------------
// Polygon queries

void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents, dtQueryCallback* callback) const
{
    dtPolyRef refs[kMaxBatch];
    const dtPoly* polys[kMaxBatch];
    int n = 0;
    auto collect = [&](dtPolyRef ref, const dtPoly* poly) {
        // A full batch is delivered before the next polygon is added. The remainder goes out at
        // the end of the function, so the callback never gets an empty batch.
        if (n == kMaxBatch)
        {
            callback->processPolygons(tile, refs, polys, n);
            n = 0;
        }
        refs[n] = ref;
        polys[n] = poly;
        n++;
    };

    float qmin[3], qmax[3];
    dtVsub(qmin, center, extents);
    dtVadd(qmax, center, extents);
    const dtPolyRef base = getPolyRefBase(tile);
    const dtMeshHeader* header = tile->header;

    if (tile->bvTree)
    {
        const float* tbmin = header->bmin;
        const float* tbmax = header->bmax;
        const float qfac = header->bvQuantFactor;
        int bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // The query box is first clamped to the tile's bounds, so the quantised values stay
            // within the range the tree nodes use.
            const float lo = dtClampNaNLow(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
            const float hi = dtClampNaNLow(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
            // The minimum is rounded down to an even number and the maximum up to an odd one, so
            // the box can grow but not shrink. A scaled value of 7.3 becomes 6 as a minimum and 9
            // as a maximum.
            bmin[k] = static_cast<int>(qfac * lo) & 0xfffe;
            bmax[k] = static_cast<int>(qfac * hi + 1) | 1;
        }

        const dtBVTreeNode* node = &tile->bvTree[0];
        const dtBVTreeNode* end = &tile->bvTree[header->bvNodeCount];
        // The tree lies in the array in depth-first order, so no stack is needed. A leaf holds a
        // polygon index; an inner node holds a negative value, the number of nodes to jump when
        // its box is missed. With i at -5, a miss skips 5 nodes ahead, past the whole subtree.
        while (node < end)
        {
            const bool overlap = OverlapQuantBounds(bmin, bmax, node->bmin, node->bmax);
            const bool isLeafNode = node->i >= 0;
            if (isLeafNode && overlap)
                collect(base | static_cast<dtPolyRef>(node->i), &tile->polys[node->i]);
            if (overlap || isLeafNode)
                node++;
            else
                node += -node->i;
        }
    }
    else
    {
        for (int i = 0; i < header->polyCount; ++i)
        {
            const dtPoly* p = &tile->polys[i];
            // Off-mesh connections have no surface to stand on, so this path leaves them out.
            if (p->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            const float* v = &tile->verts[p->verts[0] * 3];
            float bmin[3], bmax[3];
            dtVcopy(bmin, v);
            dtVcopy(bmax, v);
            for (int j = 1; j < p->vertCount; ++j)
            {
                v = &tile->verts[p->verts[j] * 3];
                dtVmin(bmin, v);
                dtVmax(bmax, v);
            }
            if (OverlapBounds(qmin, qmax, bmin, bmax))
                collect(base | static_cast<dtPolyRef>(i), p);
        }
    }
    if (n > 0)
        callback->processPolygons(tile, refs, polys, n);
}

dtStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    float bmin[3], bmax[3];
    dtVsub(bmin, center, extents);
    dtVadd(bmax, center, extents);

    int minx, miny, maxx, maxy;
    calcTileLoc(bmin, &minx, &miny);
    calcTileLoc(bmax, &maxx, &maxy);
    // Clipping to the cells that have held tiles keeps a huge box from visiting endless empty
    // cells. On a mesh that never had a tile the range is inverted and the query ends here.
    minx = dtMax(minx, m_minTileX);
    miny = dtMax(miny, m_minTileY);
    maxx = dtMin(maxx, m_maxTileX);
    maxy = dtMin(maxy, m_maxTileY);
    if (miny > maxy || minx > maxx)
        return DT_SUCCESS;

    const dtMeshTile* neis[kMaxTilesPerCell];
    // Counted in 64 bits, because the product of two wide ranges would overflow an int.
    const int64_t cells = (static_cast<int64_t>(maxx) - minx + 1) * (static_cast<int64_t>(maxy) - miny + 1);
    if (cells <= m_tileCount)
    {
        for (int y = miny; y <= maxy; ++y)
        {
            for (int x = minx; x <= maxx; ++x)
            {
                const int nneis = getTilesAt(x, y, neis, kMaxTilesPerCell);
                for (int j = 0; j < nneis; ++j)
                    queryPolygonsInTile(neis[j], center, extents, callback);
            }
        }
        return DT_SUCCESS;
    }

    // More cells than tiles (tiles far apart, or a box far larger than the mesh): only the cells
    // that hold a tile are visited, in the same order, rows then columns.
    struct Cell
    {
        int x, y;
        // Rows first, then columns, the same as the loops above, so callers see tiles in one order
        // whichever path is taken.
        bool operator<(const Cell& o) const { return y != o.y ? y < o.y : x < o.x; }
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    };
    // Small meshes sort on the stack: a query allocates only over more tiles than that.
    Cell local[64];
    const bool onStack = m_tileCount <= 64;
    Cell* occupied = onStack ? local : static_cast<Cell*>(dtAlloc(sizeof(Cell) * static_cast<size_t>(m_tileCount)));
    if (!occupied)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    int count = 0;
    // There is at most one entry per tile, so m_tileCount entries are enough, and the scan can
    // stop once they are all found.
    for (int i = 0; i < m_maxTiles && count < m_tileCount; ++i)
    {
        const dtMeshHeader* header = m_tiles[i].header;
        if (header && header->x >= minx && header->x <= maxx && header->y >= miny && header->y <= maxy)
            occupied[count++] = Cell{header->x, header->y};
    }
    std::sort(occupied, occupied + count);
    // Layers of one cell give equal entries. They are reduced to one, since getTilesAt returns all
    // the layers and would otherwise deliver them repeatedly.
    count = static_cast<int>(std::unique(occupied, occupied + count) - occupied);
    for (int c = 0; c < count; ++c)
    {
        const int nneis = getTilesAt(occupied[c].x, occupied[c].y, neis, kMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
            queryPolygonsInTile(neis[j], center, extents, callback);
    }
    if (!onStack)
        dtFree(occupied);
    return DT_SUCCESS;
}

dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const
{
    // Returns 0 when no polygon was found, and nearestPt is then the origin, so callers must test
    // the reference before using the point.
    NearestPolyInTile nearest(*this, center);
    queryPolygonsInTile(tile, center, extents, &nearest);
    if (nearestPt)
        dtVcopy(nearestPt, nearest.m_nearestPoint);
    return nearest.m_nearestRef;
}

// Finds the nearest point on the surface of polygon ip by trying each of its triangles. If there
// are no detail triangles closest is not written, so the caller must give it a starting value.
void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const
{
    const dtPoly* poly = &tile->polys[ip];
    float closestDistSqr = FLT_MAX;

    if (tile->header->flags & DT_TILE_HAS_HEIGHT_MESH)
    {
        // The detail arrays hold a height mesh: the polygon itself, as a fan, gives the point.
        dtVset(closest, FLT_MAX, FLT_MAX, FLT_MAX);
        // The polygon is convex, so triangles from vertex 0 cover it: five vertices give (0,1,2),
        // (0,2,3) and (0,3,4).
        for (int i = 1; i + 1 < poly->vertCount; ++i)
        {
            const float* a = &tile->verts[poly->verts[0] * 3];
            const float* b = &tile->verts[poly->verts[i] * 3];
            const float* c = &tile->verts[poly->verts[i + 1] * 3];
            float pt[3];
            dtClosestPtPointTriangle(pt, pos, a, b, c);
            const float d = dtVdistSqr(pos, pt);
            if (d < closestDistSqr)
            {
                dtVcopy(closest, pt);
                closestDistSqr = d;
            }
        }
        return;
    }

    const dtDetailMesh* pd = &tile->detailMeshes[ip];
    for (int j = 0; j < pd->triCount; ++j)
    {
        const float* v[3];
        dtDetailTriVerts(tile, poly, pd, j, v);
        float pt[3];
        dtClosestPtPointTriangle(pt, pos, v[0], v[1], v[2]);
        const float d = dtVdistSqr(pos, pt);
        if (d < closestDistSqr)
        {
            dtVcopy(closest, pt);
            closestDistSqr = d;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Static off-mesh connections

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const
{
    int tileIndex, recordIndex;
    // Connections added at run time have records of their own instead of a tile polygon, so they
    // are recognised first.
    if (GetDynamicOffMeshLinkTileAndIndex(polyRef, &tileIndex, &recordIndex))
        return GetDynamicOffMeshConnectionPolyEndPoints(prevRef, &m_dynamicLinks[tileIndex].linkData.data[recordIndex], tileIndex,
            startPos, endPos);

    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)))
        return DT_FAILURE;
    if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;

    // The end the search came from is the start.
    int idx0 = 0, idx1 = 1;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        // The link with edge 0 leads to the ground at the start. If that is not the polygon the
        // path came from, the connection is being travelled backwards and the ends are swapped.
        // With no such link the stored order stands.
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
            {
                idx0 = 1;
                idx1 = 0;
            }
            break;
        }
    }
    dtVcopy(startPos, &tile->verts[poly->verts[idx0] * 3]);
    dtVcopy(endPos, &tile->verts[poly->verts[idx1] * 3]);
    return DT_SUCCESS;
}

bool dtNavMesh::getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const
{
    const dtMeshTile* tile;
    const dtPoly* p;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &p)))
        return false;
    if (p->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return false;
    // Off-mesh polygons take consecutive indices from offMeshBase, in the order of the
    // connections. With a base of 40, polygon 42 belongs to connection 2.
    const int k = static_cast<int>(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    if (k < 0 || k >= tile->header->offMeshConCount)
        return false;
    if (con)
        *con = &tile->offMeshCons[k];
    if (poly)
        *poly = p;
    return true;
}

bool dtNavMesh::getOffMeshConnectionAndPoly(dtPolyRef ref, dtOffMeshConnection** con, dtPoly** poly)
{
    const dtOffMeshConnection* c = nullptr;
    const dtPoly* p = nullptr;
    // Works like the non-const getTileAndPolyByRef: the outputs are written only on success, and
    // either may be null.
    if (!static_cast<const dtNavMesh*>(this)->getOffMeshConnectionAndPoly(ref, &c, &p))
        return false;
    if (con)
        *con = const_cast<dtOffMeshConnection*>(c);
    if (poly)
        *poly = const_cast<dtPoly*>(p);
    return true;
}

void dtNavMesh::bumpChangeCounter()
{
    // Path corridors read 0 as out of date.
    m_changeCounter++;
    if (m_changeCounter == 0)
        m_changeCounter = 1;
}

// Reaches static connections only. The change counter stays as it is, since the id is not part of
// what a path costs or may cross.
dtStatus dtNavMesh::setOffMeshPolyInstanceID(dtPolyRef ref, unsigned int instanceID)
{
    dtOffMeshConnection* con;
    if (!getOffMeshConnectionAndPoly(ref, &con, static_cast<dtPoly**>(nullptr)))
        return DT_FAILURE;
    con->instanceID = instanceID;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshPolyAccess(dtPolyRef ref, bool open)
{
    dtPoly* poly;
    if (!getOffMeshConnectionAndPoly(ref, static_cast<dtOffMeshConnection**>(nullptr), &poly))
        return DT_FAILURE;
    // An open connection carries the one flag bit of its area, so area 2 gives 4. A closed one has
    // no flag bits left.
    poly->flags = open ? (1u << poly->getArea()) : 0;
    // Lets holders of existing paths notice that the mesh has changed.
    bumpChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshPolyCostOverride(dtPolyRef ref, float cost)
{
    // Every negative cost is stored as -1, the mark for no override. NaN ends up there as well,
    // because its comparison is false.
    const float stored = cost >= 0 ? cost : -1.0f;
    // A run-time connection is tried first and a static one second; getOffMeshLinkInstanceIDByRef
    // follows the same order.
    if (dtDynamicOffMeshLinkData* record = GetDynamicOffMeshLinkData(ref))
    {
        record->con.costOverride = stored;
        bumpChangeCounter();
        return DT_SUCCESS;
    }
    dtOffMeshConnection* con;
    if (!getOffMeshConnectionAndPoly(ref, &con, static_cast<dtPoly**>(nullptr)))
        return DT_FAILURE;
    con->costOverride = stored;
    bumpChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshLinkInstanceIDByRef(dtPolyRef ref, unsigned int* instanceID) const
{
    if (const dtDynamicOffMeshLinkData* record = GetDynamicOffMeshLinkData(ref))
    {
        *instanceID = record->con.instanceID;
        return DT_SUCCESS;
    }
    const dtOffMeshConnection* con;
    if (!getOffMeshConnectionAndPoly(ref, &con, static_cast<const dtPoly**>(nullptr)))
        return DT_FAILURE;
    *instanceID = con->instanceID;
    return DT_SUCCESS;
}

// Gives the connection's position within its tile, or -1 for a stale reference or an ordinary
// polygon. The tile is not part of the result, so the reverse lookup needs the slot index as well.
int dtNavMesh::GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return -1;
    const int k = static_cast<int>(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    if (k < 0 || k >= tile->header->offMeshConCount)
        return -1;
    return k;
}

// Reverse of GetStaticOffMeshLinkIndexFromPolyRef. The reference carries the slot's present salt,
// so it stops resolving once the tile is removed. index is expected to be one which that method
// returned for this tile.
dtPolyRef dtNavMesh::GetPolyRefFromStaticOffMeshLinkIndex(int tileIndex, int index) const
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles || !m_tiles[tileIndex].header)
        return 0;
    const dtMeshTile& tile = m_tiles[tileIndex];
    return encodePolyId(tile.salt, static_cast<unsigned int>(tileIndex), static_cast<unsigned int>(tile.header->offMeshBase + index));
}
