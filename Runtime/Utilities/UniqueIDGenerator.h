#pragma once
// Hands out small integer ids from 1 up and reuses freed ones, last freed first.

#include "Runtime/Utilities/dynamic_array.h"

class UniqueIDGenerator
{
public:
    UniqueIDGenerator();

    unsigned int AllocateID();
    // Each id must be given back once; anything else corrupts the free list.
    void RemoveID(unsigned int id);

private:
    // Entry i holds the next free id after id i while i is free; entry 0 is a placeholder.
    dynamic_array<unsigned int> m_IDs;
    int m_Free;
};
