/*
 * Implements the 4x4 float matrix: element access, products, comparison and text here, while
 * inversion, transposition, TRS and the projections are left to the engine. Storage is column by
 * column, index = row + 4 * column, and the accessors, the product and the field registration all
 * follow that layout; the text output alone goes row by row. Row and column access runs through
 * the checked get_Item and set_Item, whereas the product works on the raw array.
 */
#include "Scripts/QuarnEngine/Matrix4x4.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
namespace Support = QuarnEngine::Internal;
namespace ICalls = QuarnEngine::ICalls;

// Index 9 is row 1 of column 2, that is m12. Anything outside 0..15 raises before the array is
// touched.
float Matrix4x4::get_Item(int32_t index) const
{
    if (index < 0 || index > 15)
        Support::ThrowIndex("Invalid matrix index!");
    return Data()[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index > 15)
        Support::ThrowIndex("Invalid matrix index!");
    Data()[index] = value;
}

// Column i fills the four consecutive indices from 4 * i, so column 2 is 8 to 11. Column 4 would
// start at 16, and get_Item raises.
Vector4 Matrix4x4::GetColumn(int32_t i) const
{
    return Vector4(get_Item(i * 4), get_Item(i * 4 + 1), get_Item(i * 4 + 2), get_Item(i * 4 + 3));
}

// Elements of a row lie four apart: row 1 is 1, 5, 9 and 13. Row 4 would end at index 16, which
// raises.
Vector4 Matrix4x4::GetRow(int32_t i) const
{
    return Vector4(get_Item(i), get_Item(i + 4), get_Item(i + 8), get_Item(i + 12));
}

// A column number of 4 raises at the first write, before any element has changed.
void Matrix4x4::SetColumn(int32_t i, Vector4 v)
{
    set_Item(i * 4, v.x);
    set_Item(i * 4 + 1, v.y);
    set_Item(i * 4 + 2, v.z);
    set_Item(i * 4 + 3, v.w);
}

void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    set_Item(i, v.x);
    set_Item(i + 4, v.y);
    set_Item(i + 8, v.z);
    set_Item(i + 12, v.w);
}

// Writes the diagonal alone, as Scale does; the other twelve elements keep what the default
// constructor gives them, so both functions depend on it leaving zeros.
Matrix4x4 Matrix4x4::get_identity()
{
    Matrix4x4 m;
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v)
{
    Matrix4x4 m;
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    m.m33 = 1.0f;
    return m;
}

// Parameters come by value because INTERNAL_CALL_TRS binds non-const references and hands their
// addresses to the engine. The engine thus works on copies, not on the caller's values. Inverse
// and Transpose follow the same pattern.
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    return INTERNAL_CALL_TRS(pos, q, s);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s)
{
    return ICalls::Matrix4x4_INTERNAL_CALL_TRS(&pos, &q, &s);
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    return INTERNAL_CALL_Inverse(m);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4& m)
{
    return ICalls::Matrix4x4_INTERNAL_CALL_Inverse(&m);
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    return INTERNAL_CALL_Transpose(m);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Transpose(Matrix4x4& m)
{
    return ICalls::Matrix4x4_INTERNAL_CALL_Transpose(&m);
}

// The source is a copy but dest is the caller's own matrix, so passing one matrix as both is
// possible here. INTERNAL_CALL_Invert makes no such copy. The returned bool is the engine's.
bool Matrix4x4::Invert(Matrix4x4 inMatrix, Matrix4x4& dest)
{
    return INTERNAL_CALL_Invert(inMatrix, dest);
}

bool Matrix4x4::INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest)
{
    return ICalls::Matrix4x4_INTERNAL_CALL_Invert(&inMatrix, &dest);
}

bool Matrix4x4::get_isIdentity() const
{
    return ICalls::Matrix4x4_get_isIdentity(*this);
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return ICalls::Matrix4x4_Ortho(left, right, bottom, top, zNear, zFar);
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    return ICalls::Matrix4x4_Perspective(fov, aspect, zNear, zFar);
}

// Element (r, c) is row r of lhs times column c of rhs. Order counts: Scale(2, 2, 2) times a move
// by 1 along x gives 2 at index 12, while the move times the scale gives 1 there.
Matrix4x4 QuarnEngine::operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    const float* a = lhs.Data();
    const float* b = rhs.Data();
    Matrix4x4 result;
    float* out = result.Data();
    // For r = 1 and c = 2 the target is out[9], summed from a[1] * b[8], a[5] * b[9], a[9] * b[10]
    // and a[13] * b[11]. The terms are added from left to right; another grouping can change the
    // last bits of a float sum. Writing to a separate result keeps both operands intact
    // throughout.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r + 4 * c] = ((a[r] * b[4 * c] + a[r + 4] * b[4 * c + 1]) + a[r + 8] * b[4 * c + 2]) + a[r + 12] * b[4 * c + 3];
    return result;
}

// Compares by Vector4's ==, column by column, and stops at the first difference. Equals goes
// through Vector4::Equals instead, so the two follow whatever rules Vector4 sets for each.
bool QuarnEngine::operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    for (int i = 0; i < 4; ++i)
        if (!(lhs.GetColumn(i) == rhs.GetColumn(i)))
            return false;
    return true;
}

// The sixteen elements row by row (m00, m01, m02, m03, m10, ...), as the texts list them.
Ref<System::String> Matrix4x4::ToString() const
{
    // Each row ends in a newline, the last one included. The identity starts with 1.00000 and
    // three times 0.00000, separated by tabs.
    return System::String::Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                  "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                  m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

Ref<System::String> Matrix4x4::ToString(Ref<System::String> format) const
{
    // Each element is turned into text with the caller's format first, so the layout string needs
    // plain placeholders. Capturing by reference is enough, as the lambda does not outlive this
    // call.
    auto text = [&](float v) { return Oxbind::ToString(v, format); };
    return System::String::Format("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
                                  text(m00), text(m01), text(m02), text(m03), text(m10), text(m11), text(m12), text(m13),
                                  text(m20), text(m21), text(m22), text(m23), text(m30), text(m31), text(m32), text(m33));
}

// Built from the column hashes, matching the typed Equals, which also compares columns. A change
// to one has to be carried over to the other, or equal matrices could hash differently.
int32_t Matrix4x4::GetHashCode() const
{
    return Support::Combine(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(), GetColumn(2).GetHashCode(),
                            GetColumn(3).GetHashCode());
}

bool Matrix4x4::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int i = 0; i < 4; ++i)
        if (!GetColumn(i).Equals(other.GetColumn(i)))
            return false;
    return true;
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Matrix4x4)
void Matrix4x4::Bind(ClassBuilder<Matrix4x4>& c)
{
    using QuarnEngine::WrapperlessIcall;
    // Fields are registered in storage order, down each column: the first digit is the row, the
    // second the column.
    c.Field("m00", &Matrix4x4::m00);
    c.Field("m10", &Matrix4x4::m10);
    c.Field("m20", &Matrix4x4::m20);
    c.Field("m30", &Matrix4x4::m30);
    c.Field("m01", &Matrix4x4::m01);
    c.Field("m11", &Matrix4x4::m11);
    c.Field("m21", &Matrix4x4::m21);
    c.Field("m31", &Matrix4x4::m31);
    c.Field("m02", &Matrix4x4::m02);
    c.Field("m12", &Matrix4x4::m12);
    c.Field("m22", &Matrix4x4::m22);
    c.Field("m32", &Matrix4x4::m32);
    c.Field("m03", &Matrix4x4::m03);
    c.Field("m13", &Matrix4x4::m13);
    c.Field("m23", &Matrix4x4::m23);
    c.Field("m33", &Matrix4x4::m33);
    // The accessors exist with one index and with two; the signature, const included, and the
    // class select the one meant.
    c.Method("get_Item", Overload<float(int32_t, int32_t) const, Matrix4x4>(&Matrix4x4::get_Item));
    c.Method("set_Item", Overload<void(int32_t, int32_t, float), Matrix4x4>(&Matrix4x4::set_Item));
    c.Method("get_Item", Overload<float(int32_t) const, Matrix4x4>(&Matrix4x4::get_Item));
    c.Method("set_Item", Overload<void(int32_t, float), Matrix4x4>(&Matrix4x4::set_Item));
    c.Method("GetColumn", &Matrix4x4::GetColumn);
    c.Method("GetRow", &Matrix4x4::GetRow);
    c.Method("SetColumn", &Matrix4x4::SetColumn);
    c.Method("SetRow", &Matrix4x4::SetRow);
    c.Method("MultiplyPoint", &Matrix4x4::MultiplyPoint);
    c.Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4);
    c.Method("MultiplyVector", &Matrix4x4::MultiplyVector);
    // Registered with a getter alone, so scripts can read these four properties but not assign
    // them.
    c.Property("zero", &Matrix4x4::get_zero);
    c.Property("identity", &Matrix4x4::get_identity);
    c.Property("inverse", &Matrix4x4::get_inverse);
    c.Property("transpose", &Matrix4x4::get_transpose);
    c.Method("get_isIdentity", &Matrix4x4::get_isIdentity).Attribute<WrapperlessIcall>();
    c.Method("Scale", &Matrix4x4::Scale);
    c.Method("TRS", &Matrix4x4::TRS);
    c.Method("SetTRS", &Matrix4x4::SetTRS);
    // The marker sits on the private function that enters the engine, not on the public TRS
    // wrapper. Ortho, Perspective and get_isIdentity call the engine directly and carry it
    // themselves.
    c.Method("INTERNAL_CALL_TRS", &Matrix4x4::INTERNAL_CALL_TRS, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Inverse", &Matrix4x4::Inverse);
    c.Method("INTERNAL_CALL_Inverse", &Matrix4x4::INTERNAL_CALL_Inverse, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Transpose", &Matrix4x4::Transpose);
    c.Method("INTERNAL_CALL_Transpose", &Matrix4x4::INTERNAL_CALL_Transpose, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Invert", &Matrix4x4::Invert);
    c.Method("INTERNAL_CALL_Invert", &Matrix4x4::INTERNAL_CALL_Invert, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Ortho", &Matrix4x4::Ortho).Attribute<WrapperlessIcall>();
    c.Method("Perspective", &Matrix4x4::Perspective).Attribute<WrapperlessIcall>();
    // The operators are free functions in the namespace, registered here under the op_ names as
    // members of the type.
    c.Method("op_Multiply", Overload<Matrix4x4(const Matrix4x4&, const Matrix4x4&)>(&QuarnEngine::operator*));
    c.Method("op_Multiply", Overload<Vector4(const Matrix4x4&, Vector4)>(&QuarnEngine::operator*));
    c.Method("op_Equality", Overload<bool(const Matrix4x4&, const Matrix4x4&)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(const Matrix4x4&, const Matrix4x4&)>(&QuarnEngine::operator!=));
    c.Method("ToString", Overload<Ref<System::String>() const, Matrix4x4>(&Matrix4x4::ToString));
    c.Method("ToString", Overload<Ref<System::String>(Ref<System::String>) const, Matrix4x4>(&Matrix4x4::ToString));
    c.Method("GetHashCode", &Matrix4x4::GetHashCode);
    // Of the two Equals overloads, the one taking an object is registered; the typed one serves
    // native callers.
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Matrix4x4>(&Matrix4x4::Equals));
}
