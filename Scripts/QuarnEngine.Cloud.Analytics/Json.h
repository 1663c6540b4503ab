// QuarnEngine.Cloud.Analytics.Json: the analytics client's one JSON text layer. The reader turns text
// into dictionaries (string keys, insertion order), lists, strings, int64 (numbers without "."),
// doubles (numbers with "."), booleans and null, forgiving about separators; the writer turns such a
// tree, or any value the client builds, into compact JSON.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"

namespace System::IO
{
class StringReader;
}
namespace System::Text
{
class StringBuilder;
}

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Ref;

class InvalidJSONException : public System::Exception
{
    OXBIND_CLASS(InvalidJSONException, System::Exception)
public:
    InvalidJSONException() = default;
};

class Json final : public System::Object
{
    OXBIND_CLASS(Json, System::Object)
public:
    // Null for null text; the reader's failures (System.FormatException) reach the caller.
    static Ref<System::Object> Deserialize(Ref<System::String> json);
    // Null when writing fails (a key whose text is null, a failing collection).
    static Ref<System::String> Serialize(Ref<System::Object> obj);

    class Parser final : public System::Object, public System::IDisposable
    {
        OXBIND_CLASS(Parser, System::Object)
    public:
        enum class TOKEN : int32_t
        {
            NONE = 0,
            CURLY_OPEN = 1,
            CURLY_CLOSE = 2,
            SQUARED_OPEN = 3,
            SQUARED_CLOSE = 4,
            COLON = 5,
            COMMA = 6,
            STRING = 7,
            NUMBER = 8,
            TRUE = 9,
            FALSE = 10,
            NULL_ = 11,
        };

        // Nesting deeper than this is a reader failure: downloaded configuration reaches the reader.
        static constexpr int32_t kMaxDepth = 512;

        explicit Parser(Ref<System::String> jsonString);

        static bool IsWordBreak(char16_t c);
        // One value of the text; what follows it is ignored.
        static Ref<System::Object> Parse(Ref<System::String> jsonString);
        void Dispose() override;

    private:
        static Ref<System::String> WORD_BREAK();

        Ref<System::IO::StringReader> json;
        int32_t m_Depth = 0;

        Ref<System::Object> ParseObject();
        Ref<System::Object> ParseArray();
        Ref<System::Object> ParseValue();
        Ref<System::Object> ParseByToken(TOKEN token);
        Ref<System::String> ParseString();
        Ref<System::Object> ParseNumber();
        void EatWhitespace();
        bool AtEnd();
        char16_t get_PeekChar();
        char16_t get_NextChar();
        Ref<System::String> get_NextWord();
        TOKEN get_NextToken();
    };

    class Serializer final : public System::Object
    {
        OXBIND_CLASS(Serializer, System::Object)
    public:
        Serializer();
        static Ref<System::String> Serialize(Ref<System::Object> obj);

    private:
        Ref<System::Text::StringBuilder> builder;

        void SerializeValue(Ref<System::Object> value);
        // Dictionaries and lists hand their entries over one at a time (the classes the client builds).
        void SerializeObject(Ref<System::Object> dictionary);
        void SerializeArray(Ref<System::Object> list);
        void SerializeString(Ref<System::String> str);
        void SerializeOther(Ref<System::Object> value);
    };
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::Json::Parser::TOKEN)
