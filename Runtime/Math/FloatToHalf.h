#pragma once

#include <atomic>
#include <cstdint>

// 32-bit float to 16-bit half float through two tables indexed by the float's exponent byte.
// The mantissa is truncated (rounded toward zero), not rounded to nearest.
class FloatToHalfConverter
{
public:
    uint16_t halfBase[256];
    uint8_t mantissaShift[256];
    // Set only after both tables are complete; readers acquire it.
    std::atomic<bool> tablesReady;

    // Fills both tables and sets tablesReady. Only one thread ever writes the tables: a
    // call while they are ready or being filled by another thread does nothing.
    void InitializePrecomputeTables();

    void Convert(const float& in, unsigned short& out);
    // count conversions; count 0 converts nothing.
    void Convert(unsigned long count, const float* in, unsigned short* out);

private:
    // Claimed by the one thread that fills the tables. Until they are ready, conversions
    // compute the table entry they need directly, so no thread waits and none reads a
    // table another thread is writing.
    std::atomic<bool> m_Filling;

    bool EnsureTables()
    {
        if (tablesReady.load(std::memory_order_acquire))
            return true;
        InitializePrecomputeTables();
        return tablesReady.load(std::memory_order_acquire);
    }
};

// The process-wide converter: zero-filled at start, it fills its tables on first use.
extern FloatToHalfConverter g_FloatToHalf;

// Start-up hook for floating-point exception masks; this platform keeps the defaults.
void InitFloatExceptions();
