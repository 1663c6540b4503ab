#include "Platform/Metal/MetalLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace
{
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Calls visit(index, depth) for every character outside comments, with the brace depth before it;
// returns the first position where a '}' has no '{', or npos; finalDepth gets the depth at the end.
template<class Visit>
size_t Scan(const std::string& text, int* finalDepth, Visit visit)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 2, "//") == 0)
        {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0)
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            ++i;
            continue;
        }
        visit(i, depth);
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth < 0)
        {
            *finalDepth = depth;
            return i;
        }
    }
    *finalDepth = depth;
    return std::string::npos;
}

int LineOf(const std::string& text, size_t position)
{
    int line = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

MTLCompileError* NewError(const char* description, const std::string& reason)
{
    auto* error = new MTLCompileError;
    error->localizedDescription = description;
    error->localizedFailureReason = reason;
    return error;
}

// The first word of the file-scope declaration that holds position.
std::string DeclarationQualifier(const std::string& text, size_t position)
{
    size_t start = position;
    while (start > 0 && text[start - 1] != ';' && text[start - 1] != '}' && text[start - 1] != '{')
        --start;
    while (start < position && !IsIdentifierChar(text[start]))
        ++start;
    size_t end = start;
    while (end < position && IsIdentifierChar(text[end]))
        ++end;
    return text.substr(start, end - start);
}

struct MemberType
{
    const char* name;
    uint32_t size, alignment;
};

// The Metal sizes and alignments of the member types constant structures use.
const MemberType kMemberTypes[] = {
    {"float", 4, 4},      {"float2", 8, 8},     {"float3", 16, 16},   {"float4", 16, 16},
    {"half", 2, 2},       {"half2", 4, 4},      {"half3", 8, 8},      {"half4", 8, 8},
    {"int", 4, 4},        {"int2", 8, 8},       {"int3", 16, 16},     {"int4", 16, 16},
    {"uint", 4, 4},       {"short", 2, 2},      {"bool", 1, 1},       {"float2x2", 16, 8},
    {"float3x3", 48, 16}, {"float4x4", 64, 16}, {"half2x2", 8, 4},    {"half3x3", 24, 8},
    {"half4x4", 32, 8},
};

std::string NextWord(const std::string& text, size_t& at)
{
    while (at < text.size() && !IsIdentifierChar(text[at]))
        ++at;
    const size_t start = at;
    while (at < text.size() && IsIdentifierChar(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Bytes of "struct name { ... };" as laid out in the constant address space; 0 when the structure
// or one of its member types is unknown.
uint32_t StructSize(const std::string& source, const std::string& name)
{
    size_t at = 0;
    while ((at = source.find("struct " + name, at)) != std::string::npos)
    {
        size_t open = at + 7 + name.size();
        while (open < source.size() && std::isspace(static_cast<unsigned char>(source[open])))
            ++open;
        if (open < source.size() && source[open] == '{')
            break;
        at = open;
    }
    if (at == std::string::npos)
        return 0;
    const size_t open = source.find('{', at);
    const size_t close = source.find('}', open);
    if (close == std::string::npos)
        return 0;
    uint32_t size = 0, alignment = 1;
    size_t member = open + 1;
    while (member < close)
    {
        const size_t end = source.find(';', member);
        if (end == std::string::npos || end > close)
            break;
        const std::string declaration = source.substr(member, end - member);
        member = end + 1;
        size_t cursor = 0;
        const std::string type = NextWord(declaration, cursor);
        if (type.empty())
            continue;
        const MemberType* known = nullptr;
        for (const MemberType& t : kMemberTypes)
            known = type == t.name ? &t : known;
        if (known == nullptr)
            return 0;
        uint32_t count = 1;
        if (const size_t bracket = declaration.find('['); bracket != std::string::npos)
            count = uint32_t(std::max(1L, std::strtol(declaration.c_str() + bracket + 1, nullptr, 10)));
        size = (size + known->alignment - 1) / known->alignment * known->alignment + known->size * count;
        alignment = std::max(alignment, known->alignment);
    }
    return (size + alignment - 1) / alignment * alignment;
}

// For each "constant T& name [[buffer(N)]]" parameter of the declaration starting at its name: what
// the function reads of that buffer, the whole structure.
std::vector<MTLFunction::BufferRead> BufferReads(const std::string& source, size_t name)
{
    std::vector<MTLFunction::BufferRead> reads;
    const size_t open = source.find('(', name);
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < source.size(); ++i)
    {
        const char c = source[i];
        depth += c == '(' || c == '[' ? 1 : c == ')' || c == ']' ? -1 : 0;
        const bool last = depth == 0 && c == ')';
        if ((depth == 1 && c == ',') || last)
        {
            const std::string parameter = source.substr(start, i - start);
            start = i + 1;
            const size_t buffer = parameter.find("[[buffer(");
            size_t cursor = 0;
            if (buffer != std::string::npos && NextWord(parameter, cursor) == "constant")
            {
                const uint32_t bytes = StructSize(source, NextWord(parameter, cursor));
                const long index = std::strtol(parameter.c_str() + buffer + 9, nullptr, 10);
                if (bytes > 0 && index >= 0)
                    reads.push_back(MTLFunction::BufferRead{uint32_t(index), bytes});
            }
        }
        if (last)
            break;
    }
    return reads;
}
} // namespace

MTLFunction* MTLLibrary::NewFunctionWithName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    bool declared = false;
    size_t declaration = 0;
    int depth = 0;
    Scan(source, &depth, [&](size_t i, int braceDepth) {
        if (declared || braceDepth != 0 || source.compare(i, name.size(), name) != 0)
            return;
        if (i > 0 && IsIdentifierChar(source[i - 1]))
            return;
        size_t after = i + name.size();
        while (after < source.size() && std::isspace(static_cast<unsigned char>(source[after])))
            ++after;
        if (after >= source.size() || source[after] != '(')
            return;
        const std::string qualifier = DeclarationQualifier(source, i);
        declared = qualifier == "vertex" || qualifier == "fragment" || qualifier == "kernel";
        declaration = i;
    });
    if (!declared)
        return nullptr;
    ++functionsMade;
    MTLFunction* function = new MTLFunction(name);
    function->bufferReads = BufferReads(source, declaration);
    return function;
}

MTLLibrary* MTLBuildLibrary(const std::string& source, MTLCompileError** error)
{
    if (error != nullptr)
        *error = nullptr;
    int depth = 0;
    const size_t unmatched = Scan(source, &depth, [](size_t, int) {});
    std::string reason;
    if (unmatched != std::string::npos)
        reason = "program_source:" + std::to_string(LineOf(source, unmatched)) + ": error: extraneous closing brace ('}')";
    else if (depth > 0)
        reason = "program_source:" + std::to_string(LineOf(source, source.size())) + ": error: expected '}'";
    else if (const size_t marker = source.find(kMTLStandInBuildFailMarker); marker != std::string::npos)
        reason = "program_source:" + std::to_string(LineOf(source, marker)) + ": error: " + kMTLStandInBuildFailMarker;
    if (!reason.empty())
    {
        if (error != nullptr)
            *error = NewError("Compilation failed", reason);
        return nullptr;
    }
    if (const size_t marker = source.find(kMTLStandInBuildWarnMarker); marker != std::string::npos && error != nullptr)
        *error = NewError("Compilation succeeded with warnings",
                          "program_source:" + std::to_string(LineOf(source, marker)) + ": warning: " +
                              kMTLStandInBuildWarnMarker);
    return new MTLLibrary(source);
}

MTLLibrary* MTLDevice::NewLibraryWithSource(const std::string& source, MTLCompileError** error)
{
    ++librariesBuilt;
    return MTLBuildLibrary(source, error);
}
