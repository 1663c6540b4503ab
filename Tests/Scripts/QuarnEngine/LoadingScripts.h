// Test script of loading by path: the build's resources and an asset bundle among them.
#pragma once

#include "Tests/Scripts/QuarnEngine/TestScripts.h"

namespace QuarnEngineTests
{
class ResourceProbe : public MonoBehaviour
{
    OXBIND_CLASS(ResourceProbe, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
