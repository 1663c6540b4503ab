#pragma once

// The native side of a script's asset-bundle creation request: an asynchronous operation (scripts
// may yield it; it is done once made) that refers to the bundle it created and carries the flag of
// the bundle's compatibility checks. Nothing in the scripting interface makes one yet; the loading
// code that creates bundles from memory does.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleCreateRequest : public AsyncOperation
{
public:
    explicit AssetBundleCreateRequest(PPtr<AssetBundle> bundle) : m_AssetBundle(bundle) {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0F; }

    PPtr<AssetBundle> m_AssetBundle;
    bool m_EnableCompatibilityChecks = true;
};
