#pragma once

// Recording stand-ins for the neighbours of the renderer base and the lightmap settings until their
// subsystems exist: the animation binding cache keeps what the engine handed it in a process-wide
// record that tests read and set.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"

class IAnimationBinding;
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

struct AnimationBindingSeam
{
    struct Registration
    {
        int classID;
        int customType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

AnimationBindingSeam& GetAnimationBindingSeam();
// The binding registered last for (class, custom type), or null.
IAnimationBinding* FindTestAnimationBinding(int classID, int customType);

// Clears every record above (interned property names stay).
void ResetRenderingSeams();
