#include "Runtime/kinetra/animation/ClipMuscle.h"

namespace kinetra
{
namespace animation
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}
} // namespace animation
} // namespace kinetra
