// How the math value types are stored: visited like structures, with their own fields.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// Vectors, rotations and the float colour mark their own node in type trees, wherever they are
// stored; the fields inside inherit the mark.
template<class TransferFunction>
inline void MarkSmallValueNode(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsProxyTransfer)
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
}

template<class T, size_t kMinSize>
struct SerializeTraitsForValueType
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = kMinSize;
    static constexpr bool kIsBlockCopyable = false;
};

template<>
struct SerializeTraits<Vector2f> : SerializeTraitsForValueType<Vector2f, 8>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        MarkSmallValueNode(transfer);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<Vector3f> : SerializeTraitsForValueType<Vector3f, 12>
{
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        MarkSmallValueNode(transfer);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

// Vector4f and Quaternionf: "x", "y", "z", "w".
template<class T, const char* (*TypeName)()>
struct SerializeTraitsForXYZW : SerializeTraitsForValueType<T, 16>
{
    static const char* GetTypeString() { return TypeName(); }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        MarkSmallValueNode(transfer);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

inline const char* SerializeVector4fTypeName() { return "Vector4f"; }
inline const char* SerializeQuaternionfTypeName() { return "Quaternionf"; }
template<> struct SerializeTraits<Vector4f> : SerializeTraitsForXYZW<Vector4f, SerializeVector4fTypeName> {};
template<> struct SerializeTraits<Quaternionf> : SerializeTraitsForXYZW<Quaternionf, SerializeQuaternionfTypeName> {};

// The float colour: hidden "r", "g", "b", "a" under a marked node.
template<>
struct SerializeTraits<ColorRGBAf> : SerializeTraitsForValueType<ColorRGBAf, 16>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        MarkSmallValueNode(transfer);
        transfer.Transfer(data.r, "r", kHideInEditorMask);
        transfer.Transfer(data.g, "g", kHideInEditorMask);
        transfer.Transfer(data.b, "b", kHideInEditorMask);
        transfer.Transfer(data.a, "a", kHideInEditorMask);
    }
};

// The 32-bit colour is one little-endian word with r in the low byte: its own bytes. The word is
// hidden, as the members of a stored reference are.
template<>
struct SerializeTraits<ColorRGBA32> : SerializeTraitsForValueType<ColorRGBA32, 4>
{
    static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is stored as its four bytes");
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(*reinterpret_cast<unsigned int*>(&data.r), "rgba", kHideInEditorMask);
    }
};

// Sixteen floats "e<row><column>" stored row by row: transposed from the column-major memory.
template<>
struct SerializeTraits<Matrix4x4f> : SerializeTraitsForValueType<Matrix4x4f, 64>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[4][4] = { { "e00", "e01", "e02", "e03" },
                                                  { "e10", "e11", "e12", "e13" },
                                                  { "e20", "e21", "e22", "e23" },
                                                  { "e30", "e31", "e32", "e33" } };
        for (int row = 0; row < 4; row++)
            for (int column = 0; column < 4; column++)
                transfer.Transfer(data.Get(row, column), kNames[row][column]);
    }
};

template<>
struct SerializeTraits<AABB> : SerializeTraitsForValueType<AABB, 24>
{
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// Rectangles: version 2, "x", "y", "width", "height".
template<>
struct SerializeTraits<Rectf> : SerializeTraitsForValueType<Rectf, 16>
{
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// Layer masks: one unsigned int, "m_Bits".
template<>
struct SerializeTraits<BitField> : SerializeTraitsForValueType<BitField, 4>
{
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Bits, "m_Bits", kBitFieldMask);
    }
};
