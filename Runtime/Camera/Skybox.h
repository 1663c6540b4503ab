#pragma once

// The camera's sky: a unit cube centred on the camera, scaled beyond the far plane and projected
// just in front of it. A six-pass shader is a six-sided sky (face k drawn with pass k from the
// dynamic vertex buffer); any other pass count a cube-map sky (every pass draws all faces in
// immediate mode, the direction of each vertex as its texture coordinate). The Skybox component on
// a camera's game object overrides the render settings' sky material for that camera.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Camera;
namespace Quarn
{
class Material;
}

// 24 vertices, 4 a face, each (x, y, z, u, v): faces +z, -z, +x, -x, +y, -y.
extern const float kSkyboxVB[24][5];

class Skybox : public Behaviour
{
    REGISTER_DERIVED_CLASS(Skybox, Behaviour)

    Skybox(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void AddToManager() override {}
    void RemoveFromManager() override {}

    Quarn::Material* GetMaterial() const;
    void SetMaterial(Quarn::Material* material);

    // Draws the sky for the camera; nothing for a null material. The device's world, view and
    // projection matrices are restored afterwards.
    static void RenderSkybox(Quarn::Material* material, const Camera& camera);

protected:
    ~Skybox() override;

private:
    PPtr<Quarn::Material> m_CustomSkybox;
};

void RegisterClass_Skybox();
