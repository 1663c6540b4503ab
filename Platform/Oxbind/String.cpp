// System.String: allocation, UTF-8 conversion, the string operations and composite formatting.
#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Internal/NumberFormat.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/Internal/Unicode.h"
#include "Platform/Oxbind/Parse.h"

using namespace Oxbind;
using namespace Oxbind::Internal;
using System::String;

namespace
{
using System::Char;

// The invariant culture's simple case pairs: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
// Runs of alternating pairs start with the upper-case letter at an even or an odd code.
bool InAlternatingRun(char16_t c, bool upperEven)
{
    // Codes between the runs, such as 0x130, 0x131, 0x138 and 0x149, have no case partner right
    // beside them, so a shift by one would turn them into unrelated letters.
    if (upperEven)
        return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
               (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F);
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

// Maps one unit to one unit, so the length of a string does not change, and surrogates come back
// as they are. Blocks with a fixed distance are tried first, then the alternating pairs, then
// single exceptions.
char16_t ToLowerInvariant(char16_t c)
{
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned; both lie inside a letter range but
    // have no lower case.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 32);
    // In a run with even upper case 0x100 becomes 0x101, while 0x101 is already lower case and
    // falls through. In a run with odd upper case 0x139 becomes 0x13A.
    if ((InAlternatingRun(c, true) && (c & 1) == 0) || (InAlternatingRun(c, false) && (c & 1) == 1))
        return static_cast<char16_t>(c + 1);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    switch (c)
    {
    case 0x178: return 0xFF;
    case 0x386: return 0x3AC;
    // The accented Greek capitals keep other distances than the main block: 0x388 + 37 is 0x3AD,
    // and 0x38E + 63 below is 0x3CD.
    case 0x388: case 0x389: case 0x38A: return static_cast<char16_t>(c + 37);
    case 0x38C: return 0x3CC;
    case 0x38E: case 0x38F: return static_cast<char16_t>(c + 63);
    default: return c;
    }
}

char16_t ToUpperInvariant(char16_t c)
{
    // Leaves out the division sign 0xF7 and the final sigma 0x3C2, which would land on the
    // unassigned 0x3A2. The sharp s, 0xDF, is below the range and stays unchanged.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 32);
    if ((InAlternatingRun(c, true) && (c & 1) == 1) || (InAlternatingRun(c, false) && (c & 1) == 0))
        return static_cast<char16_t>(c - 1);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    switch (c)
    {
    case 0xFF: return 0x178;
    // One-way: 0x3A3 lowers to the ordinary sigma 0x3C3, so upper and then lower case does not
    // bring a final sigma back.
    case 0x3C2: return 0x3A3; // final sigma
    case 0x3AC: return 0x386;
    case 0x3AD: case 0x3AE: case 0x3AF: return static_cast<char16_t>(c - 37);
    case 0x3CC: return 0x38C;
    case 0x3CD: case 0x3CE: return static_cast<char16_t>(c - 63);
    default: return c;
    }
}

Ref<String> Wrap(String* s)
{
    return Ref<String>::FromObject(s);
}

void CheckRange(int32_t start, int32_t length, int32_t total)
{
    if (start < 0)
        ThrowArgumentOutOfRange("startIndex");
    if (length < 0)
        ThrowArgumentOutOfRange("length");
    // Compares with total - length because start + length could overflow. For total 6, start 6
    // with length 0 passes and gives an empty range, start 3 with length 5 fails on "length", and
    // start 7 with length 0 fails on "startIndex".
    if (start > total - length)
        ThrowArgumentOutOfRange(start > total ? "startIndex" : "length");
}

[[noreturn]] void ThrowFormat(const char* message)
{
    ThrowException(System::FormatException::StaticClass(), message);
}

void AppendAscii(std::u16string& out, const std::string& text)
{
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

// A null argument adds nothing. The format is used only when FormatBoxedNumber accepts the
// argument; in every other case it is dropped and ToString supplies the text.
void AppendFormatted(std::u16string& out, System::Object* arg, std::u16string_view format)
{
    if (arg == nullptr)
        return;
    if (!format.empty())
    {
        std::string ascii;
        // The number formatter takes a byte string, so units outside ASCII are replaced by '?'
        // rather than cut down to some other ASCII character.
        for (char16_t c : format)
            ascii += c < 0x80 ? static_cast<char>(c) : '?';
        std::string number;
        if (FormatBoxedNumber(arg, ascii, number))
        {
            AppendAscii(out, number);
            return;
        }
    }
    Ref<String> text = arg->ToString();
    if (text)
        out.append(text->View());
}
} // namespace

TypeInfo* String::StaticClass()
{
    // A function-local static, so the class is declared once, on the first call, even when several
    // threads arrive together.
    static TypeInfo* const s_Class = [] {
        TypeInfo* k = DeclareClass<String>("System", "String");
        k->pointerFree = true; // header, length and UTF-16 units only
        return k;
    }();
    return s_Class;
}

// Overload<> spells out the signature where the C++ name has several, as with Equals, Substring
// and Format; a bare member pointer would be ambiguous there.
void String::Bind(ClassBuilder<String>& c)
{
    c.Sealed();
    c.Serializable();
    c.Field("m_stringLength", &String::m_Length, Access::Private);
    c.Field("m_firstChar", &String::m_FirstChar, Access::Private);
    c.Property("Length", &String::get_Length);
    c.Property("Chars", &String::get_Chars);
    c.Override("Equals", Overload<bool(Ref<Object>)>(&String::Equals));
    c.Override("GetHashCode", &String::GetHashCode);
    c.Override("ToString", &String::ToString);
    c.Method("IsNullOrEmpty", &String::IsNullOrEmpty);
    c.Method("Substring", Overload<Ref<String>(int32_t, int32_t)>(&String::Substring));
    c.Method("Contains", &String::Contains);
    c.Method("StartsWith", &String::StartsWith);
    c.Method("EndsWith", &String::EndsWith);
    c.Method("ToLower", &String::ToLower);
    c.Method("ToUpper", &String::ToUpper);
    c.Method("Trim", &String::Trim);
    c.Method("Format", Overload<Ref<String>(Ref<String>, Ref<Oxbind::Array<Object>>)>(&String::Format));
}

namespace Oxbind::Internal
{
System::String* AllocateString(int32_t length)
{
    if (length < 0)
        ThrowArgumentOutOfRange("length");
    TypeInfo* klass = Core().string;
    // One unit more than length, for the terminating zero: 5 characters need the offset plus 12
    // bytes. The sum is done in size_t, so a large length does not overflow int32_t.
    size_t size = static_cast<size_t>(kStringCharsOffset) + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    void* memory = AllocateObject(klass, size);
    String* s = ::new (memory) String(ObjectAccess::MakeRawInit());
    ObjectAccess::SetLength(s, length);
    return s;
}

System::String* NewStringUtf16(const char16_t* units, int32_t count)
{
    String* s = AllocateString(count);
    // units may be null when count is 0, as in the call from get_Empty, and memcpy must not be
    // given a null pointer. A negative count has already thrown in AllocateString.
    if (count > 0)
        std::memcpy(ObjectAccess::MutableChars(s), units, static_cast<size_t>(count) * sizeof(char16_t));
    return s;
}

// Works in two passes, measuring and then converting into the new object. Both must count
// malformed input alike, or the second would write past the allocation. Bytes and units differ: a
// 3-byte euro sign takes 1 unit, a 4-byte emoji 2.
System::String* NewStringUtf8(const char* utf8, size_t byteCount)
{
    size_t units = Utf16LengthOfUtf8(utf8, byteCount);
    // Checked before the cast below, which would turn a larger count into a wrong or negative
    // length.
    if (units > 0x7fffffff)
        throw std::bad_alloc();
    String* s = AllocateString(static_cast<int32_t>(units));
    Utf8ToUtf16(utf8, byteCount, ObjectAccess::MutableChars(s));
    return s;
}

// Scans once from left to right. "{{" and "}}" give single braces, a placeholder is parsed,
// formatted and padded, and anything malformed throws. Argument text goes straight to the output
// and is not scanned, so braces in it stay literal. For "{0,-4}|" and the argument "ab" the result
// is "ab", two spaces and "|".
Ref<String> FormatObjects(const char* format, Ref<System::Object>* args, int count)
{
    if (format == nullptr)
        ThrowNew<ArgumentNullException>("format");
    Ref<String> pattern = String::New(format);
    // f points into the characters of pattern, so pattern has to stay in scope for the whole loop.
    std::u16string_view f = pattern->View();
    std::u16string out;
    for (size_t i = 0; i < f.size(); ++i)
    {
        char16_t c = f[i];
        if (c == u'}')
        {
            if (i + 1 < f.size() && f[i + 1] == u'}')
            {
                out += u'}';
                ++i;
                continue;
            }
            ThrowFormat("Input string was not in a correct format.");
        }
        if (c != u'{')
        {
            out += c;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == u'{')
        {
            out += u'{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        size_t p = i + 1;
        if (p >= f.size() || f[p] < u'0' || f[p] > u'9')
            ThrowFormat("Input string was not in a correct format.");
        int64_t index = 0;
        // The cap keeps a long run of digits from overflowing while still consuming all of them. A
        // capped index of 1 << 30 is then rejected below unless there really are more arguments
        // than that.
        while (p < f.size() && f[p] >= u'0' && f[p] <= u'9')
            index = std::min<int64_t>(index * 10 + (f[p++] - u'0'), 1 << 30);
        while (p < f.size() && f[p] == u' ')
            ++p;
        int alignment = 0;
        if (p < f.size() && f[p] == u',')
        {
            ++p;
            while (p < f.size() && f[p] == u' ')
                ++p;
            bool negative = p < f.size() && f[p] == u'-';
            if (negative)
                ++p;
            if (p >= f.size() || f[p] < u'0' || f[p] > u'9')
                ThrowFormat("Input string was not in a correct format.");
            // Capped at 1 << 20 so that the next multiplication by 10 still fits an int. The sign
            // is applied afterwards: positive pads on the left, negative on the right.
            while (p < f.size() && f[p] >= u'0' && f[p] <= u'9')
                alignment = std::min(alignment * 10 + (f[p++] - u'0'), 1 << 20);
            if (negative)
                alignment = -alignment;
            while (p < f.size() && f[p] == u' ')
                ++p;
        }
        std::u16string_view itemFormat;
        if (p < f.size() && f[p] == u':')
        {
            size_t start = ++p;
            // The item format runs to the first '}', so it cannot contain that character. In
            // "{0,5:F2}" the parts are index 0, alignment 5 and format "F2".
            while (p < f.size() && f[p] != u'}')
                ++p;
            itemFormat = f.substr(start, p - start);
        }
        if (p >= f.size() || f[p] != u'}')
            ThrowFormat("Input string was not in a correct format.");
        // Tested before args is touched, because String::Format passes a null args when the count
        // is 0.
        if (index >= count)
            ThrowFormat("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::u16string item;
        AppendFormatted(item, args[index].GetObject(), itemFormat);
        // A minimum only: an item longer than the width is written whole, and a null argument
        // becomes width spaces.
        size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && item.size() < width)
            out.append(width - item.size(), u' ');
        out += item;
        if (alignment < 0 && item.size() < width)
            out.append(width - item.size(), u' ');
        // Leaves i on the closing brace; the loop increment then steps past it.
        i = p;
    }
    return Wrap(NewStringUtf16(out.data(), static_cast<int32_t>(out.size())));
}
} // namespace Oxbind::Internal

// Null gives a null reference, not an empty string. The length ends at the first zero byte, so
// text containing zeros needs the overload with a byte count.
Ref<String> String::New(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    return Wrap(NewStringUtf8(utf8, std::strlen(utf8)));
}

Ref<String> String::New(const char* utf8, size_t byteCount)
{
    return Wrap(NewStringUtf8(utf8, byteCount));
}

Ref<String> String::NewUtf16(const char16_t* units, int32_t count)
{
    return Wrap(NewStringUtf16(units, count));
}

Ref<String> String::get_Empty()
{
    // The string is created on the first call and held through a handle for the life of the
    // process. Later calls fetch the same object from that handle.
    static uint32_t s_Handle = NewHandle(NewStringUtf16(nullptr, 0), HandleType::Normal);
    return Wrap(static_cast<String*>(HandleTarget(s_Handle)));
}

char16_t String::get_Chars(int32_t index) const
{
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails like any index
    // that is too large. The terminating zero at m_Length is refused as well.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
        ThrowIndexOutOfRange();
    return (&m_FirstChar)[index];
}

std::string String::ToUTF8() const
{
    std::string out;
    AppendUtf16AsUtf8(&m_FirstChar, static_cast<size_t>(m_Length), out);
    return out;
}

bool String::Equals(Ref<Object> other)
{
    Ref<String> s = As<String>(other);
    return s && s->View() == View();
}

bool String::Equals(Ref<String> other)
{
    return other && other->View() == View();
}

// Computes h * 31 + c for each unit, with (h << 5) - h as the multiplication: "ab" gives 97 * 31 +
// 98 = 3105. Unsigned arithmetic makes the wrap-around on long strings well defined, and the empty
// string hashes to 0.
int32_t String::GetHashCode()
{
    uint32_t h = 0;
    for (char16_t c : View())
        h = (h << 5) - h + c;
    return static_cast<int32_t>(h);
}

namespace
{
// Folds ASCII letters only, unlike ToUpperInvariant. The hash and the comparison below must share
// it, so that keys which compare equal also hash equal: "ab" and "AB" both give 65 * 31 + 66 =
// 2081. Accented letters still differ by case.
char16_t FoldCase(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}
} // namespace

int32_t Oxbind::Internal::OrdinalIgnoreCaseHash(String* key)
{
    uint32_t h = 0;
    for (char16_t c : key->View())
        h = (h << 5) - h + FoldCase(c);
    return static_cast<int32_t>(h);
}

bool Oxbind::Internal::OrdinalIgnoreCaseEquals(String* a, String* b)
{
    if (a == b)
        return true;
    // Folding replaces unit by unit, so strings of different length cannot match and one index
    // serves both.
    if (a == nullptr || b == nullptr || a->get_Length() != b->get_Length())
        return false;
    for (int32_t i = 0; i < a->get_Length(); ++i)
        if (FoldCase(a->Chars()[i]) != FoldCase(b->Chars()[i]))
            return false;
    return true;
}

Ref<String> String::ToString()
{
    return Ref<String>(this);
}

bool String::Equals(Ref<String> a, Ref<String> b)
{
    // Also settles the case of two nulls, which are equal. A single null fails the test below.
    if (a.GetObject() == b.GetObject())
        return true;
    return a && b && a->View() == b->View();
}

bool String::IsNullOrEmpty(Ref<String> value)
{
    return !value || value->m_Length == 0;
}

// Null sorts before any string, the empty one included. Otherwise code units decide, not language
// rules: "a" (0x61) comes after "B" (0x42). The result is reduced to -1, 0 or 1.
int32_t String::CompareOrdinal(Ref<String> a, Ref<String> b)
{
    if (a.GetObject() == b.GetObject())
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    int c = a->View().compare(b->View());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A null operand counts as empty, so even two nulls give an empty string and not null.
Ref<String> String::Concat(Ref<String> a, Ref<String> b)
{
    std::u16string out;
    if (a)
        out += a->View();
    if (b)
        out += b->View();
    return NewUtf16(out);
}

Ref<String> String::Concat(Ref<String> a, Ref<String> b, Ref<String> c)
{
    return Concat(Concat(a, b), c);
}

Ref<String> String::Concat(Ref<Object> a, Ref<Object> b)
{
    // The ToString results are string references, which selects the string overload; a null
    // returned by ToString is therefore accepted too.
    return Concat(a ? a->ToString() : nullptr, b ? b->ToString() : nullptr);
}

Ref<String> String::Join(Ref<String> separator, Ref<Oxbind::Array<String>> values)
{
    if (!values)
        ThrowNew<ArgumentNullException>("value");
    std::u16string out;
    for (int32_t i = 0; i < values->get_Length(); ++i)
    {
        // Depends on the position only, so a null element still gets its separators: "a", null and
        // "b" joined with "," give "a,,b". A null separator adds nothing.
        if (i > 0 && separator)
            out += separator->View();
        if (Ref<String> v = (*values)[i])
            out += v->View();
    }
    return NewUtf16(out);
}

Ref<String> String::Format(Ref<String> format, Ref<Oxbind::Array<Object>> args)
{
    if (!format)
        ThrowNew<ArgumentNullException>("format");
    int count = args ? args->get_Length() : 0;
    return FormatObjects(format->ToUTF8().c_str(), count > 0 ? args->Data() : nullptr, count);
}

Ref<String> String::Substring(int32_t startIndex)
{
    return Substring(startIndex, m_Length - startIndex);
}

Ref<String> String::Substring(int32_t startIndex, int32_t length)
{
    CheckRange(startIndex, length, m_Length);
    return NewUtf16(&m_FirstChar + startIndex, length);
}

int32_t String::IndexOf(char16_t value) const
{
    return IndexOf(value, 0);
}

int32_t String::IndexOf(char16_t value, int32_t startIndex) const
{
    // startIndex may equal the length. The search for a character then finds nothing, while an
    // empty string value is found there: looking for "" in "abc" from 3 returns 3.
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex");
    size_t i = View().find(value, static_cast<size_t>(startIndex));
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

int32_t String::IndexOf(Ref<String> value) const
{
    return IndexOf(value, 0);
}

int32_t String::IndexOf(Ref<String> value, int32_t startIndex) const
{
    if (!value)
        ThrowNew<ArgumentNullException>("value");
    if (startIndex < 0 || startIndex > m_Length)
        ThrowArgumentOutOfRange("startIndex");
    size_t i = View().find(value->View(), static_cast<size_t>(startIndex));
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

int32_t String::LastIndexOf(char16_t value) const
{
    size_t i = View().rfind(value);
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

bool String::Contains(Ref<String> value) const
{
    return IndexOf(value) >= 0;
}

bool String::StartsWith(Ref<String> value) const
{
    if (!value)
        ThrowNew<ArgumentNullException>("value");
    // substr cuts at the end of the text, so a longer value compares unequal without a length
    // test. An empty value matches.
    return View().substr(0, value->View().size()) == value->View();
}

bool String::EndsWith(Ref<String> value) const
{
    if (!value)
        ThrowNew<ArgumentNullException>("value");
    std::u16string_view v = value->View();
    // The length test has to come first: the unsigned subtraction would wrap for a longer value,
    // and substr throws on a start beyond the end.
    return v.size() <= View().size() && View().substr(View().size() - v.size()) == v;
}

Ref<String> String::Replace(char16_t oldChar, char16_t newChar)
{
    std::u16string out(View());
    for (char16_t& c : out)
        if (c == oldChar)
            c = newChar;
    return NewUtf16(out);
}

// Replaces matches from left to right without overlap and does not search the inserted text again:
// "aaa" with "aa" replaced by "b" gives "ba". A null newValue deletes the matches.
Ref<String> String::Replace(Ref<String> oldValue, Ref<String> newValue)
{
    if (!oldValue)
        ThrowNew<ArgumentNullException>("oldValue");
    // An empty search text would match at pos without moving it on, and the loop below would not
    // end.
    if (oldValue->m_Length == 0)
        ThrowNew<ArgumentException>("String cannot be of zero length.", "oldValue");
    std::u16string_view from = oldValue->View();
    std::u16string_view to = newValue ? newValue->View() : std::u16string_view();
    std::u16string out;
    std::u16string_view text = View();
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::u16string_view::npos; pos = hit + from.size())
    {
        out += text.substr(pos, hit - pos);
        out += to;
    }
    out += text.substr(pos);
    return NewUtf16(out);
}

Ref<Oxbind::Array<String>> String::Split(char16_t separator)
{
    std::u16string_view text = View();
    // Counts the separators first so that the array gets its exact size. Empty pieces are kept:
    // "a,,b" gives "a", "" and "b", and an empty string gives one empty piece.
    int32_t parts = 1;
    for (char16_t c : text)
        parts += c == separator ? 1 : 0;
    Ref<Oxbind::Array<String>> result = Oxbind::Array<String>::New(parts);
    size_t start = 0;
    for (int32_t i = 0; i < parts; ++i)
    {
        size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        (*result)[i] = NewUtf16(text.substr(start, end - start));
        // After the last piece this is one past the end of the text, but by then the loop has made
        // all its parts and does not search from it.
        start = end + 1;
    }
    return result;
}

Ref<String> String::Trim()
{
    std::u16string_view text = View();
    size_t b = 0, e = text.size();
    while (b < e && Char::IsWhiteSpace(text[b]))
        ++b;
    while (e > b && Char::IsWhiteSpace(text[e - 1]))
        --e;
    // Returns the same object when there is nothing to strip; TrimStart and TrimEnd build a new
    // string each time. Text made only of white space ends with b == e and gives an empty string.
    return b == 0 && e == text.size() ? Ref<String>(this) : NewUtf16(text.substr(b, e - b));
}

Ref<String> String::TrimStart()
{
    std::u16string_view text = View();
    size_t b = 0;
    while (b < text.size() && Char::IsWhiteSpace(text[b]))
        ++b;
    return NewUtf16(text.substr(b));
}

Ref<String> String::TrimEnd()
{
    std::u16string_view text = View();
    size_t e = text.size();
    while (e > 0 && Char::IsWhiteSpace(text[e - 1]))
        --e;
    return NewUtf16(text.substr(0, e));
}

Ref<String> String::ToLower()
{
    std::u16string out(View());
    for (char16_t& c : out)
        c = ToLowerInvariant(c);
    return NewUtf16(out);
}

Ref<String> String::ToUpper()
{
    std::u16string out(View());
    for (char16_t& c : out)
        c = ToUpperInvariant(c);
    return NewUtf16(out);
}

// totalWidth is the length of the result, not the number of characters added: "7" padded to 3 with
// '0' gives "007". A string that is already long enough is returned itself.
Ref<String> String::PadLeft(int32_t totalWidth, char16_t paddingChar)
{
    if (totalWidth < 0)
        ThrowArgumentOutOfRange("totalWidth");
    if (totalWidth <= m_Length)
        return Ref<String>(this);
    std::u16string out(static_cast<size_t>(totalWidth - m_Length), paddingChar);
    out += View();
    return NewUtf16(out);
}

Ref<String> String::PadRight(int32_t totalWidth, char16_t paddingChar)
{
    if (totalWidth < 0)
        ThrowArgumentOutOfRange("totalWidth");
    if (totalWidth <= m_Length)
        return Ref<String>(this);
    std::u16string out(View());
    out.append(static_cast<size_t>(totalWidth - m_Length), paddingChar);
    return NewUtf16(out);
}

namespace Oxbind
{
bool operator==(const Ref<String>& a, const char* utf8)
{
    if (utf8 == nullptr)
        return !a;
    // Compares the full UTF-8 text with the bytes up to the terminating zero, so a string
    // containing a zero unit does not equal any literal. A null literal equals only a null
    // reference.
    return a && a->ToUTF8() == utf8;
}

Ref<String> operator+(const Ref<String>& a, const char* utf8)
{
    // A null literal becomes a null reference, which Concat counts as empty.
    return String::Concat(a, String::New(utf8));
}

Ref<String> operator+(const char* utf8, const Ref<String>& b)
{
    return String::Concat(String::New(utf8), b);
}
} // namespace Oxbind
