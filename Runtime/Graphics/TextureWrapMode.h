#pragma once
// How sampling treats coordinates outside 0..1; shared by the texture settings and pixel access.

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1, // any nonzero value clamps
};
