// Shared by the forward loop's sort tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

// The loop's sort of the entries it holds gives exactly the comparators' order.
inline void ExpectSortedAsTheComparators(ForwardShaderRenderLoop& loop, bool opaque)
{
    std::vector<RenderPassData> expected(loop.m_RenderPasses.begin(), loop.m_RenderPasses.end());
    if (opaque)
        std::sort(expected.begin(), expected.end(), ForwardShaderRenderLoop::RenderObjectSorter<true>{&loop});
    else
        std::sort(expected.begin(), expected.end(), ForwardShaderRenderLoop::RenderObjectSorter<false>{&loop});
    loop.Sort(opaque);
    ASSERT_EQ(loop.m_RenderPasses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(loop.m_RenderPasses[i].roIndex == expected[i].roIndex &&
                    loop.m_RenderPasses[i].data == expected[i].data)
            << "entry " << i;
}
