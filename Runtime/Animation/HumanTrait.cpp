/*
 * Fills two process-wide tables of display names, one for muscles and one for bones. Each is built
 * in a single pass whose index falls first into the body range, then the left hand, then the
 * right. The finger helpers see an index rebased to their own hand, so one helper serves both
 * sides.
 */
#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/kinetra/human/HumanNames.h"

std::vector<QuarnStr>* HumanTrait::m_MuscleName = nullptr;
std::vector<QuarnStr>* HumanTrait::m_BoneName = nullptr;

namespace
{
// The totals are fixed here while the body counts come from kinetra, so they must agree: 52 + 2 ·
// 20 = 92 muscles and 24 + 2 · 15 = 54 bones.
constexpr int kMuscleNameCount = 92;
constexpr int kBoneNameCount = 54;
constexpr int kFingerMuscleCount = 20;
constexpr int kFingerBoneCount = 15;
} // namespace

void HumanTrait::InitializeClass()
{
    InitializeMuscleName();
    InitializeBoneName();
}

void HumanTrait::CleanupClass()
{
    delete m_MuscleName;
    // The null lets the class be initialised again; otherwise the builder's own delete would free
    // the table twice.
    m_MuscleName = nullptr;
    delete m_BoneName;
    m_BoneName = nullptr;
}

void HumanTrait::InitializeMuscleName()
{
    delete m_MuscleName;
    m_MuscleName = new std::vector<QuarnStr>();
    m_MuscleName->reserve(kMuscleNameCount);
    const int body = int(kinetra::human::kMuscleNameCount);
    for (int i = 0; i < kMuscleNameCount; ++i)
    {
        // With 52 body names, i = 75 passes both earlier ranges and becomes right-hand muscle 75 -
        // 52 - 20 = 3.
        if (i < body)
            m_MuscleName->push_back(kinetra::human::MuscleName(uint32_t(i)));
        else if (i < body + kFingerMuscleCount)
            m_MuscleName->push_back(GetFingerMuscleName(i - body, true));
        else
            m_MuscleName->push_back(GetFingerMuscleName(i - body - kFingerMuscleCount, false));
    }
}

void HumanTrait::InitializeBoneName()
{
    delete m_BoneName;
    m_BoneName = new std::vector<QuarnStr>();
    m_BoneName->reserve(kBoneNameCount);
    const int body = int(kinetra::human::kBoneNameCount);
    for (int i = 0; i < kBoneNameCount; ++i)
    {
        if (i < body)
            m_BoneName->push_back(kinetra::human::BoneName(uint32_t(i)));
        else if (i < body + kFingerBoneCount)
            m_BoneName->push_back(GetFingerName(i - body, true));
        else
            m_BoneName->push_back(GetFingerName(i - body - kFingerBoneCount, false));
    }
}

QuarnStr HumanTrait::GetFingerMuscleName(int i, bool left)
{
    QuarnStr name = left ? "Left " : "Right ";
    if (i >= 0 && i < kFingerMuscleCount)
    {
        // The quotient picks the finger and the remainder its degree of freedom, so the names run
        // finger by finger.
        const uint32_t perFinger = kinetra::hand::kFingerDoFPerFinger;
        name += kinetra::hand::FingerName(uint32_t(i) / perFinger);
        name += ' ';
        name += kinetra::hand::FingerDoFName(uint32_t(i) % perFinger);
    }
    return name;
}

QuarnStr HumanTrait::GetFingerName(int i, bool left)
{
    QuarnStr name = left ? "Left " : "Right ";
    if (i >= 0 && i < kFingerBoneCount)
    {
        const uint32_t perFinger = kinetra::hand::kPhalangeCount;
        name += kinetra::hand::FingerName(uint32_t(i) / perFinger);
        name += ' ';
        name += kinetra::hand::PhalangeName(uint32_t(i) % perFinger);
    }
    return name;
}
