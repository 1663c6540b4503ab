/*
 * Gathers per-frame rendering counters, frame times and an estimate of screen memory.
 * BeginFrameStats marks a start time that either the client or the render end call turns into
 * elapsed time. The two copy methods take separate halves, so one object can combine client and
 * render figures from different sources.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

#include "Runtime/Utilities/SystemInfo.h"

void GfxDeviceStats::SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP, int depthBPP,
                                     int antiAliasing)
{
    m_Screen.width = width;
    m_Screen.height = height;
    // A negative value keeps the earlier setting; zero is stored.
    if (backBufferBPP >= 0)
        m_Screen.backBufferBPP = backBufferBPP;
    if (frontBufferBPP >= 0)
        m_Screen.frontBufferBPP = frontBufferBPP;
    if (depthBPP >= 0)
        m_Screen.depthBPP = depthBPP;
    if (antiAliasing >= 0)
        m_Screen.antiAliasing = antiAliasing;
    // Depths count as bytes per pixel, and samples multiply back buffer and depth only: 100x100 at
    // 4 bytes each gives 360000 with antiAliasing 4, and 120000 with 0 or 1.
    m_Screen.screenBytes = width * height *
        (m_Screen.frontBufferBPP + std::max(m_Screen.antiAliasing, 1) * (m_Screen.backBufferBPP + m_Screen.depthBPP));
}

// Leaves the screen values and both accumulated frame times untouched.
void GfxDeviceStats::ResetFrame()
{
    m_State = StateStats();
    m_Draw = DrawStats();
    m_ShadowCasters = 0;
    m_Batch = BatchStats();
    m_Skin = SkinStats();
    m_DrawTime = 0;
    m_BatchTime = 0;
    m_Further = 0;
    m_Client = ClientStats();
}

void GfxDeviceStats::ResetClientStats()
{
    m_Client = ClientStats();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_InsideFrame = true;
    m_FrameStart = GetTimeSinceStartup();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_InsideFrame = false;
    // Adds up until reset: frames of 0.25 and 0.5 give 0.75.
    m_ClientFrameTime += float(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_InsideFrame = false;
    m_RenderFrameTime += float(GetTimeSinceStartup() - m_FrameStart);
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& from)
{
    m_State = from.m_State;
    m_Draw = from.m_Draw;
    m_ShadowCasters = from.m_ShadowCasters;
    m_Batch = from.m_Batch;
    m_Skin = from.m_Skin;
    m_DrawTime = from.m_DrawTime;
    m_BatchTime = from.m_BatchTime;
    m_Further = from.m_Further;
    m_RenderFrameTime = from.m_RenderFrameTime;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& from)
{
    m_Client = from.m_Client;
    m_ClientFrameTime = from.m_ClientFrameTime;
}
