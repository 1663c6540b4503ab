// QuarnEngine.TouchScreenKeyboard: opens and drives the platform's on-screen keyboard; the native
// keyboard record lives in m_Ptr from the constructor until the finaliser releases it.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"

namespace QuarnEngine
{
using Oxbind::Ref;

enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7
};

// The keyboard's options as they cross to native code: 1 for true, 0 for false.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;

    OXBIND_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments)
};

class TouchScreenKeyboard : public System::Object
{
    OXBIND_CLASS(TouchScreenKeyboard, System::Object)
public:
    void* m_Ptr = nullptr;

    TouchScreenKeyboard(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                        bool alert, Ref<System::String> textPlaceholder);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, Ref<System::String> textPlaceholder);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline);
    // The platforms with an on-screen keyboard (this one among them).
    static bool get_isSupported();
    // "" and false once released.
    Ref<System::String> get_text();
    void set_text(Ref<System::String> value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();

    void Finalize() override;

private:
    void Destroy();
    // Its internal call's name lists no keyboard, which goes as the receiver.
    void TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
                                                       Ref<System::String> text, Ref<System::String> textPlaceholder);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::TouchScreenKeyboardType)
