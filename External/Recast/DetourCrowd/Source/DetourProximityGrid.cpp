/*
 * Files each added box under the grid cells it covers, while the pool has room, and answers box
 * queries with the ids found in the overlapping cells. Items live in a fixed pool and form linked
 * lists by pool index, one list per hash bucket, so a rebuild allocates nothing. init comes first;
 * each rebuild then calls resetCellSize, which also empties the grid, and addItem for each box
 * before any queryItems.
 */
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"

#include <cmath>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

dtProximityGrid* dtAllocProximityGrid()
{
    void* mem = dtAlloc(sizeof(dtProximityGrid));
    return mem ? new (mem) dtProximityGrid : nullptr;
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (!grid)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_buckets);
    dtFree(m_pool);
}

bool dtProximityGrid::init(int poolSize)
{
    // The cap keeps the highest index at 65534, clear of the kNone end marker. Bucket counts are
    // powers of two for the mask in hash: a pool of 100 gets 128 buckets.
    poolSize = dtClamp(poolSize, 1, kMaxPool);
    const int buckets = static_cast<int>(dtNextPow2(static_cast<unsigned int>(poolSize)));
    Item* pool = static_cast<Item*>(dtAlloc(sizeof(Item) * static_cast<size_t>(poolSize)));
    uint16_t* bucketArray = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(buckets)));
    if (!pool || !bucketArray)
    {
        dtFree(pool);
        dtFree(bucketArray);
        return false;
    }
    // The old arrays go only after both new ones exist, so a failed init leaves the grid as it
    // was.
    dtFree(m_pool);
    dtFree(m_buckets);
    m_pool = pool;
    m_poolSize = poolSize;
    m_buckets = bucketArray;
    m_bucketsSize = buckets;
    m_invCellSizeX = m_invCellSizeZ = 1.0f;
    clear();
    return true;
}

void dtProximityGrid::clear()
{
    for (int i = 0; i < m_bucketsSize; ++i)
        m_buckets[i] = kNone;
    m_poolHead = 0;
    // A minimum above the maximum means empty: a query clipped to these bounds has no cells to
    // loop over.
    m_bounds[0] = m_bounds[1] = 0xffff;
    m_bounds[2] = m_bounds[3] = -0xffff;
}

void dtProximityGrid::resetCellSize(float sizeX, float sizeZ)
{
    clear();
    m_invCellSizeX = 1.0f / sizeX;
    m_invCellSizeZ = 1.0f / sizeZ;
}

namespace
{
// The cell of a coordinate, converted only once it lies in the int range: a NaN (an infinite size
// makes the inverse cell size 0, and infinity times 0 is NaN) goes to the low end, infinities to
// the ends. The cell size follows the largest item, so real boxes stay a few cells wide.
int CellOf(float scaled)
{
    const float limit = 16777216.0f;
    // floor rather than a plain cast, so that -0.5 lands in cell -1 instead of sharing cell 0 with
    // 0.5.
    const float v = std::floor(scaled);
    if (!(v >= -limit))
        return -static_cast<int>(limit);
    if (!(v <= limit))
        return static_cast<int>(limit);
    return static_cast<int>(v);
}
} // namespace

int dtProximityGrid::cellX(float x) const
{
    return CellOf(x * m_invCellSizeX);
}

int dtProximityGrid::cellZ(float z) const
{
    return CellOf(z * m_invCellSizeZ);
}

int dtProximityGrid::hash(int x, int y) const
{
    // Unsigned products wrap without undefined behaviour, negative cells included. Different cells
    // can share a bucket, so readers compare the item's x and y too.
    const unsigned int h = (static_cast<unsigned int>(x) * 73856093u) ^ (static_cast<unsigned int>(y) * 19349663u);
    return static_cast<int>(h & static_cast<unsigned int>(m_bucketsSize - 1));
}

void dtProximityGrid::addItem(uint16_t id, float minx, float minz, float maxx, float maxz)
{
    if (!m_pool)
        return;
    // With a cell size of 2, a box from 1 to 5 in x covers cells 0 to 2 and takes three pool items
    // per row.
    const int ix0 = cellX(minx), iy0 = cellZ(minz), ix1 = cellX(maxx), iy1 = cellZ(maxz);
    m_bounds[0] = dtMin(m_bounds[0], ix0);
    m_bounds[1] = dtMin(m_bounds[1], iy0);
    m_bounds[2] = dtMax(m_bounds[2], ix1);
    m_bounds[3] = dtMax(m_bounds[3], iy1);
    for (int y = iy0; y <= iy1; ++y)
    {
        for (int x = ix0; x <= ix1; ++x)
        {
            // A full pool drops the rest of this frame's cells.
            if (m_poolHead >= m_poolSize)
                return;
            const int idx = m_poolHead++;
            Item& item = m_pool[idx];
            item.id = id;
            item.x = x;
            item.y = y;
            const int h = hash(x, y);
            item.next = m_buckets[h];
            m_buckets[h] = static_cast<uint16_t>(idx);
        }
    }
}

int dtProximityGrid::queryItems(float minx, float minz, float maxx, float maxz, uint16_t* ids, int maxIds, unsigned char direction) const
{
    if (!m_pool || maxIds <= 0)
        return 0;
    // Clipping to the occupied bounds keeps a huge query box from walking empty cells.
    const int ix0 = dtMax(m_bounds[0], cellX(minx));
    const int iy0 = dtMax(m_bounds[1], cellZ(minz));
    const int ix1 = dtMin(m_bounds[2], cellX(maxx));
    const int iy1 = dtMin(m_bounds[3], cellZ(maxz));
    int n = 0;

    // One cell holds an id once if each id is added once per rebuild, so this path does without
    // the duplicate check.
    if (ix0 == ix1 && iy0 == iy1)
    {
        for (uint16_t i = m_buckets[hash(ix0, iy0)]; i != kNone; i = m_pool[i].next)
        {
            const Item& item = m_pool[i];
            if (item.x == ix0 && item.y == iy0)
            {
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
        return n;
    }

    // Bit 0 walks x from the high end and bit 1 does so for y. The order matters when maxIds cuts
    // the result short: cells 3 to 5 with bit 0 set are read 5, 4, 3.
    const bool backX = (direction & 1) != 0;
    const bool backY = (direction & 2) != 0;
    for (int dy = 0; dy <= iy1 - iy0; ++dy)
    {
        const int y = backY ? iy1 - dy : iy0 + dy;
        for (int dx = 0; dx <= ix1 - ix0; ++dx)
        {
            const int x = backX ? ix1 - dx : ix0 + dx;
            for (uint16_t i = m_buckets[hash(x, y)]; i != kNone; i = m_pool[i].next)
            {
                const Item& item = m_pool[i];
                if (item.x != x || item.y != y)
                    continue;
                bool seen = false;
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
    }
    return n;
}
