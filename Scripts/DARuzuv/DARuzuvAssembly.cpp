/*
 * Adds the tween component, its nested enumerations, delegates and helper classes, and then the
 * two transition types to one assembly builder in a single chained call, so script code can find
 * them.
 */
#include "Scripts/DARuzuv/DARuzuvAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvTransition.h"

void RegisterDARuzuvAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<vx::daRuzuv>()
        .Class<vx::daRuzuv::EaseType>()
        .Class<vx::daRuzuv::LoopType>()
        .Class<vx::daRuzuv::NamedValueColor>()
        .Class<vx::daRuzuv::EasingFunction>()
        .Class<vx::daRuzuv::ApplyTween>()
        .Class<vx::daRuzuv::Defaults>()
        .Class<vx::daRuzuv::CRSpline>()
        .Class<vx::ETweenTransition>()
        .Class<vx::daRuzuvTransition>();
}
