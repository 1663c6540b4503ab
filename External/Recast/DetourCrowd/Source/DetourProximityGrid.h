#pragma once
// A hashed 2D grid the crowd rebuilds each frame to find the agents and obstacles near each agent.
// Cell coordinates are 32-bit, so items far from the origin do not alias other cells' coordinates.

#include <cstdint>

class dtProximityGrid
{
public:
    struct Item
    {
        uint16_t id;
        uint16_t next; // pool index of the next item in the same bucket, 0xffff at the end
        int32_t x, y;
    };
    static const uint16_t kNone = 0xffff;
    static const int kMaxPool = 65535;

    dtProximityGrid() = default;
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    bool init(int poolSize);
    void resetCellSize(float sizeX, float sizeZ);
    void addItem(uint16_t id, float minx, float minz, float maxx, float maxz);
    int queryItems(float minx, float minz, float maxx, float maxz, uint16_t* ids, int maxIds, unsigned char direction) const;

    int getPoolSize() const { return m_poolSize; }
    int getPoolHead() const { return m_poolHead; }
    int getBucketCount() const { return m_bucketsSize; }
    const int* getBounds() const { return m_bounds; }

private:
    void clear();
    int cellX(float x) const;
    int cellZ(float z) const;
    int hash(int x, int y) const;

    float m_invCellSizeX = 1.0f;
    float m_invCellSizeZ = 1.0f;
    Item* m_pool = nullptr;
    int m_poolHead = 0;
    int m_poolSize = 0;
    uint16_t* m_buckets = nullptr;
    int m_bucketsSize = 0;
    int m_bounds[4] = {0xffff, 0xffff, -0xffff, -0xffff};
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);
