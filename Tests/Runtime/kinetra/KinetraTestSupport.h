#pragma once
// Shared pieces of the animation-core tests: an allocator that counts what is live and can refuse a
// chosen request, and float4 comparisons.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/memory/Allocator.h"

// Blocks from the C heap. Every test that creates records through it ends with nothing live; what
// is left is not freed, so LeakSanitizer sees it too.
class CountingAllocator : public kinetra::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        const size_t request = m_Requests++;
        if (request == m_RefusedRequest)
            return nullptr;
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        m_Live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (!pointer)
            return;
        EXPECT_EQ(1u, m_Live.erase(pointer)) << "a block this allocator does not hold was given back";
        std::free(pointer);
    }

    size_t LiveCount() const { return m_Live.size(); }
    size_t RequestCount() const { return m_Requests; }
    // Refuses the request with this number (counting from 0 from now on); SIZE_MAX refuses none.
    void RefuseRequest(size_t request)
    {
        m_Requests = 0;
        m_RefusedRequest = request;
    }

private:
    std::set<void*> m_Live;
    size_t m_Requests = 0;
    size_t m_RefusedRequest = SIZE_MAX;
};

// Two writable pages 8 GiB apart in one reserved range, beyond any 32-bit distance; IsValid is
// false when the system would not reserve it.
struct DistantPages
{
    static constexpr size_t kDistance = size_t(8) << 30;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    uint8_t* low = nullptr;
    uint8_t* high = nullptr;

    DistantPages()
    {
        void* range = mmap(nullptr, kDistance + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return;
        low = static_cast<uint8_t*>(range);
        if (mprotect(low, page, PROT_READ | PROT_WRITE) != 0 || mprotect(low + kDistance, page, PROT_READ | PROT_WRITE) != 0)
            return;
        high = low + kDistance;
    }
    ~DistantPages()
    {
        if (low)
            munmap(low, kDistance + page);
    }
    DistantPages(const DistantPages&) = delete;
    DistantPages& operator=(const DistantPages&) = delete;

    bool IsValid() const { return high != nullptr; }
};

inline std::string Lanes(const math::float4& v)
{
    std::ostringstream text;
    text << "(" << v.x() << ", " << v.y() << ", " << v.z() << ", " << v.w() << ")";
    return text.str();
}

inline ::testing::AssertionResult Float4Near(const math::float4& expected, const math::float4& actual, float tolerance)
{
    const float e[4] = {expected.x(), expected.y(), expected.z(), expected.w()};
    const float a[4] = {actual.x(), actual.y(), actual.z(), actual.w()};
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(e[i] - a[i]) <= tolerance))
            return ::testing::AssertionFailure() << "expected " << Lanes(expected) << ", got " << Lanes(actual);
    return ::testing::AssertionSuccess();
}

// Bit for bit, so that negative zeros count.
inline ::testing::AssertionResult Float4Same(const math::float4& expected, const math::float4& actual)
{
    if (std::memcmp(&expected, &actual, sizeof(math::float4)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Lanes(expected) << ", got " << Lanes(actual);
}

inline ::testing::AssertionResult XformNear(const math::xform& expected, const math::xform& actual, float tolerance)
{
    for (const auto& [e, a, name] : {std::tuple(expected.t, actual.t, "t"), std::tuple(expected.q, actual.q, "q"), std::tuple(expected.s, actual.s, "s")})
        if (::testing::AssertionResult r = Float4Near(e, a, tolerance); !r)
            return r << " in " << name;
    return ::testing::AssertionSuccess();
}

// Scalar weights in expected values.
inline math::float4 operator*(const math::float4& v, float s)
{
    return v * math::float1(s);
}

inline math::float4 Normalized(const math::float4& q)
{
    const float length = std::sqrt(q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w());
    return math::float4(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}
