#pragma once
// Flat-shaded faces (positions and normals) drawn by intermediate renderers, for the read-back tests
// of lighting on the OpenGL ES devices.

#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;
class IntermediateRenderer;
class VBO;
namespace Quarn
{
class Material;
}

// Four corners and the normal they share.
struct Face
{
    std::array<Vector3f, 4> corners;
    Vector3f normal;
};

// The six faces of a cube of side 1 centred at `center`.
std::vector<Face> CubeFaces(const Vector3f& center);

// Vertex buffers of the faces added to the scene's intermediate renderers (each Add answers its
// renderer); Clear deletes them (the caller clears the renderers first).
class FaceMeshes
{
public:
    IntermediateRenderer& Add(GfxDevice& device, const std::vector<Face>& faces, const Matrix4x4f& world, Quarn::Material& material,
             int layer, bool receiveShadows, bool castShadows = false);
    // Indexed triangles of (position, normal) vertices, six floats each.
    IntermediateRenderer& AddTriangles(GfxDevice& device, const std::vector<float>& vertices, const std::vector<uint16_t>& indices,
                      const Matrix4x4f& world, Quarn::Material& material, int layer, bool receiveShadows,
                      bool castShadows = false);
    void Clear(GfxDevice& device);

private:
    std::vector<VBO*> m_VBOs;
};
