/*
 * Builds a Transform binding of three curves in which the middle one rises and its neighbours stay
 * at 0.
 */
#include "Tests/Runtime/Animation/RaiseBinding.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinetra/CRC32.h"
#include "Tests/Support/CurveScenarios.h"

ClipBuilder::Binding RaiseY(const char* path)
{
    ClipBuilder::Binding binding;
    binding.binding.path = kinetra::CRC32(path);
    binding.binding.attribute = 1;
    binding.binding.classID = ClassID_Transform;
    AnimationCurve flat, rise;
    flat.AddKey(CurveScenarios::Key(0.0f, 0.0f, 0.0f, 0.0f));
    flat.AddKey(CurveScenarios::Key(0.3f, 0.0f, 0.0f, 0.0f));
    // About 3.33 per second; the same slope at both keys keeps the segment straight, so 0.15
    // seconds gives 0.5.
    const float slope = 1.0f / 0.3f;
    rise.AddKey(CurveScenarios::Key(0.0f, 0.0f, slope, slope));
    rise.AddKey(CurveScenarios::Key(0.3f, 1.0f, slope, slope));
    binding.curves = {{flat, -1}, {rise, -1}, {flat, -1}};
    return binding;
}
