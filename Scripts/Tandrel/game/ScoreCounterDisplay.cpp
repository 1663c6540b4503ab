/*
 * Keeps one text in step with the score by listening to ScoreManager::onScoreChange from OnAwake
 * to OnAwakeEnd. The event carries no value, so OnScoreChange reads the score back from the
 * manager, derives a scale from its character count, writes the text and restarts the animation.
 * ProgessivlyHide stands apart from this path and touches just the canvas renderer's alpha.
 */
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NewDelegate;
using QuarnEngine::Mathf;
using QuarnEngine::Object;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace Tandrel
{
Ref<ScoreManager> ScoreCounterDisplay::get_ScoreManager()
{
    return LookUp(&SceneManagers::scoreManager);
}

void ScoreCounterDisplay::OnAwake()
{
    Subscribe(get_ScoreManager()->onScoreChange, NewDelegate<GameEvent>(this, &ScoreCounterDisplay::OnScoreChange));
    // Fills the counter at once, as the subscription alone would leave the initial text in place
    // until the next change.
    OnScoreChange();
}

void ScoreCounterDisplay::OnAwakeEnd()
{
    // The manager is looked up again and may be gone by now, so it is tested before its event is
    // touched.
    Ref<ScoreManager> scoreManager = get_ScoreManager();
    if (Object::op_Inequality(scoreManager, nullptr))
        Unsubscribe(scoreManager->onScoreChange, NewDelegate<GameEvent>(this, &ScoreCounterDisplay::OnScoreChange));
}

void ScoreCounterDisplay::OnScoreChange()
{
    Ref<System::String> text = DecimalText(get_ScoreManager()->get_Score());
    const int32_t length = text->get_Length();
    // Starts from one at each change, so shrinking never accumulates and a reset to 0 brings back
    // full size.
    Vector3 scale = Vector3::get_one();
    if (length > 1)
    {
        // Pow and Log cancel out to a division by f + length - 2. With f = 1.75, two characters
        // give 1 / 1.75, about 0.57, and three give 1 / 2.75, about 0.36. f must be positive and
        // not 1, because Log(f) is a divisor.
        const float f = decreaseByCharacterCountFactor;
        scale = scale / Mathf::Pow(f, Mathf::Log(f + static_cast<float>(length - 2)) / Mathf::Log(f));
    }
    get_transform()->set_localScale(scale);
    uiText->set_text(text);
    // Normalized time 0 restarts the pop even when the previous one is still running.
    animator->Play(0, 0, 0.0F);
    animator->set_speed(1.0F);
}

void ScoreCounterDisplay::ProgessivlyHide(float hidePercent)
{
    canvasRenderer->SetAlpha(hidePercent);
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, ScoreCounterDisplay)
void Tandrel::ScoreCounterDisplay::Bind(ClassBuilder<ScoreCounterDisplay>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ScoreCounterDisplay"_s);
    c.Field("uiText", &ScoreCounterDisplay::uiText);
    c.Field("decreaseByCharacterCountFactor", &ScoreCounterDisplay::decreaseByCharacterCountFactor);
    c.Field("animator", &ScoreCounterDisplay::animator);
    c.Field("canvasRenderer", &ScoreCounterDisplay::canvasRenderer);
    c.Method("ProgessivlyHide", &ScoreCounterDisplay::ProgessivlyHide);
    c.Override("OnAwake", &ScoreCounterDisplay::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &ScoreCounterDisplay::OnAwakeEnd, Access::Protected);
    c.Property("ScoreManager", &ScoreCounterDisplay::get_ScoreManager, Access::Private);
    c.Method("OnScoreChange", &ScoreCounterDisplay::OnScoreChange, Access::Private);
}
