// QuarnEngine.YieldInstruction and QuarnEngine.Coroutine: the handle of a running coroutine, made
// only by the engine, whose finaliser gives the native coroutine back. The other yield
// instructions come with the coroutine classes.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class YieldInstruction : public System::Object
{
    OXBIND_CLASS(YieldInstruction, System::Object)
};

class Coroutine : public YieldInstruction
{
    OXBIND_CLASS(Coroutine, YieldInstruction)
public:
    // The native coroutine; the engine reads it in place.
    void* m_Ptr = nullptr;

    // The collector's finaliser; callable directly where a test stands in for the collector.
    void Finalize() override;

private:
    void ReleaseCoroutine();
};
} // namespace QuarnEngine
