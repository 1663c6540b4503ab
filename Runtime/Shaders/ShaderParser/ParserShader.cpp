/*
 * Fills the parsed form of a sub-program and frees the parsed tree. Each destructor deletes the
 * children its object points to, so deleting the ParserShader releases the levels below, and a
 * child must not be listed under two parents.
 */
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

namespace Lumaform
{
ParserSubProgram::ParserSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    m_Keywords = ShaderKeywordSet();
    // Create registers new names. Once 64 are taken it returns 64 for another new one, which
    // Enable ignores, so that keyword is left out of the set.
    for (const std::string& name : names)
        m_Keywords.Enable(keywords::Create(name.c_str()));
}

// Opens a buffer: vector and matrix parameters added afterwards go into it until the next call.
void ParserSubProgram::SetConstBuffer(const char* name, int size)
{
    m_ConstantBuffers.push_back({name, {}, {}, size});
}

void ParserSubProgram::BindCB(const char* name, int index)
{
    m_ConstantBufferBindings.push_back({name, index});
}

void ParserSubProgram::AddVectorParam(ShaderParamType type, int index, int dim, const std::string& name)
{
    // Before the first SetConstBuffer the parameter lands in the sub-program's own list,
    // afterwards in the latest buffer.
    auto& list = m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams;
    list.push_back({name, type, index, dim});
}

void ParserSubProgram::AddMatrixParam(ShaderParamType type, int index, const std::string& name, int rowCount)
{
    auto& list = m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams;
    list.push_back({name, type, index, rowCount});
}

void ParserSubProgram::AddTextureParam(int index, const char* name, TextureDimension dim, int samplerIndex)
{
    m_TextureParams.push_back({name, index, samplerIndex, dim});
}

void ParserSubProgram::AddBufferParam(int index, const char* name)
{
    m_BufferParams.push_back({name, index});
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* p : m_SubPrograms)
        delete p;
}

ParserPass::~ParserPass()
{
    for (ParserProgram* p : m_Programs)
        delete p;
}

ParserSubShader::~ParserSubShader()
{
    for (ParserBasePass* p : m_Passes)
        delete p;
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* s : m_SubShaders)
        delete s;
}
}
