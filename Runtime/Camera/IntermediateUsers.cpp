/*
 * Passes an asset's notification on to the renderers linked to it.
 */
#include "Runtime/Camera/IntermediateUsers.h"

#include "Runtime/Camera/IntermediateRenderer.h"

void IntermediateUsers::Notify(int kind)
{
    // The next node is read after the handler returns, so a handler must not unlink its own
    // renderer.
    for (ListNode<IntermediateRenderer>* node = m_Users.begin(); node != m_Users.end(); node = node->GetNext())
    {
        IntermediateRenderer* user = node->GetData();
        if (kind == kImNotifyAssetDeleted)
            user->OnAssetDeleted();
        else if (kind == kImNotifyBoundsChanged)
            user->OnAssetBoundsChanged();
    }
}
