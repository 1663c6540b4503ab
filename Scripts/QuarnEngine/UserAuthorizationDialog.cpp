/*
 * Asks the user whether web content may use the camera, the microphone or both, and passes the
 * answer to Application. Start loads the icon and centres the window, or refuses at once when the
 * screen is too small. OnGUI then builds the skin on first use and draws the window, whose
 * callback lays out the message and the three answer buttons.
 */
#include "Scripts/QuarnEngine/UserAuthorizationDialog.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/Texture.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Application;
using QuarnEngine::Color;
using QuarnEngine::GUI;
using QuarnEngine::GUILayout;
using QuarnEngine::GUISkin;
using QuarnEngine::GUIStyle;
using QuarnEngine::Rect;
using QuarnEngine::RectOffset;
using QuarnEngine::Texture2D;
using QuarnEngine::UserAuthorizationDialog;

namespace
{
Ref<Texture2D> BuiltinTexture(Ref<System::String> name)
{
    return Oxbind::As<Texture2D>(QuarnEngine::Resources::GetBuiltinResource(Oxbind::TypeOf<Texture2D>(), name));
}

// The order is left, right, top, bottom, not the clockwise order of CSS; the calls below depend on
// it.
void SetOffset(Ref<RectOffset> offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}

constexpr Color kGrey(0.9f, 0.9f, 0.9f, 1.0f);
} // namespace

void UserAuthorizationDialog::Start()
{
    warningIcon = BuiltinTexture("WarningSign.psd"_s);
    // Being too small in either dimension is enough to refuse; a screen exactly as large as the
    // window passes.
    if (QuarnEngine::Screen::get_width() < width || QuarnEngine::Screen::get_height() < height)
    {
        QuarnEngine::Debug::LogError("Screen is to small to display authorization dialog. Authorization denied."_s);
        Application::ReplyToUserAuthorizationRequest(false);
    }
    // Each half is an integer division done before the conversion to float, so the window starts
    // on a whole pixel. A screen 801 wide and a window 385 wide would give 400 - 192 = 208.
    windowRect = Rect(float(QuarnEngine::Screen::get_width() / 2 - width / 2),
                      float(QuarnEngine::Screen::get_height() / 2 - height / 2), float(width), float(height));
}

// Sets up only the box, button, label and window styles, the ones this dialog draws with; other
// styles keep what the new skin came with.
Ref<GUISkin> UserAuthorizationDialog::MakeSkin()
{
    Ref<GUISkin> made = Oxbind::Cast<GUISkin>(QuarnEngine::ScriptableObject::CreateInstance("GUISkin"_s));

    Ref<GUIStyle> box = made->get_box();
    box->get_normal()->set_background(BuiltinTexture("GameSkin/box.png"_s));
    box->get_normal()->set_textColor(kGrey);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> button = made->get_button();
    button->get_normal()->set_background(BuiltinTexture("GameSkin/button.png"_s));
    button->get_normal()->set_textColor(kGrey);
    button->get_hover()->set_background(BuiltinTexture("GameSkin/button hover.png"_s));
    button->get_hover()->set_textColor(Color::get_white());
    button->get_active()->set_background(BuiltinTexture("GameSkin/button active.png"_s));
    button->get_active()->set_textColor(kGrey);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);

    Ref<GUIStyle> label = made->get_label();
    label->get_normal()->set_textColor(kGrey);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(QuarnEngine::TextAnchor::UpperLeft);

    Ref<GUIStyle> window = made->get_window();
    window->get_normal()->set_background(BuiltinTexture("GameSkin/window.png"_s));
    window->get_normal()->set_textColor(Color::get_white());
    // The top border is 18 against 8 on the other sides, which keeps the title strip of the
    // background from stretching with the window height.
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(QuarnEngine::TextAnchor::UpperCenter);
    // Lifts the title into the strip: the top padding of 20 less 18 leaves it 2 pixels below the
    // window's edge.
    window->set_contentOffset(QuarnEngine::Vector2(0.0f, -18.0f));
    return made;
}

void UserAuthorizationDialog::OnGUI()
{
    // Built once and then kept. The field is bound as not serialized, so whenever it comes back
    // empty the skin is simply made again here.
    if (skin == nullptr)
        skin = MakeSkin();
    Ref<GUISkin> previous = GUI::get_skin();
    GUI::set_skin(skin);
    // The returned rectangle is stored so that the next call starts from the window's latest
    // position.
    windowRect = GUI::Window(0, windowRect,
                             Oxbind::NewDelegate<GUI::WindowFunction>(this, &UserAuthorizationDialog::DoUserAuthorizationDialog),
                             "Quarn Web Player Authorization Request"_s);
    // The skin is global GUI state, so the earlier one goes back for whatever draws next.
    GUI::set_skin(previous);
}

void UserAuthorizationDialog::DoUserAuthorizationDialog(int32_t /*windowID*/)
{
    const int32_t mode = int32_t(Application::GetUserAuthorizationRequestMode());
    GUILayout::FlexibleSpace();
    // Tints the message box only; the colour is set to white again before the buttons are drawn.
    GUI::set_backgroundColor(Color(0.9f, 0.9f, 0.9f, 0.7f));
    GUILayout::BeginHorizontal(GUI::get_skin()->GetStyle("box"_s), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::Label(warningIcon, nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    // Mode 3 is the combination of 1 (camera) and 2 (microphone), and has its own wording.
    if (mode == 1)
        GUILayout::Label("The content on this site would like to use\nyour computer's web camera. The images\n"
                         "from your web camera may be recorded."_s,
                         nullptr);
    else if (mode == 2)
        GUILayout::Label("The content on this site would like to use\nyour computer's microphone. The sounds\n"
                         "from your microphone may be recorded."_s,
                         nullptr);
    else if (mode == 3)
        GUILayout::Label("The content on this site would like to use your\ncomputer's web camera and microphone.\n"
                         "These images and sounds may be recorded."_s,
                         nullptr);
    // Any other mode shows no text, but the groups still close and the answers stay reachable.
    GUILayout::FlexibleSpace();
    // Every Begin call needs its matching End in reverse order on every pass, whichever message
    // was chosen, or the layout groups no longer balance.
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(Color::get_white());
    GUILayout::BeginHorizontal(nullptr);
    if (GUILayout::Button("Deny"_s, nullptr))
        Application::ReplyToUserAuthorizationRequest(false);
    GUILayout::FlexibleSpace();
    // The only answer that passes a second argument; plain Allow leaves it at its default.
    if (GUILayout::Button("Always Allow for this Site"_s, nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5);
    if (GUILayout::Button("Allow"_s, nullptr))
        Application::ReplyToUserAuthorizationRequest(true);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}

OXBIND_DEFINE_CLASS(QuarnEngine, UserAuthorizationDialog)
void UserAuthorizationDialog::Bind(ClassBuilder<UserAuthorizationDialog>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>(""_s);
    c.Field("windowRect", &UserAuthorizationDialog::windowRect, Access::Private);
    c.Field("warningIcon", &UserAuthorizationDialog::warningIcon, Access::Private);
    c.Field("skin", &UserAuthorizationDialog::skin, Access::Private).NotSerialized();
    c.Method("Start", &UserAuthorizationDialog::Start, Access::Private);
    c.Method("OnGUI", &UserAuthorizationDialog::OnGUI, Access::Private);
    c.Method("DoUserAuthorizationDialog", &UserAuthorizationDialog::DoUserAuthorizationDialog, Access::Private);
}
