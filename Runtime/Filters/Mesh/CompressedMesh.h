#pragma once
// The compressed stored form of a mesh: eleven bit-packed vectors. Stand-in until issue 42, which
// packs and unpacks them: only the stored form exists here, so that the field can be written
// empty and read past.

#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemVertexData};
    uint8_t m_BitSize = 0;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)
};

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

    QUARN_DECLARE_SERIALIZE_NO_PPTR(CompressedMesh)
};
