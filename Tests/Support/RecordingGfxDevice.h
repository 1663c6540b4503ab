#pragma once
// A device without a graphics API (renderer id 4) that records the calls callers make, for tests of
// code that draws through the device.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

class RecordingGfxDevice : public GfxDevice
{
public:
    RecordingGfxDevice() { OnCreate(); }

    void InvalidateState() override { m_Calls.push_back("InvalidateState"); }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_States.Create(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_States.Create(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_States.Create(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_States.Create(state); }
    void SetBlendState(const DeviceBlendState*, float) override { m_Calls.push_back("SetBlendState"); }
    void SetRasterState(const DeviceRasterState*) override { m_Calls.push_back("SetRasterState"); }
    void SetDepthState(const DeviceDepthState*) override { m_Calls.push_back("SetDepthState"); }
    void SetStencilState(const DeviceStencilState*, int) override { m_Calls.push_back("SetStencilState"); }
    void SetShadersMainThread(SubProgram**, const Lumaform::PropertySheet*) override
    {
        m_Calls.push_back("SetShadersMainThread");
    }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    const DeviceStateCache& States() const { return m_States; }

private:
    DeviceStateCache m_States;
    std::vector<std::string> m_Calls;
};

// Registers a creator for renderer 4 that makes a recording device.
void RegisterRecordingGfxDevice();
