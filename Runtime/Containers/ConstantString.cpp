#include "Runtime/Containers/ConstantString.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/Internal/ConstantStringHeader.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ConstantStringManager* gConstantStringManager = nullptr;

RegisterRuntimeInitializeAndCleanup gConstantStringManagerInitialize(ConstantStringManager::StaticInitialize,
                                                                     ConstantStringManager::StaticCleanup, 0);

// Handles made before the manager exists (or after it is gone) hold this one.
const char kNoManagerEmptyString[] = "";

ConstantStringHeader* HeaderOf(uintptr_t buffer)
{
    return reinterpret_cast<ConstantStringHeader*>((buffer & ~uintptr_t(1)) - sizeof(ConstantStringHeader));
}

const char* EmptyString()
{
    return gConstantStringManager != nullptr ? gConstantStringManager->GetEmptyString() : kNoManagerEmptyString;
}

char* CopyString(const char* text, MemLabelId label)
{
    const size_t length = std::strlen(text);
    void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(ConstantStringHeader) + length + 1, 16);
    ConstantStringHeader* header = static_cast<ConstantStringHeader*>(memory);
    header->refCount = 1;
    header->label = uint32_t(label.label);
    char* characters = reinterpret_cast<char*>(header + 1);
    std::memcpy(characters, text, length + 1);
    return characters;
}
}

const ConstantStringHeader* GetConstantStringHeader(const ConstantString& string)
{
    if (!string.owns_string())
        return nullptr;
    return reinterpret_cast<const ConstantStringHeader*>(string.c_str() - sizeof(ConstantStringHeader));
}

// ---- ConstantString --------------------------------------------------------------------------------

ConstantString::ConstantString()
    : m_Buffer(reinterpret_cast<uintptr_t>(EmptyString()))
{
}

ConstantString::ConstantString(const char* text, MemLabelId label)
    : m_Buffer(0)
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other)
    : m_Buffer(0)
{
    assign(other);
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    cleanup();
    const char* interned = gConstantStringManager != nullptr ? gConstantStringManager->GetConstantString(text) : nullptr;
    if (interned != nullptr)
        m_Buffer = reinterpret_cast<uintptr_t>(interned);
    else if (text[0] == '\0')
        m_Buffer = reinterpret_cast<uintptr_t>(EmptyString());
    else
        m_Buffer = reinterpret_cast<uintptr_t>(CopyString(text, label)) | 1;
}

void ConstantString::assign(const ConstantString& other)
{
    if (&other == this || other.m_Buffer == m_Buffer)
        return;
    cleanup();
    m_Buffer = other.m_Buffer;
    if (owns_string())
        AtomicIncrement(&HeaderOf(m_Buffer)->refCount);
}

void ConstantString::create_empty()
{
    cleanup();
    m_Buffer = reinterpret_cast<uintptr_t>(EmptyString());
}

void ConstantString::cleanup()
{
    if (owns_string())
    {
        ConstantStringHeader* header = HeaderOf(m_Buffer);
        if (AtomicDecrement(&header->refCount) == 0)
            QUARN_FREE(MemLabelId(MemLabelIdentifier(header->label)), header);
    }
    m_Buffer = 0;
}

bool ConstantString::operator==(const ConstantString& other) const
{
    return m_Buffer == other.m_Buffer || std::strcmp(c_str(), other.c_str()) == 0;
}

// ---- ConstantStringManager -------------------------------------------------------------------------

namespace
{
const char* InternCopy(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemStaticString, size));
    std::memcpy(copy, text, size);
    return copy;
}
}

ConstantStringManager::ConstantStringManager()
{
    m_Strings[0] = InternCopy("");
    m_Strings[1] = InternCopy("TextMesh");
}

ConstantStringManager::~ConstantStringManager()
{
    for (const char* s : m_Strings)
        QUARN_FREE(kMemStaticString, const_cast<char*>(s));
}

const char* ConstantStringManager::GetConstantString(const char* text) const
{
    for (const char* s : m_Strings)
        if (std::strcmp(s, text) == 0)
            return s;
    return nullptr;
}

void ConstantStringManager::StaticInitialize()
{
    gConstantStringManager = QUARN_NEW(ConstantStringManager, kMemString);
}

void ConstantStringManager::StaticCleanup()
{
    QUARN_DELETE(gConstantStringManager, kMemString);
}

ConstantStringManager* GetConstantStringManagerPtr()
{
    return gConstantStringManager;
}

ConstantStringManager& GetConstantStringManager()
{
    AssertMsg(gConstantStringManager != nullptr, "The constant string manager is used outside run-time initialisation");
    return *gConstantStringManager;
}
