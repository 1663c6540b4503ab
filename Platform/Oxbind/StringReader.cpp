/*
 * Reads through a string by moving `_pos` towards `_length`, a copy of the string's length taken
 * at construction. Read and ReadLine advance the position, while Peek leaves it alone. A null `_s`
 * marks the reader as closed, which Dispose sets and CheckOpen tests before each read.
 */
#include "Platform/Oxbind/StringReader.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using namespace Oxbind;
using System::IO::StringReader;

OXBIND_DEFINE_CLASS(System::IO, StringReader)

void StringReader::Bind(ClassBuilder<StringReader>& c)
{
    c.Sealed();
    c.Implements<IDisposable>();
    c.Field("_s", &StringReader::_s, Access::Private);
    c.Field("_pos", &StringReader::_pos, Access::Private);
    c.Field("_length", &StringReader::_length, Access::Private);
    c.Method("Peek", &StringReader::Peek);
    c.Method("Read", &StringReader::Read);
    c.Method("ReadLine", &StringReader::ReadLine);
    c.Method("Dispose", &StringReader::Dispose);
}

StringReader::StringReader(Ref<String> s) : _s(s)
{
    // Null has to be refused here, since a null `_s` would later pass for a disposed reader.
    if (s == nullptr)
        ThrowNew<ArgumentNullException>("s");
    _length = s->get_Length();
}

void StringReader::CheckOpen() const
{
    if (_s == nullptr)
        ThrowNew<ObjectDisposedException>("Cannot read from a closed TextReader.");
}

int32_t StringReader::Peek()
{
    CheckOpen();
    // A unit widens to 0..65535, so -1 cannot be mistaken for text.
    return _pos < _length ? _s->Chars()[_pos] : -1;
}

int32_t StringReader::Read()
{
    CheckOpen();
    return _pos < _length ? _s->Chars()[_pos++] : -1;
}

void StringReader::Dispose()
{
    _s = nullptr;
    _pos = 0;
    _length = 0;
}

Ref<String> StringReader::ReadLine()
{
    CheckOpen();
    if (_pos >= _length)
        return nullptr;
    const char16_t* chars = _s->Chars();
    int32_t end = _pos;
    while (end < _length && chars[end] != u'\n' && chars[end] != u'\r')
        ++end;
    Ref<String> line = String::NewUtf16(chars + _pos, end - _pos);
    _pos = end;
    // The first `_pos++` steps over the line end that stopped the scan; a line feed straight after
    // a carriage return is taken too. In "a\r\nb" the position goes 1, 2, 3 and the next line is
    // "b", without an empty line between.
    if (_pos < _length && chars[_pos++] == u'\r' && _pos < _length && chars[_pos] == u'\n')
        ++_pos;
    return line;
}
