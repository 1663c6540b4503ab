#pragma once
// The compressed stored form of a mesh: eleven bit-packed vectors.

#include <string>

#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Mesh;

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    // Packs the mesh's indices, vertex channels and bone weights at level 1, 2 or 3.
    void Compress(const Mesh& mesh, int level);
    // Rebuilds the mesh's indices, vertices, bind poses (when stored) and bone weights. Packed data
    // that does not fit a mesh leaves the mesh as it was, says why in problem and returns false.
    bool Decompress(Mesh& mesh, std::string& problem) const;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(CompressedMesh)
};
