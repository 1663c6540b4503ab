#pragma once

// The two animation bindings of renderers: object-reference curves on "m_Materials.Array.data[N]"
// swap the material in slot N, and float curves on "material.<name>[.<component>]" write into the
// renderer's own property block, so that the shared material is never changed.

#include <cstdint>

enum
{
    kRendererMaterialPPtrBinding = 21,
    kRendererMaterialPropertyBinding = 22,
};

// Material-property attribute word: bits 0-27 the property (name hash in a generic binding, index
// in a bound curve), bits 28-29 the component, bits 30-31 the kind.
enum RendererMaterialPropertyKind
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};

// Created by the renderer class's initialise hook and registered for class Renderer; freed by its
// clean-up hook.
void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
