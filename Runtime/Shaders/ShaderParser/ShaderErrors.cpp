#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

#include <tuple>

bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    // The program-error flag takes part so that an entry differing only in it is kept: otherwise a
    // plain error seen first would hide the program error and ClearNonProgramErrors would drop both.
    return std::tie(warning, file, line, code, message, programError) <
           std::tie(other.warning, other.file, other.line, other.code, other.message, other.programError);
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    m_Errors.insert(std::move(error));
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->programError ? std::next(it) : m_Errors.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& e : m_Errors)
        if (!e.warning)
            return true;
    return false;
}
