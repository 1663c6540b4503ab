// What stored data and other assemblies rely on in the records of the text, image and mask classes:
// the serialized fields in their stored order, and font sizes clamped once a record is read.
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/FontData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using GraphicRecordTest = UIScriptTest;

// Joins the field names in the order the runtime hands them out, unsorted, so a changed order
// changes the result. A space follows each name, the last one too, which is why the expected
// strings end in one.
std::string SerializedFields(TypeInfo* klass)
{
    std::string names;
    // Null starts the walk and each call moves the iterator on, so it is set once, outside the
    // loop.
    void* iterator = nullptr;
    while (FieldInfo* field = oxbind_class_get_fields(klass, &iterator))
    {
        // Access is a number in the low three bits, so the mask comes before the comparison: flags
        // 0x16 give 6 and count as public, while 0x11 give 1 and the field needs the attribute.
        const bool isPublic = (oxbind_field_get_flags(field) & 0x7) == 0x6;
        if (isPublic || oxbind_field_has_attribute(field, QuarnEngine::SerializeField::StaticClass()))
            names += std::string(oxbind_field_get_name(field)) + " ";
    }
    return names;
}

TEST_F(GraphicRecordTest, SerializedFieldsInStoredOrder)
{
    const struct
    {
        const char* name;
        const char* fields;
    } classes[] = {
        {"FontData", "m_Font m_FontSize m_FontStyle m_BestFit m_MinSize m_MaxSize m_Alignment m_RichText m_HorizontalOverflow "
                     "m_VerticalOverflow m_LineSpacing "},
        {"Text", "m_FontData m_Text "},
        {"Image", "m_Sprite m_Type m_PreserveAspect m_FillCenter m_FillMethod m_FillAmount m_FillClockwise m_FillOrigin "},
        {"Mask", "m_ShowMaskGraphic "},
    };
    for (const auto& c : classes)
    {
        TypeInfo* klass = oxbind_class_from_name(UIImage(), "QuarnEngine.UI", c.name);
        // Fatal, since SerializedFields walks the class it is given; a class that isn't found ends
        // the test before the later ones are compared.
        ASSERT_NE(nullptr, klass) << c.name;
        EXPECT_EQ(c.fields, SerializedFields(klass)) << c.name;
    }
    for (const char* name : {"MaskableGraphic", "StencilMaterial", "FontUpdateTracker", "IMask", "IMaskable"})
        EXPECT_NE(nullptr, oxbind_class_from_name(UIImage(), "QuarnEngine.UI", name)) << name;
    // The last argument is the parameter count, so the name alone doesn't satisfy these lookups.
    EXPECT_NE(nullptr, oxbind_class_get_method_from_name(oxbind_class_from_name(UIImage(), "QuarnEngine.UI", "Image"), "OnFillVBO", 1));
    EXPECT_NE(nullptr, oxbind_class_get_method_from_name(oxbind_class_from_name(UIImage(), "QuarnEngine.UI", "Text"), "FontTextureChanged", 0));
}

TEST_F(GraphicRecordTest, FontDataDefaultsAndSizesClampedAfterReading)
{
    Oxbind::Ref<QuarnEngine::UI::FontData> data = QuarnEngine::UI::FontData::get_defaultFontData();
    EXPECT_EQ(14, data->get_fontSize());
    EXPECT_EQ(10, data->get_minSize());
    EXPECT_EQ(40, data->get_maxSize());
    EXPECT_TRUE(data->get_richText());
    EXPECT_FLOAT_EQ(1.0f, data->get_lineSpacing());
    EXPECT_EQ(nullptr, data->get_font());
    EXPECT_EQ(QuarnEngine::FontStyle::Normal, data->get_fontStyle());
    EXPECT_FALSE(data->get_bestFit());
    EXPECT_EQ(QuarnEngine::TextAnchor::UpperLeft, data->get_alignment());
    EXPECT_EQ(QuarnEngine::HorizontalWrapMode::Wrap, data->get_horizontalOverflow());
    EXPECT_EQ(QuarnEngine::VerticalWrapMode::Truncate, data->get_verticalOverflow());
    EXPECT_NE(data, QuarnEngine::UI::FontData::get_defaultFontData()); // a new record each time

    // One size above, one below and one on the limit: 500 comes down to 300, -4 goes up to 0 and
    // 300 stays.
    data->set_fontSize(500);
    data->set_minSize(-4);
    data->set_maxSize(300);
    // The callback is called by hand through its interface, in place of a real read of stored
    // data.
    Oxbind::Ref<QuarnEngine::ISerializationCallbackReceiver> receiver(data.Get());
    receiver->OnAfterDeserialize();
    EXPECT_EQ(300, data->get_fontSize());
    EXPECT_EQ(0, data->get_minSize());
    EXPECT_EQ(300, data->get_maxSize());
}
} // namespace
} // namespace UIScriptTests
