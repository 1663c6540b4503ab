/*
 * Reads JSON text into boxed values and writes such values back as text. The reader is a recursive
 * descent over a StringReader: get_NextToken classifies what comes next, ParseByToken picks the
 * method for it, and objects and arrays call back into these two for their contents. The reader's
 * methods rely on a shared agreement about which characters a token has already consumed. The
 * writer walks the value recursively and appends to a single builder. Reading can fail with an
 * exception or with null, while Json::Serialize turns script exceptions into null.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"

#include <cmath>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Decimal.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Parse.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Platform/Oxbind/StringReader.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;
using System::IO::StringReader;
using System::Text::StringBuilder;
using TOKEN = Json::Parser::TOKEN;
using ObjectDictionary = Dictionary<String, Object>;
using ObjectList = List<Object>;

// JSONHelper throws this type; the reader in this file reports bad text with
// System::FormatException instead.
OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, InvalidJSONException)

void InvalidJSONException::Bind(ClassBuilder<InvalidJSONException>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, Json)

void Json::Bind(ClassBuilder<Json>& c)
{
    c.Sealed();
    c.Method("Deserialize", &Json::Deserialize);
    c.Method("Serialize", &Json::Serialize);
}

// Callers must expect two kinds of failure: FormatException, for instance when the text ends where
// a character is needed, and null for a structure that does not fit. A null result can also be a
// valid JSON null.
Ref<Object> Json::Deserialize(Ref<String> json)
{
    if (json == nullptr)
        return nullptr;
    return Parser::Parse(json);
}

// A failure anywhere in the value discards the whole text, so the caller gets complete JSON or
// null, not a fragment.
Ref<String> Json::Serialize(Ref<Object> obj)
{
    try
    {
        return Serializer::Serialize(obj);
    }
    catch (const ScriptException&)
    {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Reader

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics::Json::Parser, TOKEN)
{
    c.Value("NONE", TOKEN::NONE);
    c.Value("CURLY_OPEN", TOKEN::CURLY_OPEN);
    c.Value("CURLY_CLOSE", TOKEN::CURLY_CLOSE);
    c.Value("SQUARED_OPEN", TOKEN::SQUARED_OPEN);
    c.Value("SQUARED_CLOSE", TOKEN::SQUARED_CLOSE);
    c.Value("COLON", TOKEN::COLON);
    c.Value("COMMA", TOKEN::COMMA);
    c.Value("STRING", TOKEN::STRING);
    c.Value("NUMBER", TOKEN::NUMBER);
    c.Value("TRUE", TOKEN::TRUE);
    c.Value("FALSE", TOKEN::FALSE);
    // The C++ name has a trailing underscore because NULL is a macro; the registered name does not
    // need it.
    c.Value("NULL", TOKEN::NULL_);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::Json, Parser)

void Json::Parser::Bind(ClassBuilder<Parser>& c)
{
    c.Sealed();
    c.Implements<System::IDisposable>();
    c.Field("json", &Parser::json, Access::Private);
    c.Field("m_Depth", &Parser::m_Depth, Access::Private);
    c.Method("IsWordBreak", &Parser::IsWordBreak);
    c.Method("Parse", &Parser::Parse);
    c.Method("Dispose", &Parser::Dispose);
}

namespace
{
// Raised by get_PeekChar and get_NextChar, so that the reader's -1 is not cast to char16_t, where
// it would pass for the character 0xFFFF.
[[noreturn]] void ThrowEnded()
{
    ThrowNew<System::FormatException>("The JSON text ends where a character must be read.");
}

// Plain decimal digits of an unsigned 64-bit value, as the writer writes one.
bool ParseUnsigned(const Ref<String>& word, uint64_t& result)
{
    result = 0;
    const std::u16string_view digits = word->View();
    if (digits.empty())
        return false;
    for (char16_t c : digits)
    {
        // Tests for overflow before multiplying. For 18446744073709551615 the last step compares
        // 1844674407370955161 with (UINT64_MAX - 5) / 10, which is the same number, so the digit
        // is taken. A last digit of 6 lowers the limit by one and the word is refused.
        if (!System::Char::IsDigit(c) || result > (UINT64_MAX - uint64_t(c - u'0')) / 10)
            return false;
        result = result * 10 + uint64_t(c - u'0');
    }
    return true;
}

// Gives 0 to 15, or -1 for any other character, which ParseString turns into an exception.
int32_t HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

// The characters that end a word besides white space. The string is built on the first call and
// reused, since IsWordBreak asks for it for nearly every character of a word.
Ref<String> Json::Parser::WORD_BREAK()
{
    static Ref<String> const s_WordBreak = String::New("{}[],:\"");
    return s_WordBreak;
}

Json::Parser::Parser(Ref<String> jsonString) : json(New<StringReader>(jsonString))
{
}

bool Json::Parser::IsWordBreak(char16_t c)
{
    return System::Char::IsWhiteSpace(c) || WORD_BREAK()->IndexOf(c) != -1;
}

// Each text gets its own parser, so position and depth start afresh. The reader is disposed on
// success and on failure, and the exception then goes on to the caller.
Ref<Object> Json::Parser::Parse(Ref<String> jsonString)
{
    Ref<Parser> instance = New<Parser>(jsonString);
    try
    {
        Ref<Object> value = instance->ParseValue();
        instance->Dispose();
        return value;
    }
    catch (...)
    {
        instance->Dispose();
        throw;
    }
}

// Clearing the field makes a second call do nothing. The reading methods use json without a null
// check, so none may run after this.
void Json::Parser::Dispose()
{
    if (json != nullptr)
        json->Dispose();
    json = nullptr;
}

bool Json::Parser::AtEnd()
{
    return json->Peek() == -1;
}

char16_t Json::Parser::get_PeekChar()
{
    const int32_t c = json->Peek();
    if (c < 0)
        ThrowEnded();
    return static_cast<char16_t>(c);
}

char16_t Json::Parser::get_NextChar()
{
    const int32_t c = json->Read();
    if (c < 0)
        ThrowEnded();
    return static_cast<char16_t>(c);
}

// Collects characters up to a word break and leaves that break unread: from "12," it takes "12"
// and the comma stays for get_NextToken. At least one character must remain on entry, or the peek
// throws.
Ref<String> Json::Parser::get_NextWord()
{
    Ref<StringBuilder> word = New<StringBuilder>();
    while (!IsWordBreak(get_PeekChar()))
    {
        word->Append(get_NextChar());
        // A word may be the last thing in the text. Without this test the loop condition would
        // peek past the end and throw, so a document consisting of 12 alone could not be read.
        if (AtEnd())
            break;
    }
    return word->ToString();
}

// Like get_NextWord, this needs a character to look at on entry. White space at the very end is
// accepted, because the loop stops as soon as the text runs out.
void Json::Parser::EatWhitespace()
{
    while (System::Char::IsWhiteSpace(get_PeekChar()))
    {
        json->Read();
        if (AtEnd())
            break;
    }
}

// Closing brackets and commas are consumed here, as they carry no further content. Opening
// brackets, quotes, colons and the first character of a number stay unread, and the method that
// handles them must take them. Calling this twice for one token would therefore skip some tokens
// and repeat others.
TOKEN Json::Parser::get_NextToken()
{
    EatWhitespace();
    if (AtEnd())
        return TOKEN::NONE;
    switch (get_PeekChar())
    {
    case u'{': return TOKEN::CURLY_OPEN;
    case u'}': json->Read(); return TOKEN::CURLY_CLOSE;
    case u'[': return TOKEN::SQUARED_OPEN;
    case u']': json->Read(); return TOKEN::SQUARED_CLOSE;
    case u',': json->Read(); return TOKEN::COMMA;
    case u'"': return TOKEN::STRING;
    case u':': return TOKEN::COLON;
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
    case u'-': return TOKEN::NUMBER;
    default: break;
    }
    // The literal words are consumed in full, so ParseByToken only has to box the result. A word
    // that is none of the three is consumed too and gives NONE.
    Ref<String> word = get_NextWord();
    if (word == "false")
        return TOKEN::FALSE;
    if (word == "true")
        return TOKEN::TRUE;
    if (word == "null")
        return TOKEN::NULL_;
    return TOKEN::NONE;
}

namespace
{
// One level of nesting while an object or array is read.
struct NestingLevel
{
    // Limits the recursion between ParseObject and ParseArray, which would otherwise use up the
    // call stack on deeply nested text. If this throws, the destructor does not run and the count
    // stays one too high; that does no harm, as Parse makes a new parser for each text.
    explicit NestingLevel(int32_t& depth) : m_Depth(depth)
    {
        if (++m_Depth > Json::Parser::kMaxDepth)
            ThrowNew<System::FormatException>("The JSON text nests objects and arrays deeper than 512 levels.");
    }
    ~NestingLevel() { --m_Depth; }
    // A copy would lower the shared counter a second time when destroyed.
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

    // Refers to the parser's own counter, so all open levels of one text add up in one place.
    int32_t& m_Depth;
};
} // namespace

// Expects the opening brace still unread. Commas are merely skipped, so {"a":1,} reads as one
// entry: after the 1 comes COMMA, then CURLY_CLOSE returns the table. NONE, or a name without a
// colon after it, gives up the object and returns null.
Ref<Object> Json::Parser::ParseObject()
{
    NestingLevel level(m_Depth);
    Ref<ObjectDictionary> table = New<ObjectDictionary>();
    json->Read(); // {
    for (;;)
    {
        switch (get_NextToken())
        {
        case TOKEN::NONE: return nullptr;
        case TOKEN::COMMA: continue;
        case TOKEN::CURLY_CLOSE: return table;
        default: break;
        }
        Ref<String> name = ParseString();
        if (get_NextToken() != TOKEN::COLON)
            return nullptr;
        // get_NextToken leaves the colon in place. Unless it is taken here, ParseValue would meet
        // COLON again instead of the value.
        json->Read(); // :
        table->set_Item(name, ParseValue());
    }
}

// Expects the opening bracket still unread, and skips commas in the same way as ParseObject.
Ref<Object> Json::Parser::ParseArray()
{
    NestingLevel level(m_Depth);
    Ref<ObjectList> array = New<ObjectList>();
    json->Read(); // [
    for (;;)
    {
        const TOKEN token = get_NextToken();
        switch (token)
        {
        case TOKEN::NONE: return nullptr;
        case TOKEN::COMMA: continue;
        case TOKEN::SQUARED_CLOSE: return array;
        // Nothing consumes a colon here: the element step could never move past it.
        case TOKEN::COLON: return nullptr;
        // The token is passed on instead of calling ParseValue, because get_NextToken has already
        // consumed words such as true; asking again would lose the element.
        default: array->Add(ParseByToken(token)); break;
        }
    }
}

Ref<Object> Json::Parser::ParseValue()
{
    return ParseByToken(get_NextToken());
}

// The token must come straight from get_NextToken, with nothing read in between. NULL_ has no case
// of its own and takes the default, so JSON null becomes a null reference.
Ref<Object> Json::Parser::ParseByToken(TOKEN token)
{
    switch (token)
    {
    case TOKEN::STRING: return ParseString();
    case TOKEN::NUMBER: return ParseNumber();
    case TOKEN::CURLY_OPEN: return ParseObject();
    case TOKEN::SQUARED_OPEN: return ParseArray();
    case TOKEN::TRUE: return Box(true);
    case TOKEN::FALSE: return Box(false);
    default: return nullptr;
    }
}

// Expects the opening quote unread and consumes the closing one. Characters are copied as they
// are, except after a backslash.
Ref<String> Json::Parser::ParseString()
{
    Ref<StringBuilder> s = New<StringBuilder>();
    json->Read(); // the opening quote
    while (!AtEnd())
    {
        const char16_t c = get_NextChar();
        if (c == u'"')
            return s->ToString();
        if (c != u'\\')
        {
            s->Append(c);
            continue;
        }
        if (AtEnd())
            break;
        switch (const char16_t escaped = get_NextChar())
        {
        case u'"':
        case u'\\':
        case u'/': s->Append(escaped); break;
        case u'b': s->Append(u'\b'); break;
        case u'f': s->Append(u'\f'); break;
        case u'n': s->Append(u'\n'); break;
        case u'r': s->Append(u'\r'); break;
        case u't': s->Append(u'\t'); break;
        case u'u':
        {
            // Four digits fill exactly one UTF-16 unit. For 0041 the value goes 0, 0, 4, 4 * 16 +
            // 1 = 65, the letter A. A character beyond 16 bits arrives as two escapes, whose units
            // are appended one after the other and form the pair.
            int32_t unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                const int32_t digit = HexDigit(get_NextChar());
                if (digit < 0)
                    ThrowNew<System::FormatException>("A \\u escape of the JSON text has a character that is not a hexadecimal digit.");
                unit = unit * 16 + digit;
            }
            s->Append(static_cast<char16_t>(unit));
            break;
        }
        default: break;
        }
    }
    return s->ToString();
}

// The writer gives a double its shortest text, often without "." ("1", "1E+20"), and an integer
// of any width its plain digits. A word without "." is therefore a 64-bit integer when it reads as
// one, else the unsigned integer or the double it was written from, and 0 only when it is none of
// these: what the client writes, it reads back.
Ref<Object> Json::Parser::ParseNumber()
{
    Ref<String> number = get_NextWord();
    if (number->IndexOf(u'.') == -1)
    {
        // The order goes from narrow to wide so that no digits are lost. 42 stops at int64_t;
        // 18446744073709551615 is too large for that and stops at uint64_t; 1E+20 fails both, the
        // second at the E, and becomes a double. Reading as double first would round large ids.
        int64_t parsedInt = 0;
        if (System::Int64::TryParse(number, parsedInt))
            return Box(parsedInt);
        uint64_t parsedUnsigned = 0;
        if (ParseUnsigned(number, parsedUnsigned))
            return Box(parsedUnsigned);
        double parsed = 0.0;
        if (System::Double::TryParse(number, parsed))
            return Box(parsed);
        return Box(parsedInt);
    }
    // A point makes the result a double even for a whole value, so 1.0 comes back as double and
    // not as int64_t. Code that restores integers relies on this distinction.
    double parsedDouble = 0.0;
    System::Double::TryParse(number, parsedDouble);
    return Box(parsedDouble);
}

// ---------------------------------------------------------------------------------------------
// Writer

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::Json, Serializer)

void Json::Serializer::Bind(ClassBuilder<Serializer>& c)
{
    c.Sealed();
    c.Field("builder", &Serializer::builder, Access::Private);
    c.Method("Serialize", &Serializer::Serialize);
}

namespace
{
// The integer types the writer puts out as plain digits. bool and char16_t are not among them;
// SerializeValue deals with those earlier.
bool IsInteger(const Ref<Object>& value)
{
    return Is<int8_t>(value) || Is<uint8_t>(value) || Is<int16_t>(value) || Is<uint16_t>(value) || Is<int32_t>(value) ||
           Is<uint32_t>(value) || Is<int64_t>(value) || Is<uint64_t>(value);
}

// A null text throws NullReferenceException, as the text's enumeration would.
Ref<String> TextForm(const Ref<Object>& value)
{
    if (value == nullptr)
        ThrowNew<System::NullReferenceException>();
    return value->ToString();
}
} // namespace

Json::Serializer::Serializer() : builder(New<StringBuilder>())
{
}

// A new serializer per call gives every text its own builder; the nested calls all append to that
// one.
Ref<String> Json::Serializer::Serialize(Ref<Object> obj)
{
    Ref<Serializer> instance = New<Serializer>();
    instance->SerializeValue(obj);
    return instance->builder->ToString();
}

// Picks the JSON form by the runtime kind of the value. SerializeOther comes last because it turns
// any unknown type into quoted text, and would do so to lists and dictionaries as well.
void Json::Serializer::SerializeValue(Ref<Object> value)
{
    if (value == nullptr)
        builder->Append("null");
    else if (Ref<String> text = As<String>(value))
        SerializeString(text);
    else if (Is<bool>(value))
        builder->Append(Unbox<bool>(value) ? "true" : "false");
    else if (Is<IList>(value))
        SerializeArray(value);
    else if (Is<IDictionary>(value))
        SerializeObject(value);
    else if (Is<char16_t>(value))
    {
        const char16_t c = Unbox<char16_t>(value);
        // JSON has no character type, so a char16_t is written as a string of length 1 and goes
        // through the same escaping. It reads back as a String.
        SerializeString(String::NewUtf16(&c, 1));
    }
    else
        SerializeOther(value);
}

// Keys and values come as two lists, and index i must mean the same entry in both. Keys that are
// not strings are written in their text form, as JSON names must be strings; a null key throws,
// which makes Json::Serialize return null.
void Json::Serializer::SerializeObject(Ref<Object> dictionary)
{
    Ref<IDictionary> view = As<IDictionary>(dictionary);
    Ref<IList> keys = view->DictionaryKeys();
    Ref<IList> values = view->DictionaryValues();
    builder->Append(u'{');
    for (int32_t i = 0; i < keys->ListCount(); ++i)
    {
        if (i > 0)
            builder->Append(u',');
        SerializeString(TextForm(keys->ListItem(i)));
        builder->Append(u':');
        SerializeValue(values->ListItem(i));
    }
    builder->Append(u'}');
}

void Json::Serializer::SerializeArray(Ref<Object> list)
{
    Ref<IList> view = As<IList>(list);
    builder->Append(u'[');
    for (int32_t i = 0; i < view->ListCount(); ++i)
    {
        if (i > 0)
            builder->Append(u',');
        SerializeValue(view->ListItem(i));
    }
    builder->Append(u']');
}

// The output consists of ASCII characters from 32 to 126, whatever the input holds, so it does not
// depend on the encoding it is later stored in. The forward slash is written bare, although the
// reader also accepts it escaped.
void Json::Serializer::SerializeString(Ref<String> str)
{
    if (str == nullptr)
        ThrowNew<System::NullReferenceException>();
    static const char kHex[] = "0123456789abcdef";
    builder->Append(u'"');
    for (char16_t c : str->View())
    {
        switch (c)
        {
        case u'"': builder->Append("\\\""); break;
        case u'\\': builder->Append("\\\\"); break;
        case u'\b': builder->Append("\\b"); break;
        case u'\f': builder->Append("\\f"); break;
        case u'\n': builder->Append("\\n"); break;
        case u'\r': builder->Append("\\r"); break;
        case u'\t': builder->Append("\\t"); break;
        default:
            if (c >= 32 && c <= 126)
                builder->Append(c);
            else
            {
                const char escape[7] = {'\\', 'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF], 0};
                builder->Append(escape);
            }
            break;
        }
    }
    builder->Append(u'"');
}

void Json::Serializer::SerializeOther(Ref<Object> value)
{
    // NaN and the infinities have no JSON number: bare, their words would make the whole record
    // unreadable (the reader stops at them, the collector refuses the batch), so they go as text.
    const bool isFloat = Is<float>(value);
    // This test has to stand before the number branches, which would write the bare word. A value
    // written as text here reads back as a String, not as a double.
    if ((isFloat || Is<double>(value)) && !std::isfinite(isFloat ? double(Unbox<float>(value)) : Unbox<double>(value)))
        SerializeString(String::Format("{0:R}", value));
    else if (isFloat)
        builder->Append(String::Format("{0:R}", value));
    else if (IsInteger(value))
        builder->Append(String::Format("{0}", value));
    else if (Is<double>(value))
        builder->Append(String::Format("{0:R}", value));
    else if (Is<System::Decimal>(value))
        builder->Append(String::Format("{0:R}", System::Decimal::ToDouble(Unbox<System::Decimal>(value))));
    else
        SerializeString(TextForm(value));
}
