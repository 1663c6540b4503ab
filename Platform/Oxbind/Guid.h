// System.Guid, as far as scripts use it: a random one (version 4, from the system's random source)
// and its 36-character text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
#pragma once

#include "Platform/Oxbind/String.h"

namespace System
{
struct Guid
{
    int32_t _a = 0;
    int16_t _b = 0;
    int16_t _c = 0;
    uint8_t _d = 0, _e = 0, _f = 0, _g = 0, _h = 0, _i = 0, _j = 0, _k = 0;

    static Guid NewGuid();
    Oxbind::Ref<String> ToString() const;
    OXBIND_STRUCT(Guid)
};
} // namespace System
