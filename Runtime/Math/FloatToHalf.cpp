#include "Runtime/Math/FloatToHalf.h"

#include <cstring>

// Zero-initialised before any code runs: no tables yet.
FloatToHalfConverter g_FloatToHalf;

// The two table entries of one float exponent byte.
static void TableEntry(int i, uint16_t& base, uint8_t& shift)
{
    int e = i - 127;
    if (e < -24)
    {
        // Too small even for a half denormal: signed zero.
        base = 0;
        shift = 24;
    }
    else if (e <= -15)
    {
        // Half denormals: the implicit one lands inside the mantissa.
        base = uint16_t(0x400 >> (-e - 14));
        shift = uint8_t(-e - 1);
    }
    else if (e <= 15)
    {
        base = uint16_t((e + 15) << 10);
        shift = 13;
    }
    else if (e < 128)
    {
        // Too large: signed infinity.
        base = 0x7C00;
        shift = 24;
    }
    else
    {
        // Infinity and NaN keep the top ten mantissa bits.
        base = 0x7C00;
        shift = 13;
    }
}

void FloatToHalfConverter::InitializePrecomputeTables()
{
    bool expected = false;
    if (!m_Filling.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return;
    if (!tablesReady.load(std::memory_order_acquire))
    {
        for (int i = 0; i < 256; ++i)
            TableEntry(i, halfBase[i], mantissaShift[i]);
        tablesReady.store(true, std::memory_order_release);
    }
    // m_Filling stays set: the tables are written once per converter.
}

void FloatToHalfConverter::Convert(const float& in, unsigned short& out)
{
    Convert(1, &in, &out);
}

void FloatToHalfConverter::Convert(unsigned long count, const float* in, unsigned short* out)
{
    if (count == 0)
        return;
    bool ready = EnsureTables();
    for (unsigned long k = 0; k < count; ++k)
    {
        uint32_t bits;
        std::memcpy(&bits, &in[k], sizeof(bits));
        uint32_t x = (bits >> 23) & 0xFF;
        uint16_t base;
        uint8_t shift;
        if (ready)
        {
            base = halfBase[x];
            shift = mantissaShift[x];
        }
        else
        {
            TableEntry(int(x), base, shift);
        }
        out[k] = uint16_t(((bits >> 16) & 0x8000) | base | ((bits & 0x7FFFFF) >> shift));
    }
}

void InitFloatExceptions()
{
}
