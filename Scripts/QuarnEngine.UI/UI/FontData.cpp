/*
 * Builds default font settings, brings loaded sizes into range and registers the record's fields
 * and properties with the binding layer. A new record starts from the initialisers in the class;
 * loading then overwrites the fields, and OnAfterDeserialize corrects the three sizes afterwards.
 * The setters do not pass through that step, so the range is applied on loading and not on
 * assignment.
 */
#include "Scripts/QuarnEngine.UI/UI/FontData.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::SerializeField;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using QuarnEngine::UI::FontData;

Ref<FontData> FontData::get_defaultFontData()
{
    // A separate object per call, so a caller may change what it gets without altering another
    // caller's defaults.
    return Oxbind::New<FontData>();
}

void FontData::OnAfterDeserialize()
{
    // Each size is limited on its own to 0..300: a stored -5 becomes 0, 450 becomes 300 and 14
    // stays. The minimum and maximum are not compared with each other here.
    m_FontSize = Mathf::Clamp(m_FontSize, 0, 300);
    m_MinSize = Mathf::Clamp(m_MinSize, 0, 300);
    m_MaxSize = Mathf::Clamp(m_MaxSize, 0, 300);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, FontData)

void FontData::Bind(ClassBuilder<FontData>& c)
{
    c.Serializable();
    // Loading reaches OnAfterDeserialize through this interface; without it the sizes would stay
    // as they were stored.
    c.Implements<ISerializationCallbackReceiver>();
    // The field is private, so SerializeField is what gets it stored. Data saved under the former
    // name "font" still loads into m_Font; dropping that name would lose the font of such data.
    c.Field("m_Font", &FontData::m_Font, Access::Private).Attribute<FormerlySerializedAsAttribute>("font").Attribute<SerializeField>();
    c.Field("m_FontSize", &FontData::m_FontSize, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("fontSize")
        .Attribute<SerializeField>();
    c.Field("m_FontStyle", &FontData::m_FontStyle, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("fontStyle")
        .Attribute<SerializeField>();
    // No former name is given here, so the value is found only under m_BestFit; renaming the field
    // would need one.
    c.Field("m_BestFit", &FontData::m_BestFit, Access::Private).Attribute<SerializeField>();
    c.Field("m_MinSize", &FontData::m_MinSize, Access::Private).Attribute<SerializeField>();
    c.Field("m_MaxSize", &FontData::m_MaxSize, Access::Private).Attribute<SerializeField>();
    c.Field("m_Alignment", &FontData::m_Alignment, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("alignment")
        .Attribute<SerializeField>();
    c.Field("m_RichText", &FontData::m_RichText, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("richText")
        .Attribute<SerializeField>();
    c.Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow, Access::Private).Attribute<SerializeField>();
    c.Field("m_VerticalOverflow", &FontData::m_VerticalOverflow, Access::Private).Attribute<SerializeField>();
    c.Field("m_LineSpacing", &FontData::m_LineSpacing, Access::Private).Attribute<SerializeField>();
    c.Property("defaultFontData", &FontData::get_defaultFontData);
    c.Property("font", &FontData::get_font, &FontData::set_font);
    c.Property("fontSize", &FontData::get_fontSize, &FontData::set_fontSize);
    c.Property("fontStyle", &FontData::get_fontStyle, &FontData::set_fontStyle);
    c.Property("bestFit", &FontData::get_bestFit, &FontData::set_bestFit);
    c.Property("minSize", &FontData::get_minSize, &FontData::set_minSize);
    c.Property("maxSize", &FontData::get_maxSize, &FontData::set_maxSize);
    c.Property("alignment", &FontData::get_alignment, &FontData::set_alignment);
    c.Property("richText", &FontData::get_richText, &FontData::set_richText);
    c.Property("horizontalOverflow", &FontData::get_horizontalOverflow, &FontData::set_horizontalOverflow);
    c.Property("verticalOverflow", &FontData::get_verticalOverflow, &FontData::set_verticalOverflow);
    c.Property("lineSpacing", &FontData::get_lineSpacing, &FontData::set_lineSpacing);
    c.Method("OnBeforeSerialize", &FontData::OnBeforeSerialize, Access::Private);
    c.Method("OnAfterDeserialize", &FontData::OnAfterDeserialize, Access::Private);
}
