// What the value types' hash codes, exact equality and indexers share (their .cpp files only).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/Exception.h"

namespace QuarnEngine::Internal
{
// The class library's float hash and equality: the 32-bit pattern (0 and -0 alike); NaN equals NaN.
inline int32_t Hash(float f)
{
    return Oxbind::DefaultHashCode<float>(f);
}
inline bool Same(float a, float b)
{
    return Oxbind::DefaultEquals<float>(a, b);
}
// Hash combination on 32 bits: left shifts on the unsigned pattern, right shifts arithmetic.
inline int32_t Left(int32_t h, int n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(h) << n);
}
inline int32_t Combine(int32_t h0, int32_t h1)
{
    return h0 ^ Left(h1, 2);
}
inline int32_t Combine(int32_t h0, int32_t h1, int32_t h2)
{
    return h0 ^ Left(h1, 2) ^ (h2 >> 2);
}
inline int32_t Combine(int32_t h0, int32_t h1, int32_t h2, int32_t h3)
{
    return h0 ^ Left(h1, 2) ^ (h2 >> 2) ^ (h3 >> 1);
}

// Equals(object): false unless other is a boxed T, then T's exact Equals.
template<class T>
bool EqualsBoxed(const T& self, const Oxbind::Ref<System::Object>& other)
{
    return Oxbind::Is<T>(other) && self.Equals(Oxbind::Unbox<T>(other));
}

[[noreturn]] inline void ThrowIndex(const char* message)
{
    Oxbind::Ref<System::IndexOutOfRangeException> exception = Oxbind::New<System::IndexOutOfRangeException>();
    exception->SetMessage(System::String::New(message));
    Oxbind::Throw(exception);
}
} // namespace QuarnEngine::Internal
