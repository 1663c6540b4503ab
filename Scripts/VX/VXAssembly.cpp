#include "Scripts/VX/VXAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Containers/vxSpriteContainer.h"
#include "Scripts/VX/Templates/SingletonTemplates.h"
#include "Scripts/VX/Time/vxTime.h"

void RegisterVXAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<vx::vxTime>()
        .Class<vx::vxTime::OnPauseDelegate>()
        .Class<LazySingletonTemplate>()
        .Class<PersistentSingletonTemplate>()
        .Class<SingletonTemplate>()
        .Class<MonoBehaviourTemplate>()
        .Class<SimpleClassTemplate>()
        .Class<vx::vxReference_OneOwner_Object>()
        .Class<vx::vxSpriteContainer>();
}
