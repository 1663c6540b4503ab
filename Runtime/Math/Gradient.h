#pragma once
// Colour gradient: up to eight colour keys and eight alpha keys on a 0…65535 time axis, with
// 8-bit channels. Colours and alphas are interpolated linearly between neighbouring keys.

#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFlags.h"

// A gradient flattened for evaluation in bulk: one sorted list of the distinct key times with
// the full colour at each, and per segment i the scale that makes
// ((t − keyTimes[i−1]) · timeScales[i]) >> 16 the fraction of the segment in 1/256 units.
struct OptimizedGradient
{
    enum { kMaxKeys = 16 };

    ColorRGBA32 keyColors[kMaxKeys];
    uint32_t keyTimes[kMaxKeys];
    uint32_t timeScales[kMaxKeys]; // entry 0 is not written
    uint32_t keyCount;
};

class GradientNEW
{
public:
    enum { kMaxNumKeys = 8 };

    // Two white, opaque keys of each kind at 0 and 65535.
    GradientNEW();
    ~GradientNEW() {}

    void InitializeOptimized(OptimizedGradient& out) const;

    // 68 bytes: the eight colours, the colour and alpha key times, the two counts, padding.
    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_KeyColors[i], kKeyNames[i], kHideInEditorMask);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_ColorKeyTimes[i], kColorTimeNames[i], kHideInEditorMask);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaKeyTimes[i], kAlphaTimeNames[i], kHideInEditorMask);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kHideInEditorMask);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kHideInEditorMask);
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            RepairAfterRead();
    }
    // A stored count of 0 or 1 becomes two keys at 0 and 65535 holding key 0's value; a count
    // above eight (damaged data) becomes eight.
    void RepairAfterRead();

    // Colour key i is in the r, g, b bytes of m_KeyColors[i], alpha key i in its a byte.
    ColorRGBA32 m_KeyColors[kMaxNumKeys];
    uint16_t m_ColorKeyTimes[kMaxNumKeys]; // ascending; 0 = start, 65535 = end
    uint16_t m_AlphaKeyTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
