#include "Platform/UIKit/PropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const int kMaxDepth = 64;

class Parser
{
public:
    explicit Parser(const std::string& text) : m_Text(text) {}

    bool Document(PlistValue& root)
    {
        SkipMisc();
        std::string name;
        bool empty = false;
        if (!OpenTag(name, empty) || name != "plist")
            return Fail("expected <plist>");
        if (empty)
            return Fail("empty <plist>");
        SkipMisc();
        if (!Value(root, 0))
            return false;
        SkipMisc();
        if (!CloseTag("plist"))
            return false;
        SkipMisc();
        if (m_Pos != m_Text.size())
            return Fail("text after </plist>");
        return true;
    }

    std::string error;

private:
    bool Fail(const std::string& what)
    {
        if (error.empty())
        {
            int line = 1;
            for (size_t i = 0; i < m_Pos && i < m_Text.size(); ++i)
                line += m_Text[i] == '\n';
            error = what + " (line " + std::to_string(line) + ")";
        }
        return false;
    }

    bool StartsWith(const char* s) const { return m_Text.compare(m_Pos, strlen(s), s) == 0; }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size() && strchr(" \t\r\n", m_Text[m_Pos]))
            ++m_Pos;
    }

    // White space, the XML declaration, document type and comments.
    void SkipMisc()
    {
        for (;;)
        {
            SkipSpace();
            const char* end = nullptr;
            if (StartsWith("<?"))
                end = "?>";
            else if (StartsWith("<!--"))
                end = "-->";
            else if (StartsWith("<!"))
                end = ">";
            if (!end)
                return;
            const size_t close = m_Text.find(end, m_Pos);
            m_Pos = close == std::string::npos ? m_Text.size() : close + strlen(end);
        }
    }

    bool OpenTag(std::string& name, bool& empty)
    {
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '<' || StartsWith("</"))
            return false;
        const size_t close = m_Text.find('>', m_Pos);
        if (close == std::string::npos)
            return Fail("unterminated tag");
        std::string inside = m_Text.substr(m_Pos + 1, close - m_Pos - 1);
        m_Pos = close + 1;
        empty = !inside.empty() && inside.back() == '/';
        if (empty)
            inside.pop_back();
        const size_t space = inside.find_first_of(" \t\r\n");
        name = inside.substr(0, space); // attributes (version="1.0") are ignored
        return !name.empty();
    }

    bool CloseTag(const char* name)
    {
        SkipMisc();
        const std::string tag = std::string("</") + name;
        if (!StartsWith(tag.c_str()))
            return Fail("expected </" + std::string(name) + ">");
        m_Pos += tag.size();
        SkipSpace();
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '>')
            return Fail("malformed </" + std::string(name) + ">");
        ++m_Pos;
        return true;
    }

    // Character data up to the next '<', with the five predefined entities and numeric references.
    bool CharacterData(std::string& out)
    {
        out.clear();
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '<')
        {
            const char c = m_Text[m_Pos];
            if (c != '&')
            {
                out += c;
                ++m_Pos;
                continue;
            }
            const size_t semi = m_Text.find(';', m_Pos);
            if (semi == std::string::npos || semi - m_Pos > 10)
                return Fail("bad entity");
            const std::string entity = m_Text.substr(m_Pos + 1, semi - m_Pos - 1);
            m_Pos = semi + 1;
            if (entity == "amp")
                out += '&';
            else if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#')
            {
                const bool hex = entity[1] == 'x';
                char* end = nullptr;
                const unsigned long code = strtoul(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
                if (*end != '\0' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return Fail("bad character reference");
                AppendUTF8(out, unsigned(code));
            }
            else
                return Fail("unknown entity &" + entity + ";");
        }
        return true;
    }

    static void AppendUTF8(std::string& out, unsigned code)
    {
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
        {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        else
        {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool TextElement(const std::string& name, bool empty, std::string& text)
    {
        text.clear();
        if (empty)
            return true;
        return CharacterData(text) && CloseTag(name.c_str());
    }

    bool Value(PlistValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nesting too deep");
        std::string name;
        bool empty = false;
        if (!OpenTag(name, empty))
            return Fail("expected a value");
        value = PlistValue();
        if (name == "true" || name == "false")
        {
            value.kind = PlistValue::kBoolean;
            value.boolean = name == "true";
            return empty || CloseTag(name.c_str());
        }
        if (name == "string" || name == "data" || name == "date")
        {
            value.kind = PlistValue::kString;
            return TextElement(name, empty, value.text);
        }
        if (name == "integer" || name == "real")
        {
            std::string text;
            if (!TextElement(name, empty, text))
                return false;
            const char* begin = text.c_str();
            while (*begin == ' ' || *begin == '\n' || *begin == '\t' || *begin == '\r')
                ++begin;
            char* end = nullptr;
            errno = 0;
            if (name == "integer")
            {
                value.kind = PlistValue::kInteger;
                value.integer = strtoll(begin, &end, 10);
            }
            else
            {
                value.kind = PlistValue::kReal;
                value.real = strtod(begin, &end);
            }
            while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r'))
                ++end;
            if (end == begin || *end != '\0' || errno == ERANGE)
                return Fail("bad number \"" + text + "\"");
            return true;
        }
        if (name == "array")
        {
            value.kind = PlistValue::kArray;
            if (empty)
                return true;
            for (;;)
            {
                SkipMisc();
                if (StartsWith("</"))
                    return CloseTag("array");
                value.array.emplace_back();
                if (!Value(value.array.back(), depth + 1))
                    return false;
            }
        }
        if (name == "dict")
        {
            value.kind = PlistValue::kDictionary;
            if (empty)
                return true;
            for (;;)
            {
                SkipMisc();
                if (StartsWith("</"))
                    return CloseTag("dict");
                std::string keyTag;
                bool keyEmpty = false;
                if (!OpenTag(keyTag, keyEmpty) || keyTag != "key")
                    return Fail("expected <key>");
                std::string key;
                if (!TextElement("key", keyEmpty, key))
                    return false;
                SkipMisc();
                PlistValue item;
                if (!Value(item, depth + 1))
                    return false;
                value.dictionary.emplace_back(std::move(key), std::move(item));
            }
        }
        return Fail("unknown element <" + name + ">");
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
};
} // namespace

const PlistValue* PlistValue::Find(const std::string& key) const
{
    if (kind != kDictionary)
        return nullptr;
    // The last of repeated keys wins, as the platform's reader keeps it.
    for (auto it = dictionary.rbegin(); it != dictionary.rend(); ++it)
        if (it->first == key)
            return &it->second;
    return nullptr;
}

bool ParsePropertyList(const std::string& xml, PlistValue& root, std::string& error)
{
    Parser parser(xml);
    PlistValue value;
    if (!parser.Document(value))
    {
        error = parser.error.empty() ? "malformed property list" : parser.error;
        return false;
    }
    root = std::move(value);
    error.clear();
    return true;
}
