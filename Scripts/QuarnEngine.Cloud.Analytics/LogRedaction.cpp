/*
 * Scans a message once from left to right for key strings followed by a colon and puts a fixed
 * placeholder over the value behind each. The helpers work on positions: each takes a start index
 * and returns the index just past what it skipped. No JSON tree is built, so JSON embedded in
 * plain prose is handled and the remaining text keeps its exact spacing.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"

#include <string_view>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, LogRedaction)

void LogRedaction::Bind(ClassBuilder<LogRedaction>& c)
{
    c.Sealed();
    c.Method("Redact", &LogRedaction::Redact);
}

namespace
{
// The quotes are part of each key, so "receiptId" does not match "receipt". The comparison is
// case-sensitive.
constexpr std::u16string_view kKeys[] = {u"\"receipt\"", u"\"signature\"", u"\"deviceid\""};

size_t SkipSpace(std::u16string_view s, size_t i)
{
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r'))
        ++i;
    return i;
}

// The end of the JSON string starting at the quote `i`, past its closing quote (or the text's end).
size_t StringEnd(std::u16string_view s, size_t i)
{
    for (++i; i < s.size(); ++i)
    {
        // The character after a backslash is stepped over: in "a\"b" the quote at index 3 does not
        // end the string, and the result is 6.
        if (s[i] == u'\\')
            ++i;
        else if (s[i] == u'"')
            return i + 1;
    }
    return s.size();
}

// The end of the JSON value starting at `i`: a string, a balanced object or array, or a bare word.
size_t ValueEnd(std::u16string_view s, size_t i)
{
    if (i >= s.size())
        return i;
    if (s[i] == u'"')
        return StringEnd(s, i);
    if (s[i] == u'{' || s[i] == u'[')
    {
        int depth = 0;
        while (i < s.size())
        {
            const char16_t c = s[i];
            if (c == u'"')
            {
                // Brackets inside strings must not change the depth: [1,{"a":"]"}] ends at 13, not
                // at the bracket at index 9.
                i = StringEnd(s, i);
                continue;
            }
            if (c == u'{' || c == u'[')
                ++depth;
            else if ((c == u'}' || c == u']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    while (i < s.size() && s[i] != u',' && s[i] != u'}' && s[i] != u']' && s[i] != u'\n')
        ++i;
    return i;
}
} // namespace

Ref<String> LogRedaction::Redact(Ref<String> text)
{
    if (text == nullptr)
        return nullptr;
    const std::u16string_view s = text->View();
    Ref<System::Text::StringBuilder> result;
    size_t copied = 0, i = 0;
    while (i < s.size())
    {
        size_t keyEnd = 0;
        if (s[i] == u'"')
            for (std::u16string_view key : kKeys)
                if (s.substr(i, key.size()) == key)
                {
                    const size_t colon = SkipSpace(s, i + key.size());
                    if (colon < s.size() && s[colon] == u':')
                        keyEnd = colon + 1;
                    break;
                }
        if (keyEnd == 0)
        {
            // Other strings are skipped whole, so a closing quote is not taken for an opening one.
            i = s[i] == u'"' ? StringEnd(s, i) : i + 1;
            continue;
        }
        const size_t valueStart = SkipSpace(s, keyEnd);
        if (result == nullptr)
            result = New<System::Text::StringBuilder>();
        // Copies what lies between the last replaced value and this one, key and colon included.
        // For {"deviceid": "ab"} that is indexes 0 to 12, and scanning resumes at 17.
        result->Append(String::NewUtf16(s.data() + copied, static_cast<int32_t>(valueStart - copied)));
        result->Append("\"<redacted>\"");
        i = copied = ValueEnd(s, valueStart);
    }
    if (result == nullptr)
        return text;
    result->Append(String::NewUtf16(s.data() + copied, static_cast<int32_t>(s.size() - copied)));
    return result->ToString();
}
