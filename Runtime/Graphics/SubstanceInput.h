#pragma once

// The inputs of a procedural material: their description, their current value and their stored
// form (the Transfer templates are defined where the material transfers them).

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Texture2D;

struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    QUARN_DECLARE_SERIALIZE(SubstanceValue)
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(SubstanceEnumItem)
};

enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputChanged = 0x2,
    kSubstanceInputReadMark = 0x4,
    kSubstanceInputResend = 0x8,
    kSubstanceInputClamp = 0x10
};

enum
{
    kSubstanceInputTypeEnum = 7,
    kSubstanceInputTypeTexture = 8,
    kSubstanceKitTypeImage = 5
};

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t shuffledIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputResend;
    std::set<uint32_t> alteredTexturesUID;

    QUARN_DECLARE_SERIALIZE(SubstanceInput)
};

// Numeric components of a kit input type (0 for images and types without values).
int SubstanceComponentCount(int internalType);
bool IsSubstanceIntegerType(int internalType);
