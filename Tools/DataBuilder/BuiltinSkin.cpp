#include "Tools/DataBuilder/BuiltinSkin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Tools/DataBuilder/LightResources.h"

namespace
{
const int kSkinPathID = 11000;
const int kScriptPathID = 12001;
const int kFontPathID = 10102;
// Instance ids no object has, written in place of the skin's references and then made local.
const int kScriptMarker = 0x7F5A2001;
const int kFontMarker = 0x7F5A0102;
const int kTextureMarkerBase = 0x7F5A1000;

// The textures, by local id; each is a small panel of its state's shade with a darker edge.
const struct
{
    int pathID;
    const char* name;
} kTextures[] = {
    {11001, "box"},
    {11002, "button active"},
    {11003, "button hover"},
    {11004, "button on hover"},
    {11005, "button on"},
    {11006, "button"},
    {11007, "horizontal scrollbar thumb"},
    {11008, "horizontal scrollbar"},
    {11009, "horizontalslider"},
    {11010, "slider thumb active"},
    {11011, "slider thumb"},
    {11012, "slidert humb hover"},
    {11013, "toggle active"},
    {11014, "toggle hover"},
    {11015, "toggle on hover"},
    {11016, "toggle on"},
    {11017, "toggle on active"},
    {11018, "toggle"},
    {11019, "vertical scrollbar thumb"},
    {11020, "vertical scrollbar"},
    {11021, "verticalslider"},
    {11022, "window on"},
    {11023, "window"},
    {11024, "textfield"},
    {11025, "textfield on"},
    {11026, "textfield hover"},
};
const int kTextureSize = 12;

bool Contains(const char* name, const char* part)
{
    return std::string(name).find(part) != std::string::npos;
}

Texture2D& NewSkinTexture(const char* name)
{
    Texture2D& texture = *static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    texture.Reset();
    texture.SetName(name);
    texture.InitTexture(kTextureSize, kTextureSize, kTexFormatRGBA32, 0, 1);
    // Pressed darker, hovered lighter; "on" states lean blue.
    const float shade = Contains(name, "active") ? 0.22f : Contains(name, "hover") ? 0.45f : 0.34f;
    const bool on = Contains(name, " on");
    const uint8_t fill[4] = {uint8_t(shade * 255.0f), uint8_t(shade * 255.0f), uint8_t(std::min(1.0f, shade + (on ? 0.3f : 0.0f)) * 255.0f), 255};
    const uint8_t edge[4] = {uint8_t(fill[0] / 2), uint8_t(fill[1] / 2), uint8_t(fill[2] / 2), 255};
    uint8_t* texel = texture.GetRawImageData();
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x, texel += 4)
        {
            const bool border = x == 0 || y == 0 || x == kTextureSize - 1 || y == kTextureSize - 1;
            std::copy(border ? edge : fill, (border ? edge : fill) + 4, texel);
        }
    // Set without applying: the builder has no device.
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
    return texture;
}

PPtr<Texture2D> TextureMarker(const char* name)
{
    for (const auto& entry : kTextures)
        if (std::string(entry.name) == name)
            return PPtr<Texture2D>(kTextureMarkerBase + entry.pathID - kSkinPathID);
    return PPtr<Texture2D>();
}

RectOffset Offset(int left, int right, int top, int bottom)
{
    RectOffset offset;
    offset.m_Left = left;
    offset.m_Right = right;
    offset.m_Top = top;
    offset.m_Bottom = bottom;
    return offset;
}

// The states' backgrounds in state order (normal, hover, active, focused, on normal, on hover, on
// active, on focused); null leaves a state without one.
GUIStyle NewStyle(const char* name, std::initializer_list<const char*> backgrounds, RectOffset border, RectOffset padding,
                  RectOffset margin)
{
    GUIStyle style;
    style.m_Name = name;
    int state = 0;
    for (const char* background : backgrounds)
    {
        if (background != nullptr)
            style.GetState(state).m_Background = TextureMarker(background);
        ++state;
    }
    const ColorRGBAf text(0.9f, 0.9f, 0.9f, 1.0f);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style.GetState(i).m_TextColor = text;
    style.m_Hover.m_TextColor = style.m_OnHover.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    style.m_Border = border;
    style.m_Padding = padding;
    style.m_Margin = margin;
    return style;
}

// TextAnchor and TextClipping values.
const int kUpperLeft = 0, kUpperCenter = 1, kMiddleLeft = 3, kMiddleCenter = 4;
const int kClip = 1;

// The skin component's stored form: the script component's own data, then the `GUISkin` script's
// serialized fields in their declaration order.
struct SkinData
{
    std::string name = "GameSkin";
    std::vector<GUIStyle> styles;
    std::vector<GUIStyle> customStyles;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> gameObject, script(kScriptMarker), font(kFontMarker);
        uint8_t enabled = 1;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(font, "m_Font");
        for (GUIStyle& style : styles)
            transfer.Transfer(style, "style");
        transfer.Transfer(customStyles, "m_CustomStyles");
        // GUISettings: the defaults the script gives a new skin.
        bool doubleClickSelectsWord = true, tripleClickSelectsLine = true;
        ColorRGBAf cursorColor(1.0f, 1.0f, 1.0f, 1.0f), selectionColor(0.5f, 0.5f, 1.0f, 1.0f);
        float cursorFlashSpeed = -1.0f;
        transfer.Transfer(doubleClickSelectsWord, "m_DoubleClickSelectsWord");
        transfer.Align();
        transfer.Transfer(tripleClickSelectsLine, "m_TripleClickSelectsLine");
        transfer.Align();
        transfer.Transfer(cursorColor, "m_CursorColor");
        transfer.Transfer(cursorFlashSpeed, "m_CursorFlashSpeed");
        transfer.Transfer(selectionColor, "m_SelectionColor");
    }
};

// The standard styles in the order the script declares them (box, button, toggle, label,
// textField, textArea, window, the sliders, the scrollbars, scrollView).
std::vector<GUIStyle> BuiltinStyles()
{
    const RectOffset none;
    std::vector<GUIStyle> styles;
    GUIStyle box = NewStyle("box", {"box"}, Offset(6, 6, 6, 6), Offset(6, 6, 4, 4), Offset(4, 4, 4, 4));
    box.m_Alignment = kUpperCenter;
    styles.push_back(box);
    GUIStyle button = NewStyle("button", {"button", "button hover", "button active", nullptr, "button on", "button on hover", "button on"},
                               Offset(6, 6, 6, 6), Offset(8, 8, 4, 4), Offset(4, 4, 4, 4));
    button.m_Alignment = kMiddleCenter;
    styles.push_back(button);
    GUIStyle toggle = NewStyle("toggle", {"toggle", "toggle hover", "toggle active", nullptr, "toggle on", "toggle on hover", "toggle on active"},
                               Offset(11, 0, 11, 0), Offset(15, 0, 3, 0), Offset(4, 4, 4, 4));
    toggle.m_Overflow = Offset(-1, 0, -4, 0);
    styles.push_back(toggle);
    GUIStyle label = NewStyle("label", {}, none, Offset(6, 6, 4, 4), Offset(4, 4, 4, 4));
    label.m_Alignment = kUpperLeft;
    label.m_WordWrap = true;
    styles.push_back(label);
    GUIStyle textField = NewStyle("textfield", {"textfield", "textfield hover", nullptr, "textfield on"}, Offset(3, 3, 3, 3),
                                  Offset(3, 3, 3, 3), Offset(4, 4, 4, 4));
    textField.m_Alignment = kUpperLeft;
    textField.m_TextClipping = kClip;
    textField.m_StretchWidth = true;
    styles.push_back(textField);
    GUIStyle textArea = textField;
    textArea.m_Name = "textarea";
    textArea.m_WordWrap = true;
    styles.push_back(textArea);
    GUIStyle window = NewStyle("window", {"window", nullptr, nullptr, nullptr, "window on"}, Offset(8, 8, 18, 8), Offset(8, 8, 20, 5), none);
    window.m_Alignment = kUpperCenter;
    window.m_ContentOffset = Vector2f(0.0f, -18.0f);
    window.m_StretchWidth = false;
    styles.push_back(window);
    GUIStyle horizontalSlider = NewStyle("horizontalslider", {"horizontalslider"}, Offset(3, 3, 0, 0), Offset(-1, -1, 0, 0), Offset(4, 4, 4, 4));
    horizontalSlider.m_FixedHeight = 12.0f;
    styles.push_back(horizontalSlider);
    GUIStyle horizontalThumb = NewStyle("horizontalsliderthumb", {"slider thumb", "slidert humb hover", "slider thumb active"},
                                        Offset(4, 4, 0, 0), Offset(7, 7, 0, 0), none);
    horizontalThumb.m_FixedHeight = 12.0f;
    horizontalThumb.m_StretchWidth = false;
    styles.push_back(horizontalThumb);
    GUIStyle verticalSlider = NewStyle("verticalslider", {"verticalslider"}, Offset(0, 0, 3, 3), Offset(0, 0, -1, -1), Offset(4, 4, 4, 4));
    verticalSlider.m_FixedWidth = 12.0f;
    verticalSlider.m_StretchWidth = false;
    verticalSlider.m_StretchHeight = true;
    styles.push_back(verticalSlider);
    GUIStyle verticalThumb = NewStyle("verticalsliderthumb", {"slider thumb", "slidert humb hover", "slider thumb active"},
                                      Offset(0, 0, 4, 4), Offset(0, 0, 7, 7), none);
    verticalThumb.m_FixedWidth = 12.0f;
    verticalThumb.m_StretchWidth = false;
    verticalThumb.m_StretchHeight = true;
    styles.push_back(verticalThumb);
    GUIStyle horizontalScrollbar = NewStyle("horizontalscrollbar", {"horizontal scrollbar"}, Offset(9, 9, 0, 0), none, Offset(4, 4, 1, 4));
    horizontalScrollbar.m_FixedHeight = 15.0f;
    styles.push_back(horizontalScrollbar);
    GUIStyle horizontalScrollbarThumb = NewStyle("horizontalscrollbarthumb", {"horizontal scrollbar thumb"}, Offset(6, 6, 6, 6),
                                                 Offset(6, 6, 0, 0), none);
    horizontalScrollbarThumb.m_FixedHeight = 13.0f;
    styles.push_back(horizontalScrollbarThumb);
    for (const char* name : {"horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton"})
    {
        GUIStyle arrow = NewStyle(name, {}, none, none, none);
        arrow.m_StretchWidth = false;
        styles.push_back(arrow);
    }
    GUIStyle verticalScrollbar = NewStyle("verticalscrollbar", {"vertical scrollbar"}, Offset(0, 0, 9, 9), Offset(0, 0, 1, 1), Offset(1, 4, 4, 4));
    verticalScrollbar.m_FixedWidth = 15.0f;
    verticalScrollbar.m_StretchWidth = false;
    verticalScrollbar.m_StretchHeight = true;
    styles.push_back(verticalScrollbar);
    GUIStyle verticalScrollbarThumb = NewStyle("verticalscrollbarthumb", {"vertical scrollbar thumb"}, Offset(6, 6, 6, 6),
                                               Offset(0, 0, 6, 6), none);
    verticalScrollbarThumb.m_FixedWidth = 13.0f;
    verticalScrollbarThumb.m_StretchWidth = false;
    verticalScrollbarThumb.m_StretchHeight = true;
    styles.push_back(verticalScrollbarThumb);
    for (const char* name : {"verticalscrollbarupbutton", "verticalscrollbardownbutton"})
    {
        GUIStyle arrow = NewStyle(name, {}, none, none, none);
        arrow.m_StretchWidth = false;
        styles.push_back(arrow);
    }
    GUIStyle scrollView = NewStyle("scrollview", {}, none, none, none);
    scrollView.m_Alignment = kMiddleLeft;
    styles.push_back(scrollView);
    return styles;
}

void WriteSkinData(SkinData& skin, dynamic_array<uint8_t>& data)
{
    data.clear();
    MemoryCacheWriter memoryCache(data);
    StreamedBinaryWrite<false> writeStream;
    BuildTargetSelection target;
    target.platform = -2;
    target.subTarget = 0;
    CachedWriter& writeCache = writeStream.Init(0, target);
    writeCache.InitWrite(memoryCache);
    writeStream.Transfer(skin, "Base");
    writeCache.CompleteWriting();
}
} // namespace

void AddBuiltinSkin(SerializedFileLayout& layout)
{
    for (const auto& entry : kTextures)
        StoreBuiltinResource(layout, NewSkinTexture(entry.name), entry.pathID, ClassID_Texture2D);

    MonoScript& script = *static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
    script.Reset();
    script.Init(std::string(), "GUISkin", "QuarnEngine", kQuarnEngineAssemblyName, false);
    script.SetName("GUISkin");
    StoreBuiltinResource(layout, script, kScriptPathID, ClassID_MonoScript);

    SkinData skin;
    skin.styles = BuiltinStyles();
    SerializedFileLayout::StoredObject stored;
    stored.pathID = kSkinPathID;
    stored.classID = stored.typeID = ClassID_MonoBehaviour;
    WriteSkinData(skin, stored.data);
    PointMarkerAtLocalObject(stored.data, kScriptMarker, kScriptPathID);
    PointMarkerAtLocalObject(stored.data, kFontMarker, kFontPathID);
    for (const auto& entry : kTextures)
        PointMarkerAtLocalObject(stored.data, kTextureMarkerBase + entry.pathID - kSkinPathID, entry.pathID);
    layout.objects.push_back(std::move(stored));
}
