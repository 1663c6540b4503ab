#pragma once
// The run-time navigation mesh: tile slots over the tile blobs (used in place), a hash from grid
// cell to tiles, the links between polygons inside a tile, across tile borders and through
// off-mesh connections, and per slot a store of dynamic off-mesh links that scene components add
// and remove without rebuilding tiles.
//
// Tile blobs and tile-set blobs are outside data: addTile, initTiles and restoreTile check one
// completely (counts against its size, every index and offset) before the mesh points into it.

#include <cstddef>
#include <cstdint>

#include "External/Recast/Detour/Source/DetourStatus.h"

// ---------------------------------------------------------------------------------------------
// Stored records of the tile blob (little-endian, 4-byte aligned, no padding between arrays).

static const uint32_t DT_NAVMESH_MAGIC = 0x444E4156; // bytes 56 41 4E 44
static const int32_t DT_NAVMESH_VERSION = 13;
static const uint32_t DT_NAVMESH_SET_MAGIC = 0x4D534554; // bytes 54 45 53 4D
static const int32_t DT_NAVMESH_SET_VERSION = 1;

static const int DT_VERTS_PER_POLYGON = 6;
static const unsigned short DT_EXT_LINK = 0x8000; // neis: tile-border edge, low bits the direction
static const unsigned int DT_NULL_LINK = 0xffffffff;
static const unsigned char DT_OFFMESH_CON_BIDIR = 1;
static const int DT_MAX_AREAS = 32;
// Header flags bit 0: the detail arrays hold a height mesh, not a detail mesh.
static const uint32_t DT_TILE_HAS_HEIGHT_MESH = 1;

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1,
};

enum dtTileFlags
{
    DT_TILE_FREE_DATA = 0x01, // the mesh owns the blob and frees it on removal
};

enum dtStraightPathFlags
{
    DT_STRAIGHTPATH_START = 0x01,
    DT_STRAIGHTPATH_END = 0x02,
    DT_STRAIGHTPATH_OFFMESH_CONNECTION = 0x04,
};

struct dtMeshHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x, y; // tile column (world x) and row (world z)
    int32_t layer;
    uint32_t userId;
    int32_t polyCount; // ground polygons first, then one per off-mesh connection
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount; // 0: no tree
    int32_t offMeshConCount;
    int32_t offMeshBase; // = number of ground polygons
    uint32_t flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtPoly
{
    uint32_t firstLink; // run time: head of the polygon's link list, DT_NULL_LINK none
    uint16_t verts[DT_VERTS_PER_POLYGON];
    uint16_t neis[DT_VERTS_PER_POLYGON]; // 0 wall, 1.. internal neighbour + 1, DT_EXT_LINK | dir
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType; // low 6 bits area, top 2 bits type
    uint8_t padding[2];

    void setArea(unsigned char a) { areaAndType = static_cast<uint8_t>((areaAndType & 0xc0) | (a & 0x3f)); }
    void setType(unsigned char t) { areaAndType = static_cast<uint8_t>((areaAndType & 0x3f) | (t << 6)); }
    unsigned char getArea() const { return areaAndType & 0x3f; }
    unsigned char getType() const { return areaAndType >> 6; }
};

struct dtLink
{
    uint32_t ref; // the neighbour
    uint32_t next; // next link of the same list, or next free; DT_NULL_LINK ends it
    uint8_t edge; // owning polygon's edge; off-mesh end; 0xff from a landing back to a connection
    uint8_t side; // direction of the neighbour tile, 0xff inside the tile
    uint8_t bmin, bmax; // shared part of the edge, 0..255
};

struct dtDetailMesh
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

struct dtBVTreeNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i; // >= 0 leaf (ground polygon), < 0 internal: -i nodes to skip its subtree
};

struct dtOffMeshConnection
{
    float pos[6]; // start x, y, z, end x, y, z
    float rad;
    float costOverride; // -1: the area cost applies
    uint16_t poly;
    uint8_t flags; // DT_OFFMESH_CON_BIDIR
    uint8_t side; // direction of the end point's tile, 0xff inside
    uint32_t instanceID;
};

// The tile-set blob: this header, then tileCount records of (u32 tileRef, i32 dataSize, blob).
struct dtNavMeshSetHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileCount;
    float orig[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

struct dtNavMeshTileHeader
{
    uint32_t tileRef;
    int32_t dataSize;
};

static_assert(sizeof(dtMeshHeader) == 104 && offsetof(dtMeshHeader, polyCount) == 24 && offsetof(dtMeshHeader, flags) == 60
        && offsetof(dtMeshHeader, bmin) == 76 && offsetof(dtMeshHeader, bvQuantFactor) == 100,
    "stored tile header");
static_assert(sizeof(dtPoly) == 36 && offsetof(dtPoly, neis) == 16 && offsetof(dtPoly, flags) == 28 && offsetof(dtPoly, vertCount) == 32,
    "stored polygon");
static_assert(sizeof(dtLink) == 12 && offsetof(dtLink, edge) == 8, "stored link");
static_assert(sizeof(dtDetailMesh) == 12 && offsetof(dtDetailMesh, vertCount) == 8, "stored detail mesh");
static_assert(sizeof(dtBVTreeNode) == 16 && offsetof(dtBVTreeNode, i) == 12, "stored tree node");
static_assert(sizeof(dtOffMeshConnection) == 40 && offsetof(dtOffMeshConnection, poly) == 32
        && offsetof(dtOffMeshConnection, side) == 35 && offsetof(dtOffMeshConnection, instanceID) == 36,
    "stored off-mesh connection");
static_assert(sizeof(dtNavMeshSetHeader) == 40 && offsetof(dtNavMeshSetHeader, maxPolys) == 36, "stored tile-set header");
static_assert(sizeof(dtNavMeshTileHeader) == 8, "stored tile-set record head");

// ---------------------------------------------------------------------------------------------
// Run-time records.

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int maxTiles; // sizes the tile bits of a reference
    int maxPolys; // sizes the polygon bits
};

struct dtMeshTile
{
    unsigned int salt; // of the slot's current tenant
    unsigned int linksFreeList;
    dtMeshHeader* header; // null while the slot is free
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtDetailMesh* detailMeshes;
    float* detailVerts;
    unsigned short* detailTris;
    dtBVTreeNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
    dtMeshTile* next; // bucket chain, or free-slot list
};

// A growable pool whose free elements chain through their `next` field.
template<class T>
struct dtFreeList
{
    int firstFree;
    unsigned int capacity;
    T* data;

    int Alloc();
    void Release(int index)
    {
        data[index].next = firstFree;
        firstFree = index;
    }
    void Grow(unsigned int n);
    void ThreadAllFree();
    void Destroy();
};

// The connection part is laid out as a stored connection; the rest is run time.
struct dtDynamicOffMeshLinkData
{
    dtOffMeshConnection con;
    int firstLink; // head of the record's own links, -1 none (a freed record)
    float snappedStart[3];
    float snappedEnd[3];
    uint32_t flags;
    uint8_t area;
    int next; // next live or free record
};

struct TileDynamicLinks
{
    int polyCount;
    int* polyFirstLink;
    dtFreeList<dtLink> links; // `next` read as an int: -1 ends
    dtFreeList<dtDynamicOffMeshLinkData> linkData;
    int firstUsedData;
};

class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    // At most 32 polygons per call.
    virtual void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys, int count) = 0;
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    dtStatus init(const dtNavMeshParams* params, int maxTiles);
    dtStatus initTiles(const unsigned char* data, int dataSize);
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);
    dtStatus restoreTile(const unsigned char* setData, int setSize, int tileIndex);

    const dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    dtMeshTile* getTile(int i) { return &m_tiles[i]; }
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtNavMeshParams* getParams() const { return &m_params; }

    dtTileRef getTileRef(const dtMeshTile* tile) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    const dtMeshTile* getTileByRef(dtTileRef ref) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, dtMeshTile** tile, dtPoly** poly);
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    dtStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    void queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents, dtQueryCallback* callback) const;
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const;

    // Static off-mesh connections.
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const;
    bool getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const;
    bool getOffMeshConnectionAndPoly(dtPolyRef ref, dtOffMeshConnection** con, dtPoly** poly);
    dtStatus setOffMeshPolyInstanceID(dtPolyRef ref, unsigned int instanceID);
    dtStatus setOffMeshPolyAccess(dtPolyRef ref, bool open);
    dtStatus setOffMeshPolyCostOverride(dtPolyRef ref, float cost);
    dtStatus getOffMeshLinkInstanceIDByRef(dtPolyRef ref, unsigned int* instanceID) const;
    int GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const;
    dtPolyRef GetPolyRefFromStaticOffMeshLinkIndex(int tileIndex, int index) const;

    // Dynamic off-mesh links.
    dtPolyRef AddDynamicOffMeshLink(const float* start, const float* end, unsigned int instanceID, bool bidirectional, unsigned char area);
    void RemoveDynamicOffMeshLink(dtPolyRef ref);
    void ClearDynamicOffMeshLinks();
    void ClearDynamicTile(int tileIndex);
    void RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef linkRef);
    void RemoveExtDynamicLinks(int tileIndex, int side);
    dtDynamicOffMeshLinkData* GetDynamicOffMeshLinkData(dtPolyRef ref);
    const dtDynamicOffMeshLinkData* GetDynamicOffMeshLinkData(dtPolyRef ref) const;
    const dtOffMeshConnection* GetDynamicOffMeshLink(dtPolyRef ref) const;
    bool GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, int* recordIndex) const;
    const dtLink* GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtLink* GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const;
    bool IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const;
    dtStatus GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* record, int tileIndex,
        float* startPos, float* endPos) const;
    const TileDynamicLinks& getDynamicLinks(int tileIndex) const { return m_dynamicLinks[tileIndex]; }

    unsigned int getChangeCounter() const { return m_changeCounter; }
    int getTileLutSize() const { return m_tileLutSize; }
    unsigned int getSaltBits() const { return m_saltBits; }
    unsigned int getTileBits() const { return m_tileBits; }
    unsigned int getPolyBits() const { return m_polyBits; }

    // Reference layout; a shift of 32 or more yields 0.
    dtPolyRef encodePolyId(unsigned int salt, unsigned int it, unsigned int ip) const;
    void decodePolyId(dtPolyRef ref, unsigned int& salt, unsigned int& it, unsigned int& ip) const;
    unsigned int decodePolyIdSalt(dtPolyRef ref) const;
    unsigned int decodePolyIdTile(dtPolyRef ref) const;
    unsigned int decodePolyIdPoly(dtPolyRef ref) const;

private:
    dtMeshTile* getTileAtMutable(int x, int y, int layer) const;
    int tileIndexOf(const dtMeshTile* tile) const { return static_cast<int>(tile - m_tiles); }
    void connectIntLinks(dtMeshTile* tile);
    void connectIntOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con, float* conarea,
        int maxcon) const;
    unsigned int allocLink(dtMeshTile* tile);
    void resetDynamicLinks(int tileIndex, int polyCount);
    void bumpChangeCounter();
    bool addDynamicLink(TileDynamicLinks& store, int* head, dtPolyRef ref, unsigned char edge, unsigned char side);
    dtStatus addCopyOfTile(const unsigned char* blob, int size, dtTileRef lastRef);

    TileDynamicLinks* m_dynamicLinks;
    dtNavMeshParams m_params;
    float m_orig[3];
    float m_tileWidth, m_tileHeight;
    int m_maxTiles;
    int m_tileLutSize;
    int m_tileLutMask;
    int m_tileCount;
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    unsigned int m_saltBits;
    unsigned int m_tileBits;
    unsigned int m_polyBits;
    unsigned int m_changeCounter;
    int m_minTileX, m_minTileY, m_maxTileX, m_maxTileY;
};

dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* navmesh);
