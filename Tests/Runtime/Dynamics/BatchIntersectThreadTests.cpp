// Batches of rays from several worker threads at once give what one thread gets.

#include "Tests/Runtime/Dynamics/PhysicsQueriesFixture.h"

#include <thread>

// 400 rays drop through a grid of 49 boxes, first in one batch and then in four batches of 100 at
// once, and the ids must match in value and order.
TEST_F(PhysicsQueriesTest, BatchesOnFourThreadsEqualTheSerialResult)
{
    for (int x = -3; x <= 3; ++x)
        for (int z = -3; z <= 3; ++z)
            NewStaticBox("Box", Vector3f(float(x) * 2.0F, 0, float(z) * 2.0F));
    dynamic_array<BatchedRaycast> rays;
    for (int i = 0; i < 400; ++i)
    {
        const float x = float(i % 20) * 0.7F - 7.0F;
        const float z = float(i / 20) * 0.7F - 7.0F;
        rays.push_back(BatchedRaycast{i, Vector3f(x, 5, z), Vector3f(x, -5, z)});
    }
    const std::vector<int> serial = BatchIDs(rays, 0, rays.size(), false);
    int hits = 0;
    for (int id : serial)
        hits += id != -1 ? 1 : 0;
    // The bounds make sure that hits and misses both occur, so the comparison cannot pass on
    // uniform results.
    ASSERT_GT(hits, 50);
    ASSERT_LT(hits, 400);

    std::vector<int> parts[4];
    std::vector<std::thread> workers;
    // Each worker captures its own copy of t and writes only parts[t]; t = 3 covers rays 300 to
    // 399.
    for (size_t t = 0; t < 4; ++t)
        workers.emplace_back([&, t] { parts[t] = BatchIDs(rays, t * 100, (t + 1) * 100, false); });
    for (std::thread& worker : workers)
        worker.join();
    std::vector<int> threaded;
    for (const std::vector<int>& part : parts)
        threaded.insert(threaded.end(), part.begin(), part.end());
    EXPECT_EQ(threaded, serial);
}
