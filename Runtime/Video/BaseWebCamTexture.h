#pragma once

// The web-camera texture's requests: size and frame rate (0 lets the platform choose) and the
// device by name (empty: the first device).

#include <string>

#include "Runtime/Video/BaseVideoTexture.h"

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    typedef BaseVideoTexture Super;
    using BaseVideoTexture::BaseVideoTexture;

    virtual bool IsRunning() const = 0;

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDevice() const { return m_DeviceName; }

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};
