#pragma once

// The sprite renderer: draws one sprite. Part of meshes and geometry; declared here with the
// operations the object model calls. Programs that use them link its implementation.

#include "Runtime/Filters/Renderer.h"

class Sprite;

class SpriteRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SpriteRenderer, Renderer)

    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    PPtr<Sprite> GetSprite() const;

protected:
    ~SpriteRenderer() override;
};

void RegisterClass_SpriteRenderer();
