#pragma once

// The baked light-probe set of a scene. Part of cameras and lighting; declared here as far as the
// lightmap settings refer to it.

#include "Runtime/BaseClasses/NamedObject.h"

class LightProbes : public NamedObject
{
public:
    static const char* GetClassStringStatic() { return "LightProbes"; }

protected:
    ~LightProbes() override {}
};
