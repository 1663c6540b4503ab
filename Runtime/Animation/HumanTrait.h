#pragma once
// The human's bone and muscle names in the order the humanoid tables use: the 24 body bones, then the
// 15 finger bones of the left hand and of the right; the 52 body muscles, then the 20 finger muscles
// of the left hand and of the right. Built once when the animator's classes initialise.
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class HumanTrait
{
public:
    static void InitializeClass();
    static void CleanupClass();

    static void InitializeMuscleName();
    static void InitializeBoneName();

    // "Left " or "Right ", then the finger and its degree of freedom for i in 0..19 (prefix alone
    // outside).
    static QuarnStr GetFingerMuscleName(int i, bool left);
    // "Left " or "Right ", then the finger and its phalange for i in 0..14 (prefix alone outside).
    static QuarnStr GetFingerName(int i, bool left);

    // Null before InitializeClass and after CleanupClass.
    static std::vector<QuarnStr>* m_MuscleName;
    static std::vector<QuarnStr>* m_BoneName;
};
