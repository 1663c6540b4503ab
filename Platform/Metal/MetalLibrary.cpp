#include "Platform/Metal/MetalLibrary.h"

#include <cctype>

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
} // namespace

MTLFunction* MTLLibrary::NewFunctionWithName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    bool declared = false;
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
    });
    if (!declared)
        return nullptr;
    ++functionsMade;
    return new MTLFunction(name);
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
