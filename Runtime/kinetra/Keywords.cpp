/*
 * Pairs each reserved keyword with the CRC-32 of its text, in a table that is filled once and then
 * looked up by eString index.
 */
#include "Runtime/kinetra/Keywords.h"

#include "Runtime/kinetra/CRC32.h"

namespace kinetra
{
namespace
{
// Position is the only link to eString, so a name must be inserted, moved or removed in both lists
// together. The ids hash these exact texts, dots included: eLeftFootWeightT stands for
// "LeftFoot.WeightT".
const char* const kKeywordNames[] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y",
    "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax",
    "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC",
    "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem",
    "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight",
    "XI", "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime", "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT",
    "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT",
    "RightFootSpeedQ", "LeftFootStableT",
    "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX",
    "RightFootProjX", "PlantFeet",
    "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
    "ScaleX",
    "ScaleY", "ScaleZ", "DynamicCurve",
};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kKeywordNames) / sizeof(kKeywordNames[0]) == eLastString);

struct KeywordTable
{
    KeywordEntry rows[eLastString];

    KeywordTable()
    {
        for (int i = 0; i < eLastString; ++i)
            rows[i] = KeywordEntry{CRC32(kKeywordNames[i]), kKeywordNames[i]};
    }
};
} // namespace

const KeywordEntry* ReserveKeywordTable()
{
    // A function-local static, so code that runs during static initialisation can already ask for
    // ids.
    static const KeywordTable table;
    return table.rows;
}

// index must be below eLastString, which is the row count and has no row.
uint32_t CRCKey(eString index)
{
    return ReserveKeywordTable()[index].id;
}
} // namespace kinetra
