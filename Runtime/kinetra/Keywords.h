#pragma once
// The reserved keywords of the animation core and their ids (the CRC-32 of each keyword's text).
#include <cstdint>

namespace kinetra
{
enum eString
{
    eT, eQ, eS, eA, eB, eC, eD, eE, eX, eY,
    eZ, eW, eResult, eMin, eMax, eValue, eMinMin, eMinMax, eMaxMin, eMaxMax,
    eIn, eOut, eRangeA, eRangeB, eRangeC, eRangeD, eRangeE, eWeightA, eWeightB, eWeightC,
    eWeightD, eWeightE, eOutA, eOutB, eOutC, eOutD, eOutE, eNum, eDen, eRem,
    eDampTime, eDeltaTime, ePreviousValue, eGravityWeight, eSrcRefX, eDstRefX, eSrcPivotX, eDstPivotX, eRefWeight, ePivotWeight,
    eXI, eXO, eCondition, eStateTime, eStateSpeed, eStateExitTime, eDoTransition, eNextStateStartTime, eTransitionDuration, eTransitionOffset,
    eTransitionStartTime, eStateMachineWeight, eTransitionTime, eBlendWeight, eStateWeight, eStabilizeFeet, eRootX, eLeftFootWeightT, eLeftFootWeightR, eRightFootWeightT,
    eRightFootWeightR, eComputeSource, eLookAt, eLeftFootX, eRightFootX, eLeftFootSpeedT, eLeftFootSpeedQ, eRightFootSpeedT, eRightFootSpeedQ, eLeftFootStableT,
    eLeftFootStableQ, eRightFootStableT, eRightFootStableQ, eRootSpeedT, eRootSpeedQ, eRootStableT, eRootStableQ, eLeftFootProjX, eRightFootProjX, ePlantFeet,
    eLeftFootSafeX, eRightFootSafeX, ePositionX, ePositionY, ePositionZ, eQuaternionX, eQuaternionY, eQuaternionZ, eQuaternionW, eScaleX,
    eScaleY, eScaleZ, eDynamicCurve,
    eLastString
};

struct KeywordEntry
{
    uint32_t id;
    const char* name;
};

// The table of the eLastString keywords in index order, built on the first call (concurrent first
// callers wait for one builder) and kept for the rest of the run.
const KeywordEntry* ReserveKeywordTable();
// The id of one keyword.
uint32_t CRCKey(eString index);
} // namespace kinetra
