/*
 * Passes calls straight on to the shell's keyboard functions and stores no text or state of its
 * own, so two objects report the same text and the same active, done and cancelled answers. The
 * settings are kept as members only because setActive has to pass them again.
 */
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"

#include "Classes/Keyboard.h"

KeyboardOnScreen::KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                                   const std::string& placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder), m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure),
      m_Alert(alert)
{
    // The initial text is handed over but not stored; from here on getText asks the shell for it.
    QuarnKeyboard_Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, text.c_str(), m_Placeholder.c_str());
}

bool KeyboardOnScreen::isActive() const
{
    return QuarnKeyboard_IsActive();
}

bool KeyboardOnScreen::isDone() const
{
    return QuarnKeyboard_IsDone();
}

bool KeyboardOnScreen::wasCanceled() const
{
    return QuarnKeyboard_WasCanceled();
}

std::string KeyboardOnScreen::getText() const
{
    std::string text;
    QuarnKeyboard_GetText(&text);
    return text;
}

void KeyboardOnScreen::setText(const std::string& text)
{
    QuarnKeyboard_SetText(text.c_str());
}

void KeyboardOnScreen::setInputHidden(bool hidden)
{
    QuarnKeyboard_SetInputHidden(hidden);
}

void KeyboardOnScreen::setActive(bool active)
{
    // Text typed earlier is not passed again, so a caller that wants it back reads getText first
    // and calls setText after this.
    if (active)
        QuarnKeyboard_Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, nullptr, m_Placeholder.c_str());
    else
        QuarnKeyboard_Hide();
}

void KeyboardOnScreen::Hide()
{
    QuarnKeyboard_Hide();
}
