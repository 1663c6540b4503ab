#pragma once
// What a layer of an animator is playing, as scripts read it: the words of the script's own record,
// in its order. Apart from the animator so that the script bindings can name it without the
// animator's header.

#include <cstdint>

struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    float m_NormalizedTime;
    float m_Length;
    int32_t m_Tag;
    int32_t m_Loop;
};
