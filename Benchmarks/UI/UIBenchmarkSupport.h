#pragma once
// What the canvas UI's benchmark programs share: an engine with the UI module's own classes, and the
// wall-clock seconds of one piece of work.

#include <chrono>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"

inline EngineBootstrapOptions UIEngineOptions()
{
    ClassRegistrationContext context;
    RegisterUIClasses(context);
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (id != ClassID_RectTransform && id != ClassID_Canvas)
            options.classIDs.push_back(id);
    return options;
}

template<class Work>
double SecondsOf(const Work& work)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
