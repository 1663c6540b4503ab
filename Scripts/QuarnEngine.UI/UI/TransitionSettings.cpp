// The records of the transition settings: ColorBlock, AnimationTriggers, Navigation, SpriteState.
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Equality.h"
#include "Scripts/QuarnEngine.UI/UI/AnimationTriggers.h"
#include "Scripts/QuarnEngine.UI/UI/ColorBlock.h"
#include "Scripts/QuarnEngine.UI/UI/Navigation.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine.UI/UI/SpriteState.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using namespace QuarnEngine::UI;

// Builds a fresh block on each call, so a caller can change its copy without touching the defaults
// others receive.
ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block;
    // The colours are written as bytes out of 255 and converted to the type of the fields.
    block.m_NormalColor = Color32::op_Implicit(Color32(255, 255, 255, 255));
    block.m_HighlightedColor = Color32::op_Implicit(Color32(245, 245, 245, 255));
    block.m_PressedColor = Color32::op_Implicit(Color32(200, 200, 200, 255));
    // The same grey as the pressed colour; only the alpha differs, 128 of 255 or about half, so a
    // disabled control looks faded rather than pressed.
    block.m_DisabledColor = Color32::op_Implicit(Color32(200, 200, 200, 128));
    // One leaves the colours as they are, and is also the low end of the range declared for this
    // field in Bind.
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

// Two blocks are equal only when all four colours and both numbers match; the chain stops at the
// first difference. A field added to the block has to be added here as well, or blocks that differ
// only in it would compare equal.
bool ColorBlock::Equals(const ColorBlock& other) const
{
    // The two floats go through DefaultEquals, so how values such as NaN compare is settled there
    // and not by the == operator.
    return m_NormalColor.Equals(other.m_NormalColor) && m_HighlightedColor.Equals(other.m_HighlightedColor) &&
           m_PressedColor.Equals(other.m_PressedColor) && m_DisabledColor.Equals(other.m_DisabledColor) &&
           Oxbind::DefaultEquals<float>(m_ColorMultiplier, other.m_ColorMultiplier) &&
           Oxbind::DefaultEquals<float>(m_FadeDuration, other.m_FadeDuration);
}

// Each instance starts with the four default trigger names. The highlighted trigger takes the
// constant named for the selected state, which matches the older field name m_SelectedTrigger that
// Bind still accepts.
AnimationTriggers::AnimationTriggers()
    : m_NormalTrigger(System::String::New(kDefaultNormalAnimName)), m_HighlightedTrigger(System::String::New(kDefaultSelectedAnimName)),
      m_PressedTrigger(System::String::New(kDefaultPressedAnimName)), m_DisabledTrigger(System::String::New(kDefaultDisabledAnimName))
{
}

// Sets only the mode; the four targets stay as a new Navigation holds them, since they are links
// for a caller to fill in.
Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation;
    navigation.m_Mode = Mode::Automatic;
    return navigation;
}

bool Navigation::Equals(const Navigation& other) const
{
    // The targets count whatever the mode is: two Automatic records that differ only in
    // m_SelectOnUp are unequal.
    return m_Mode == other.m_Mode && m_SelectOnUp == other.m_SelectOnUp && m_SelectOnDown == other.m_SelectOnDown &&
           m_SelectOnLeft == other.m_SelectOnLeft && m_SelectOnRight == other.m_SelectOnRight;
}

OXBIND_DEFINE_STRUCT(QuarnEngine::UI, ColorBlock)

void ColorBlock::Bind(ClassBuilder<ColorBlock>& c)
{
    // Marks the whole record as serializable, so that it can be stored as part of the component
    // that holds it.
    c.Serializable();
    // The field is private, so SerializeField is what gets it saved. The former name lets data
    // stored as normalColor still load into it; without that attribute, such data would no longer
    // find its field. The same pattern repeats for the records below.
    c.Field("m_NormalColor", &ColorBlock::m_NormalColor, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("normalColor");
    // This field has had two earlier names, and each needs its own attribute: data saved under
    // either m_SelectedColor or highlightedColor ends up here.
    c.Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedColor")
        .Attribute<FormerlySerializedAsAttribute>("highlightedColor");
    c.Field("m_PressedColor", &ColorBlock::m_PressedColor, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedColor");
    c.Field("m_DisabledColor", &ColorBlock::m_DisabledColor, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledColor");
    // The range limits what an editor offers to 1 through 5. The setter bound below is a separate
    // path, so code that assigns the property does not pass through this attribute. No former name
    // is listed, unlike for the other fields.
    c.Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::RangeAttribute>(1.0f, 5.0f);
    c.Field("m_FadeDuration", &ColorBlock::m_FadeDuration, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("fadeDuration");
    // Scripts reach the private fields through these properties. The strings are the names that
    // lookups use, so renaming a C++ accessor is harmless while changing a string is not.
    c.Property("normalColor", &ColorBlock::get_normalColor, &ColorBlock::set_normalColor);
    c.Property("highlightedColor", &ColorBlock::get_highlightedColor, &ColorBlock::set_highlightedColor);
    c.Property("pressedColor", &ColorBlock::get_pressedColor, &ColorBlock::set_pressedColor);
    c.Property("disabledColor", &ColorBlock::get_disabledColor, &ColorBlock::set_disabledColor);
    c.Property("colorMultiplier", &ColorBlock::get_colorMultiplier, &ColorBlock::set_colorMultiplier);
    c.Property("fadeDuration", &ColorBlock::get_fadeDuration, &ColorBlock::set_fadeDuration);
    // Bound with a getter alone, so it is read-only; reading it runs get_defaultColorBlock again.
    c.Property("defaultColorBlock", &ColorBlock::get_defaultColorBlock);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, AnimationTriggers)

void AnimationTriggers::Bind(ClassBuilder<AnimationTriggers>& c)
{
    c.Serializable();
    c.Field("m_NormalTrigger", &AnimationTriggers::m_NormalTrigger, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("normalTrigger");
    // Accepts both earlier names, highlightedTrigger and m_SelectedTrigger, in the same way as the
    // highlighted colour.
    c.Field("m_HighlightedTrigger", &AnimationTriggers::m_HighlightedTrigger, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("highlightedTrigger")
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedTrigger");
    c.Field("m_PressedTrigger", &AnimationTriggers::m_PressedTrigger, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedTrigger");
    c.Field("m_DisabledTrigger", &AnimationTriggers::m_DisabledTrigger, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledTrigger");
    // Read and write access to the trigger names. As this record is a class and not a struct, a
    // change made through one reference is seen by the other holders of the same object.
    c.Property("normalTrigger", &AnimationTriggers::get_normalTrigger, &AnimationTriggers::set_normalTrigger);
    c.Property("highlightedTrigger", &AnimationTriggers::get_highlightedTrigger, &AnimationTriggers::set_highlightedTrigger);
    c.Property("pressedTrigger", &AnimationTriggers::get_pressedTrigger, &AnimationTriggers::set_pressedTrigger);
    c.Property("disabledTrigger", &AnimationTriggers::get_disabledTrigger, &AnimationTriggers::set_disabledTrigger);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Navigation, Mode)
{
    // Declares the modes as bits that may be combined, so code that tests for one direction should
    // mask the value instead of comparing it whole.
    c.Attribute<System::FlagsAttribute>();
    c.Value("None", Navigation::Mode::None);
    c.Value("Horizontal", Navigation::Mode::Horizontal);
    c.Value("Vertical", Navigation::Mode::Vertical);
    c.Value("Automatic", Navigation::Mode::Automatic);
    // The names are given here and the numbers come from the enum itself, so a new mode needs a
    // line here to be known by name.
    c.Value("Explicit", Navigation::Mode::Explicit);
}

OXBIND_DEFINE_STRUCT(QuarnEngine::UI, Navigation)

void Navigation::Bind(ClassBuilder<Navigation>& c)
{
    c.Serializable();
    c.Field("m_Mode", &Navigation::m_Mode, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("mode");
    // The four targets are references to other controls, saved with the record; each has one
    // former name, the same word without the prefix.
    c.Field("m_SelectOnUp", &Navigation::m_SelectOnUp, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnUp");
    c.Field("m_SelectOnDown", &Navigation::m_SelectOnDown, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnDown");
    c.Field("m_SelectOnLeft", &Navigation::m_SelectOnLeft, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnLeft");
    c.Field("m_SelectOnRight", &Navigation::m_SelectOnRight, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("selectOnRight");
    c.Property("mode", &Navigation::get_mode, &Navigation::set_mode);
    c.Property("selectOnUp", &Navigation::get_selectOnUp, &Navigation::set_selectOnUp);
    c.Property("selectOnDown", &Navigation::get_selectOnDown, &Navigation::set_selectOnDown);
    c.Property("selectOnLeft", &Navigation::get_selectOnLeft, &Navigation::set_selectOnLeft);
    c.Property("selectOnRight", &Navigation::get_selectOnRight, &Navigation::set_selectOnRight);
    // Read-only, like the default colour block: each read returns a new record set to Automatic.
    c.Property("defaultNavigation", &Navigation::get_defaultNavigation);
}

bool SpriteState::Equals(const SpriteState& other) const
{
    // Only the three sprites that replace the usual one are held and compared; there is no entry
    // for the normal state. Two records with no sprites set are therefore equal.
    return m_HighlightedSprite == other.m_HighlightedSprite && m_PressedSprite == other.m_PressedSprite &&
           m_DisabledSprite == other.m_DisabledSprite;
}

OXBIND_DEFINE_STRUCT(QuarnEngine::UI, SpriteState)

void SpriteState::Bind(ClassBuilder<SpriteState>& c)
{
    c.Serializable();
    // As with the highlighted colour and trigger, an older name for the selected state is still
    // accepted beside the plain one.
    c.Field("m_HighlightedSprite", &SpriteState::m_HighlightedSprite, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("highlightedSprite")
        .Attribute<FormerlySerializedAsAttribute>("m_SelectedSprite");
    c.Field("m_PressedSprite", &SpriteState::m_PressedSprite, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("pressedSprite");
    c.Field("m_DisabledSprite", &SpriteState::m_DisabledSprite, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("disabledSprite");
    c.Property("highlightedSprite", &SpriteState::get_highlightedSprite, &SpriteState::set_highlightedSprite);
    c.Property("pressedSprite", &SpriteState::get_pressedSprite, &SpriteState::set_pressedSprite);
    c.Property("disabledSprite", &SpriteState::get_disabledSprite, &SpriteState::set_disabledSprite);
}
