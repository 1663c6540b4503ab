#pragma once

// Unloading unused assets: one synchronous mark and sweep over every loaded object on the main
// thread. Roots are non-persistent components, asset bundles, DontSave objects, the managers and,
// when script references count, the engine objects scripts reach (static fields, the managed
// objects of script components). Non-persistent game objects and transforms are never unloaded.
// Everything else left unmarked is destroyed in one batch; then the persistent manager lets go of
// the files it no longer needs, and two console lines report the counts and times.

void GarbageCollectSharedAssets(bool includeScriptReferences);
