/*
 * Opens an on-screen keyboard through the engine and forwards its state to scripts. The Open
 * overloads funnel into the longest one, which constructs the object; the constructor packs its
 * options into a struct and has the native helper set up the keyboard. After that the instance
 * accessors pass the object itself to an internal call, and Finalize ends the cycle through
 * Destroy. Only the support test is computed here, from the application's platform number.
 */
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using System::String;
using namespace QuarnEngine;
using namespace Oxbind::Literals;
namespace ICalls = QuarnEngine::ICalls;

// The struct is a local handed over by address, so it lives only for the duration of the helper
// call. The two strings travel beside it as separate arguments.
TouchScreenKeyboard::TouchScreenKeyboard(Ref<String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, Ref<String> textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    // The enum goes over as its plain number, so EmailAddress is sent as 7. The enum's values are
    // therefore part of the contract with native code and can't be renumbered freely.
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    // Each flag becomes a full 32-bit 0 or 1, because the struct's fields are uint32_t and not
    // bool.
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    TouchScreenKeyboard_InternalConstructorHelper(arguments, text, textPlaceholder);
}

// The other overloads end here. Neither this nor the constructor consults get_isSupported, so that
// question is the caller's to ask beforehand.
Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                                   bool secure, bool alert, Ref<String> textPlaceholder)
{
    return Oxbind::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
}

// Leaves out the alert option and the placeholder: alert is sent as false and the placeholder is a
// fixed literal.
Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                                   bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, ""_s);
}

// Fixes secure as false too, and goes directly to the full overload, not through the five-argument
// one.
Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, ""_s);
}

// Tests the platform number against a bit mask that starts at 8. The bits set in 0xE009 are 0, 3,
// 13, 14 and 15, so the numbers accepted are 8, 11, 21, 22 and 23. For 11 the offset is 3, and
// 0xE009 >> 3 is 0x1C01, whose lowest bit is 1.
bool TouchScreenKeyboard::get_isSupported()
{
    // The subtraction is unsigned on purpose of the range check below: a platform below 8 wraps
    // round to a huge offset, so 7 gives 0xFFFFFFFF and is turned down without a separate lower
    // bound.
    const uint32_t offset = static_cast<uint32_t>(Application::get_platform()) - 8u;
    // The range check has to stay on the left of &&, since shifting a 32-bit value by 32 or more
    // is undefined.
    return offset <= 15u && ((0xE009u >> offset) & 1u) != 0;
}

// The receiver is the half-built object itself, called from within its constructor, so nothing
// here may depend on work done after that constructor.
void TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
                                                                        Ref<String> text, Ref<String> textPlaceholder)
{
    ICalls::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(this, &arguments, text.Get(), textPlaceholder.Get());
}

void TouchScreenKeyboard::Destroy() { ICalls::TouchScreenKeyboard_Destroy(this); }
Ref<String> TouchScreenKeyboard::get_text() { return ICalls::TouchScreenKeyboard_get_text(this); }
void TouchScreenKeyboard::set_text(Ref<String> value) { ICalls::TouchScreenKeyboard_set_text(this, value.Get()); }
// Static, unlike its neighbours: no keyboard is passed, so the setting does not belong to any one
// instance.
void TouchScreenKeyboard::set_hideInput(bool value) { ICalls::TouchScreenKeyboard_set_hideInput(value); }
bool TouchScreenKeyboard::get_active() { return ICalls::TouchScreenKeyboard_get_active(this); }
void TouchScreenKeyboard::set_active(bool value) { ICalls::TouchScreenKeyboard_set_active(this, value); }
bool TouchScreenKeyboard::get_done() { return ICalls::TouchScreenKeyboard_get_done(this); }
bool TouchScreenKeyboard::get_wasCanceled() { return ICalls::TouchScreenKeyboard_get_wasCanceled(this); }

// The root finaliser has nothing of its own to run; an exception of Destroy goes on to the handler.
void TouchScreenKeyboard::Finalize()
{
    Destroy();
}

// The strings are the names scripts see. A value added to the enum needs a line here as well.
OXBIND_DEFINE_ENUM(QuarnEngine, TouchScreenKeyboardType)
{
    c.Value("Default", TouchScreenKeyboardType::Default);
    c.Value("ASCIICapable", TouchScreenKeyboardType::ASCIICapable);
    c.Value("NumbersAndPunctuation", TouchScreenKeyboardType::NumbersAndPunctuation);
    c.Value("URL", TouchScreenKeyboardType::URL);
    c.Value("NumberPad", TouchScreenKeyboardType::NumberPad);
    c.Value("PhonePad", TouchScreenKeyboardType::PhonePad);
    c.Value("NamePhonePad", TouchScreenKeyboardType::NamePhonePad);
    c.Value("EmailAddress", TouchScreenKeyboardType::EmailAddress);
}

// Registers the fields in the order of their declaration in the struct.
OXBIND_DEFINE_STRUCT(QuarnEngine, TouchScreenKeyboard_InternalConstructorHelperArguments)
void TouchScreenKeyboard_InternalConstructorHelperArguments::Bind(ClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>& c)
{
    using A = TouchScreenKeyboard_InternalConstructorHelperArguments;
    c.Field("keyboardType", &A::keyboardType);
    c.Field("autocorrection", &A::autocorrection);
    c.Field("multiline", &A::multiline);
    c.Field("secure", &A::secure);
    c.Field("alert", &A::alert);
}

OXBIND_DEFINE_CLASS(QuarnEngine, TouchScreenKeyboard)
void TouchScreenKeyboard::Bind(ClassBuilder<TouchScreenKeyboard>& c)
{
    // Public in C++ but private to scripts. It is kept out of serialization because a native
    // address means nothing outside the process that made it.
    c.Field("m_Ptr", &TouchScreenKeyboard::m_Ptr, Access::Private).NotSerialized();
    using Full = Ref<TouchScreenKeyboard>(Ref<String>, TouchScreenKeyboardType, bool, bool, bool, bool, Ref<String>);
    // Open is overloaded, so its address alone is ambiguous; Overload picks one by its full
    // signature.
    c.Method("Open", Overload<Full>(&TouchScreenKeyboard::Open));
    c.Method("Open", Overload<Ref<TouchScreenKeyboard>(Ref<String>, TouchScreenKeyboardType, bool, bool, bool)>(&TouchScreenKeyboard::Open))
        .Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("Open", Overload<Ref<TouchScreenKeyboard>(Ref<String>, TouchScreenKeyboardType, bool, bool)>(&TouchScreenKeyboard::Open))
        .Attribute<Internal::ExcludeFromDocsAttribute>();
    // Carries no WrapperlessIcall mark because its result is worked out in C++; the properties
    // below go straight to an internal call.
    c.Property("isSupported", &TouchScreenKeyboard::get_isSupported);
    c.Property("text", &TouchScreenKeyboard::get_text, &TouchScreenKeyboard::set_text).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_hideInput", &TouchScreenKeyboard::set_hideInput).Attribute<WrapperlessIcall>();
    c.Property("active", &TouchScreenKeyboard::get_active, &TouchScreenKeyboard::set_active).AccessorAttribute<WrapperlessIcall>();
    c.Property("done", &TouchScreenKeyboard::get_done).AccessorAttribute<WrapperlessIcall>();
    c.Property("wasCanceled", &TouchScreenKeyboard::get_wasCanceled).AccessorAttribute<WrapperlessIcall>();
    // Private, so scripts can't release the keyboard by name; within this class the call comes
    // from Finalize.
    c.Method("Destroy", &TouchScreenKeyboard::Destroy, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("TouchScreenKeyboard_InternalConstructorHelper", &TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper,
             Access::Private)
        .Attribute<WrapperlessIcall>();
}
