/*
 * Reorders a canvas's records so that those sharing material and texture end up side by side,
 * without changing what is drawn over what where they overlap. PrepareDepthEntries gives each
 * record a batch depth from the earlier records it overlaps, SortForBatching sorts by these
 * entries and copies out the drawable records, and PrepareBatches then joins equal neighbours into
 * runs. The runs point into the sorted array, so that array must outlive them.
 */
#include "Runtime/UI/Batching.h"

#include <algorithm>

#include "Runtime/UI/CanvasData.h"

namespace UI
{
namespace
{
// Records are tested against the union of each group of this many earlier records first.
const int kGroupSize = 16;

// A canvas record counts even without vertices or material, since it holds a place in the draw
// order.
bool IsDrawable(const UIInstruction& record)
{
    return (record.vertexCount != 0 && record.material != 0) || record.isCanvas;
}

// Touching rectangles overlap.
bool Overlaps(const Rectf& a, const Rectf& b)
{
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

Rectf Union(const Rectf& a, const Rectf& b)
{
    const float left = std::min(a.x, b.x);
    const float bottom = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y + a.height, b.y + b.height);
    return Rectf(left, bottom, right - left, top - bottom);
}
} // namespace

// A record must lie at least as deep as each earlier one it overlaps, and one deeper if material
// or texture differs. If A has depth 0 and B, of another material, overlaps it, B gets 1; a later
// record like A gets 2 if it overlaps B, but 0 if it touches only A, and can then join A's run.
void PrepareDepthEntries(const UIInstruction* records, int count, DepthSortEntry* entries)
{
    // Unions of the drawable records of each group; a group with none has no union.
    dynamic_array<Rectf> unions(kMemTempAlloc);
    dynamic_array<bool> groupUsed(kMemTempAlloc);
    unions.resize_uninitialized(size_t(count + kGroupSize - 1) / kGroupSize);
    groupUsed.resize_initialized(unions.size(), false);
    for (int i = 0; i < count; ++i)
    {
        const UIInstruction& record = records[i];
        DepthSortEntry& entry = entries[i];
        entry.instructionIndex = i;
        entry.depth = record.depth;
        entry.material = record.material;
        entry.texture = record.texture;
        if (!IsDrawable(record))
        {
            entry.batchDepth = -1;
            continue;
        }
        int batchDepth = 0;
        // Rounded up to include the group still being filled: record 16 tests one group, record 17
        // tests two.
        const int groups = (i + kGroupSize - 1) / kGroupSize;
        for (int g = 0; g < groups; ++g)
        {
            // A record clear of the union is clear of every member, so up to 16 tests are skipped.
            // The flag is read first because an unused group's union is uninitialized.
            if (!groupUsed[g] || !Overlaps(unions[g], record.canvasRect))
                continue;
            // In the unfinished group, stop before the record itself; later entries aren't filled
            // in yet.
            const int end = std::min(i, (g + 1) * kGroupSize);
            for (int k = g * kGroupSize; k < end; ++k)
            {
                const DepthSortEntry& earlier = entries[k];
                if (earlier.batchDepth < 0 || !Overlaps(records[k].canvasRect, record.canvasRect))
                    continue;
                const bool same = earlier.material == record.material && earlier.texture == record.texture;
                batchDepth = std::max(batchDepth, same ? earlier.batchDepth : earlier.batchDepth + 1);
            }
        }
        entry.batchDepth = batchDepth;
        const int group = i / kGroupSize;
        // Grown only after the record's own tests, so it never meets itself.
        unions[group] = groupUsed[group] ? Union(unions[group], record.canvasRect) : record.canvasRect;
        groupUsed[group] = true;
    }
}

// out needs room for count records, as all may be drawable. Returns how many were copied; records
// itself keeps its order.
unsigned SortForBatching(const UIInstruction* records, int count, UIInstruction* out)
{
    if (count <= 0)
        return 0;
    dynamic_array<DepthSortEntry> entries(kMemTempAlloc);
    entries.resize_uninitialized(size_t(count));
    PrepareDepthEntries(records, count, entries.data());
    std::sort(entries.begin(), entries.end());
    unsigned copied = 0;
    for (const DepthSortEntry& entry : entries)
        if (entry.batchDepth != -1)
            out[copied++] = records[entry.instructionIndex];
    return copied;
}

// Appends one run for each stretch of neighbours with equal material and texture; materials A, A,
// B, A with one texture give runs of 2, 1 and 1.
void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& batches)
{
    for (const UIInstruction* record = first; record < end;)
    {
        BatchInstructions batch = {record->vertexCount, record, 1, !record->isCanvas};
        const UIInstruction* next = record + 1;
        // A canvas record is always a run of its own: it takes in no neighbour and ends the run
        // before it.
        if (!record->isCanvas)
            for (; next < end && !next->isCanvas && next->material == record->material && next->texture == record->texture; ++next)
            {
                batch.vertexCount += next->vertexCount;
                ++batch.count;
            }
        batches.push_back(batch);
        record = next;
    }
}
} // namespace UI
