#pragma once

// Run-time set-up of the class registry tables and the instance-id table (queued with
// RegisterRuntimeInitializeAndCleanup, order 0). The class records live until StaticDestroy.
namespace BaseObjectManager
{
void StaticInitialize();
void StaticDestroy();
}
