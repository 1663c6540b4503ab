// System.IO.StringReader: reads a string one UTF-16 unit at a time, with a look at the next unit.
// Peek and Read give -1 at the end; both raise ObjectDisposedException after Dispose.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/String.h"

namespace System::IO
{
class StringReader final : public Object, public IDisposable
{
    OXBIND_CLASS(StringReader, Object)
public:
    // ArgumentNullException for a null string.
    explicit StringReader(Oxbind::Ref<String> s);

    int32_t Peek();
    int32_t Read();
    // The text up to a line feed, a carriage return or both (not included); null at the end.
    Oxbind::Ref<String> ReadLine();
    void Dispose() override;

private:
    Oxbind::Ref<String> _s;
    int32_t _pos = 0;
    int32_t _length = 0;

    void CheckOpen() const;
};
} // namespace System::IO
