#pragma once
// Native rendering plug-ins: they learn the main display's surface and when it is rebuilt,
// rotated and resolved. The protocol's optional methods are virtuals with empty defaults (calling
// one a plug-in does not implement does what not calling it would); mainDisplayInited is required.

#include <memory>
#include <vector>
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/UIKit/NSObject.h"

struct QuarnDisplaySurfaceBase;
struct RenderingSurfaceParams;

// The protocol.
class RenderPluginDelegateProtocol : public LifeCycleListener
{
public:
    virtual void MainDisplayInited(QuarnDisplaySurfaceBase* surface) = 0;
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnOrientationChange(int) {}
    virtual void OnFrameResolved() {}
};

// The base class: keeps the surface and listens to the life cycle.
class RenderPluginDelegate : public NSObject, public RenderPluginDelegateProtocol
{
public:
    ~RenderPluginDelegate() override;
    void MainDisplayInited(QuarnDisplaySurfaceBase* surface) override;

    // Events that relaying plug-ins pass on; the shell itself never sends them.
    virtual void OnDidBecomeActive() {}
    virtual void OnWillResignActive() {}
    virtual void OnDidReceiveMemoryWarning() {}
    virtual void OnWillTerminate() {}

    QuarnDisplaySurfaceBase* mainDisplaySurface = nullptr; // not owned
};

// Fans every notification out to its elements, in array order. Every element must conform to
// the protocol; one that does not is a programming error.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    std::vector<std::shared_ptr<NSObject>> delegateArray;

    void MainDisplayInited(QuarnDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnOrientationChange(int orientation) override;
    void OnFrameResolved() override;
    void OnDidBecomeActive() override;
    void OnWillResignActive() override;
    void OnDidReceiveMemoryWarning() override;
    void OnWillTerminate() override;

private:
    template <class Call>
    void CallOnArray(const Call& call);
};
