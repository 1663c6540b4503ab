#pragma once
// The engine's object of the on-screen keyboard over the shell's single keyboard: it keeps the
// type, flags and placeholder it was made with so that it can show the keyboard again.

#include <string>

class KeyboardOnScreen
{
public:
    // Shows the keyboard.
    KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                     const std::string& placeholder);
    // Leaves the keyboard as it is.
    ~KeyboardOnScreen() = default;

    bool isActive() const;
    bool isDone() const;
    bool wasCanceled() const;
    std::string getText() const;
    void setText(const std::string& text);
    // One flag of the shell's keyboard, whichever object sets it.
    static void setInputHidden(bool hidden);
    // True shows the keyboard again with the stored settings and an empty text; false hides it.
    void setActive(bool active);

    // Hides the keyboard (whenever a level starts loading).
    static void Hide();

private:
    unsigned m_KeyboardType;
    std::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};
