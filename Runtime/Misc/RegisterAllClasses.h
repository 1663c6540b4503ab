#pragma once

// The start-up list of the engine's classes: leaves each class's registration callbacks with the
// class registry, in the bindings' order.
void RegisterAllClasses();
