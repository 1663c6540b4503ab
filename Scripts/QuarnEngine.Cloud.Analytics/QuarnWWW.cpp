/*
 * Binds the wrapper's members for the script side; the overrides themselves are one-line forwards
 * in the header to the single engine request held in m_WWW, so the wrapper caches no result of its
 * own.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnWWW.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, QuarnWWW)

void QuarnWWW::Bind(ClassBuilder<QuarnWWW>& c)
{
    c.Sealed();
    c.Field("m_WWW", &QuarnWWW::m_WWW, Access::Private);
    c.Override("get_bytes", &QuarnWWW::get_bytes);
    c.Override("get_error", &QuarnWWW::get_error);
    c.Override("get_responseHeaders", &QuarnWWW::get_responseHeaders);
    c.Override("get_WWW", &QuarnWWW::get_WWW);
    c.Override("Dispose", &QuarnWWW::Dispose);
}
