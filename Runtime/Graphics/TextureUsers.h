#pragma once

// A texture's list of the texture environments that show it, kept by the environments themselves:
// inline so that the shader run time registers without linking the texture module.

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Graphics/Texture.h"

inline void Texture::AddTexEnvUser(Lumaform::TexEnv* env)
{
    env->SetTextureUser(this, int(m_TexEnvUsers.size()));
    m_TexEnvUsers.push_back(env);
}

inline void Texture::RemoveTexEnvUser(Lumaform::TexEnv* env, int index)
{
    Lumaform::TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[index] = last;
    last->SetTextureUser(this, index);
    m_TexEnvUsers.resize_uninitialized(m_TexEnvUsers.size() - 1);
    env->SetTextureUser(nullptr, 0);
}
