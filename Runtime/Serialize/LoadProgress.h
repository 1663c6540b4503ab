#pragma once

// Progress of a bulk load: one item per object asked for, whether it was read or skipped.
struct LoadProgress
{
    float* progress = nullptr; // where the progress is written; may be null
    float share = 1.0f;        // the load's share of the progress bar
    float totalItems = 0.0f;
    float processedItems = 0.0f;

    // One item done: writes processed * share / total (1 when there is nothing to do).
    void ItemProcessed();
};
