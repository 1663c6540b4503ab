#pragma once

// Cluster rendering does not exist on this platform: the interface is always null and the player
// loop skips its work.

class IClusterRenderer
{
public:
    virtual ~IClusterRenderer() {}
};

IClusterRenderer* GetIClusterRenderer();
