// Path queries on a 200 x 200-polygon maze (20 x 20 tiles): 1,000 seeded start/end pairs, each a
// sliced search run to the end plus findStraightPath, paired in every iteration with the simplest
// loop that finds the same routes: a plain A* with a standard priority queue and hash map over the
// same polygon adjacency, costs between polygon centroids, allocating per query. The maze is a
// spanning tree of its cells, so every route is unique and both sides must return the same
// polygon lists (checked before timing). Goal: the search at most 2 times the plain A*, with no
// allocation per query.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// kMazeSize counts cells along a side, so the maze has 40,000 of them, one polygon each.
const int kMazeSize = 200;
const int kPairs = 1000;
// The goal lies within this many cells of the start in x and z (its route may be much longer).
const int kWindow = 12;
// Used both as the node limit of the query and as the length of the path buffer. It exceeds the
// 40,000 polygons, so neither a search that touches the whole maze nor the longest route can run
// out of room.
const int kMaxNodes = 65535;

struct Pair
{
    dtPolyRef start, end;
    float startPos[3], endPos[3];
};

// Owns the mesh, the query and the plain graph taken from that mesh, so both searches walk the
// same links. Search writes into shared buffers and overwrites the result of the call before it;
// PlainAStar is const and returns a fresh list.
struct Maze
{
    Maze() : grid(NavMeshTiles::MazeScenario(kMazeSize, 116, 0))
    {
        const std::vector<unsigned char> set = NavMeshTiles::GridTileSet(grid);
        mesh = dtAllocNavMesh();
        ok = mesh->initTiles(set.data(), static_cast<int>(set.size())) == DT_SUCCESS;
        query = dtAllocNavMeshQuery(mesh, kMaxNodes);

        // The adjacency and centroids the plain A* walks.
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            // Tile slots without a header hold no polygons.
            if (!tile->header)
                continue;
            // The base reference has zero polygon bits, so OR-ing in the index gives the same
            // reference the links store. That is why a link's ref can be looked up in adjacency
            // directly.
            const dtPolyRef base = mesh->getPolyRefBase(tile);
            for (int p = 0; p < tile->header->polyCount; ++p)
            {
                const dtPoly& poly = tile->polys[p];
                Node& node = adjacency[base | static_cast<dtPolyRef>(p)];
                for (int j = 0; j < poly.vertCount; ++j)
                {
                    // Averages the corners, dividing each term as it is added. For a unit square
                    // from x = 3 to 4 that is 0.75 + 0.75 + 1 + 1 = 3.5, the cell's centre. The y
                    // value at offset 1 is left out.
                    node.cx += tile->verts[poly.verts[j] * 3] / poly.vertCount;
                    node.cz += tile->verts[poly.verts[j] * 3 + 2] / poly.vertCount;
                }
                for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                    node.neighbours.push_back(tile->links[k].ref);
            }
        }

        // The fixed seed and plain modulo, rather than a library distribution, give the same pairs
        // on every run and with any standard library.
        std::mt19937 random(1000);
        while (pairs.size() < kPairs)
        {
            const int sx = static_cast<int>(random() % kMazeSize), sz = static_cast<int>(random() % kMazeSize);
            // The remainder 0 to 24 becomes an offset from -12 to 12; a remainder of 7 gives -5.
            // The cast comes before the subtraction, so the offset is signed.
            const int ex = sx + static_cast<int>(random() % (2 * kWindow + 1)) - kWindow;
            const int ez = sz + static_cast<int>(random() % (2 * kWindow + 1)) - kWindow;
            // Goals outside the maze and goals equal to the start are thrown away and drawn again,
            // so the loop runs until it has kPairs usable pairs.
            if (ex < 0 || ez < 0 || ex >= kMazeSize || ez >= kMazeSize || (ex == sx && ez == sz))
                continue;
            Pair pair;
            pair.start = Cell(sx, sz);
            pair.end = Cell(ex, ez);
            const float s[3] = {static_cast<float>(sx) + 0.5f, 0, static_cast<float>(sz) + 0.5f};
            const float e[3] = {static_cast<float>(ex) + 0.5f, 0, static_cast<float>(ez) + 0.5f};
            std::copy(s, s + 3, pair.startPos);
            std::copy(e, e + 3, pair.endPos);
            pairs.push_back(pair);
        }
        // Sized once for the worst case, so Search never has to grow them. The straight path takes
        // three floats per corner and has room for two corners more than the polygon path has
        // entries.
        path.resize(kMaxNodes);
        straight.resize(3 * (kMaxNodes + 2));
        straightFlags.resize(kMaxNodes + 2);
    }
    ~Maze()
    {
        // The query was created on the mesh, so it goes first.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    dtPolyRef Cell(int gx, int gz) const
    {
        // Tiles are 10 cells wide and numbered row by row. Cell (37, 52) lies in tile (3, 5),
        // which with 20 tiles per row is slot 5 * 20 + 3 = 103.
        const int slot = gz / 10 * grid.tilesX + gx / 10;
        return mesh->encodePolyId(1, static_cast<unsigned int>(slot), static_cast<unsigned int>(NavMeshTiles::PolyIndex(grid, gx, gz)));
    }

    // The search under test: sliced to the end, then the funnel. Returns the polygon count.
    int Search(const Pair& pair, int& expanded, int& corners)
    {
        const dtQueryFilter& f = filter;
        query->initSlicedFindPath(pair.start, pair.end, pair.startPos, pair.endPos, &f);
        int done = 0;
        // The budget is far above the number of nodes, so this single slice finishes the search.
        query->updateSlicedFindPath(1 << 30, &done);
        // Added to, not assigned, as is corners below: callers zero the totals before a batch.
        expanded += done;
        int count = 0;
        // Must come before findStraightPath, which reads the polygon list and count written here.
        query->finalizeSlicedFindPath(path.data(), &count, kMaxNodes);
        int straightCount = 0;
        query->findStraightPath(pair.startPos, pair.endPos, path.data(), count, straight.data(), straightFlags.data(), nullptr,
            &straightCount, kMaxNodes + 2);
        corners += straightCount;
        return count;
    }

    // The plain A*: per-query queue and hash map, costs and heuristic between centroids.
    std::vector<dtPolyRef> PlainAStar(const Pair& pair, int& expanded) const
    {
        struct State
        {
            float cost;
            dtPolyRef parent;
            bool closed;
        };
        using Entry = std::pair<float, dtPolyRef>;
        // std::greater puts the lowest estimate on top; equal estimates are ordered by reference.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        std::unordered_map<dtPolyRef, State> states;
        const Node& goal = adjacency.at(pair.end);
        // Step costs are straight lines between centroids too, so this estimate never exceeds the
        // remaining cost and a closed polygon needs no reopening.
        auto heuristic = [&goal](const Node& n) { return std::hypot(n.cx - goal.cx, n.cz - goal.cz); };
        states[pair.start] = {0, 0, false};
        open.push({heuristic(adjacency.at(pair.start)), pair.start});
        while (!open.empty())
        {
            const dtPolyRef ref = open.top().second;
            open.pop();
            State& state = states[ref];
            // A cheaper route pushes a second entry instead of changing the first, so an outdated
            // entry may surface later and is dropped here.
            if (state.closed)
                continue;
            state.closed = true;
            expanded++;
            if (ref == pair.end)
                break;
            const Node& node = adjacency.at(ref);
            const float cost = state.cost;
            for (dtPolyRef n : node.neighbours)
            {
                const Node& next = adjacency.at(n);
                const float c = cost + std::hypot(next.cx - node.cx, next.cz - node.cz);
                // One look-up both inserts an unseen neighbour and finds a known one.
                auto [it, added] = states.try_emplace(n, State{c, ref, false});
                if (!added)
                {
                    // In a spanning tree the only neighbour already known is the closed parent, so
                    // this skips the step back. The cost test matters only for graphs with loops.
                    if (it->second.closed || c >= it->second.cost)
                        continue;
                    it->second.cost = c;
                    it->second.parent = ref;
                }
                open.push({c + heuristic(next), n});
            }
        }
        std::vector<dtPolyRef> route;
        // Follows the parents back until the start, whose parent is 0. The goal must have been
        // reached, or at() throws; the list is then reversed to run from start to goal like
        // Search's.
        for (dtPolyRef r = pair.end; r; r = states.at(r).parent)
            route.push_back(r);
        std::reverse(route.begin(), route.end());
        return route;
    }

    struct Node
    {
        // Must start at zero, as the constructor sums the corners into them.
        float cx = 0, cz = 0;
        std::vector<dtPolyRef> neighbours;
    };

    NavMeshTiles::Grid grid;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    // Result of loading the tiles; the benchmark reads it before running a query.
    bool ok = false;
    std::unordered_map<dtPolyRef, Node> adjacency;
    std::vector<Pair> pairs;
    std::vector<dtPolyRef> path;
    std::vector<float> straight;
    std::vector<unsigned char> straightFlags;
};

void BM_SlicedSearchAgainstPlainAStar(benchmark::State& state)
{
    Maze maze;
    if (!maze.ok)
    {
        state.SkipWithError("the maze did not load");
        return;
    }
    // Same routes on both sides.
    for (const Pair& pair : maze.pairs)
    {
        int expanded = 0, corners = 0;
        const int count = maze.Search(pair, expanded, corners);
        const std::vector<dtPolyRef> plain = maze.PlainAStar(pair, expanded);
        // The path buffer keeps its full length, so only the first count entries belong to this
        // route.
        if (std::vector<dtPolyRef>(maze.path.begin(), maze.path.begin() + count) != plain)
        {
            state.SkipWithError("the two searches found different routes");
            return;
        }
    }

    int searchExpanded = 0, plainExpanded = 0, corners = 0;
    uint64_t allocations = 0;
    std::vector<double> ratios, searchQps, plainQps;
    BenchmarkReport::RunPaired(state,
        {[&] {
             // Reset on each run, so the totals describe one pass over the pairs and not the sum
             // of the iterations.
             searchExpanded = corners = 0;
             // Read before the clock starts and again after it stops, so the counter calls are not
             // timed. Only this thread's allocations are counted.
             const uint64_t before = GetThreadHeapAllocationCount();
             const auto start = std::chrono::steady_clock::now();
             for (const Pair& pair : maze.pairs)
                 maze.Search(pair, searchExpanded, corners);
             const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
             allocations = GetThreadHeapAllocationCount() - before;
             return seconds;
         },
            [&] {
                plainExpanded = 0;
                const auto start = std::chrono::steady_clock::now();
                for (const Pair& pair : maze.pairs)
                    benchmark::DoNotOptimize(maze.PlainAStar(pair, plainExpanded).size());
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }},
        [&](const BenchmarkReport::PairedSeconds& seconds) {
            // Each ratio comes from two runs of the same iteration, so a slow spell of the machine
            // tends to affect both sides. Above 1 the sliced search is the slower.
            ratios.push_back(seconds.measured / seconds.baseline);
            searchQps.push_back(kPairs / seconds.measured);
            plainQps.push_back(kPairs / seconds.baseline);
            // Only the sliced search counts as the benchmark's own time.
            state.SetIterationTime(seconds.measured);
        });
    state.counters["search/plain"] = BenchmarkReport::Median(ratios);
    state.counters["search_queries_per_s"] = BenchmarkReport::Median(searchQps);
    state.counters["plain_queries_per_s"] = BenchmarkReport::Median(plainQps);
    // Expansions and corners come from the last iteration; the pairs are fixed, so earlier ones
    // did the same work.
    state.counters["search_expanded_per_query"] = static_cast<double>(searchExpanded) / kPairs;
    state.counters["plain_expanded_per_query"] = static_cast<double>(plainExpanded) / kPairs;
    state.counters["corners_per_query"] = static_cast<double>(corners) / kPairs;
    state.counters["search_allocations_per_query"] = static_cast<double>(allocations) / kPairs;
}
BENCHMARK(BM_SlicedSearchAgainstPlainAStar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_SlicedSearchAgainstPlainAStar/manual_time";
    BenchmarkReport::PrintGoal("sliced search + straight path / plain A*, 1,000 routes in a 200 x 200 maze",
        recorder.Counter(name, "search/plain"), 2.0, true);
    // A command-line filter can leave the benchmark out, and then there are no counters to print.
    if (recorder.Find(name))
    {
        std::printf("queries per second: search %.0f, plain A* %.0f; expanded nodes per query: search %.1f, plain A* %.1f; "
                    "allocations per query: %.3f (goal 0)\n",
            recorder.Counter(name, "search_queries_per_s"), recorder.Counter(name, "plain_queries_per_s"),
            recorder.Counter(name, "search_expanded_per_query"), recorder.Counter(name, "plain_expanded_per_query"),
            recorder.Counter(name, "search_allocations_per_query"));
    }
    benchmark::Shutdown();
    return code;
}
