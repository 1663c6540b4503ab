#pragma once

// Helpers for the neighbours of the renderer base in tests: a concrete renderer base for catalogue
// stubs, property-name interning and the reset of the render scene.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"

class Texture;

// The concrete base the class catalogue gives renderer classes it has no implementation for.
class CatalogueRendererBase : public Renderer
{
public:
    CatalogueRendererBase(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}

protected:
    ~CatalogueRendererBase() override {}
};

// Interns a property name (the real interning table).
Lumaform::FastPropertyName RegisterTestPropertyName(const char* name);

// Empties the render scene (interned property names stay).
void ResetRenderingSeams();
