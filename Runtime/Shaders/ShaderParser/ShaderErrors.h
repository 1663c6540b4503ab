// Errors and warnings of one shader parse, ordered (errors first, then by file, line, code and
// message) and free of duplicates.
#pragma once

#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        std::string file;
        int code = -1;
        int line = -1;
        bool warning = false;
        bool programError = false;

        bool operator<(const ShaderError& other) const;
    };
    using ErrorSet = std::set<ShaderError>;
    using const_iterator = ErrorSet::const_iterator;

    void AddShaderError(const std::string& message, int line, bool warning, bool programError);
    void AddErrors(const ShaderErrors& other) { m_Errors.insert(other.m_Errors.begin(), other.m_Errors.end()); }
    void ClearNonProgramErrors();
    bool HasErrors() const;

    const_iterator begin() const { return m_Errors.begin(); }
    const_iterator end() const { return m_Errors.end(); }
    size_t size() const { return m_Errors.size(); }
    bool empty() const { return m_Errors.empty(); }

private:
    ErrorSet m_Errors;
};
