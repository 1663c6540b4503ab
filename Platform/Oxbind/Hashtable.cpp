// System.Collections.Hashtable, System.Guid and System.Enum.Parse of the class library.
#include "Platform/Oxbind/Hashtable.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Enum.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Guid.h"
#include "Platform/Oxbind/Internal/Records.h"
#include "Platform/Oxbind/Parse.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

// --- System.Collections.Hashtable ---------------------------------------------------------------

OXBIND_DEFINE_CLASS(System::Collections, Hashtable)

void System::Collections::Hashtable::Bind(ClassBuilder<Hashtable>& c)
{
    c.Serializable();
    c.Constructor<int32_t>();
    c.Field("_keys", &Hashtable::_keys, Access::Private);
    c.Field("_values", &Hashtable::_values, Access::Private);
    c.Field("_hashes", &Hashtable::_hashes, Access::Private);
    c.Field("_count", &Hashtable::_count, Access::Private);
    c.Field("_version", &Hashtable::_version, Access::Private);
    c.Virtual("get_Count", &Hashtable::get_Count);
    c.Virtual("Add", &Hashtable::Add);
    c.Virtual("get_Item", &Hashtable::get_Item);
    c.Virtual("set_Item", &Hashtable::set_Item);
    c.Virtual("Contains", &Hashtable::Contains);
    c.Virtual("ContainsKey", &Hashtable::ContainsKey);
    c.Virtual("Remove", &Hashtable::Remove);
    c.Virtual("Clear", &Hashtable::Clear);
}

// Delegates with 0, which the other constructor raises to its minimum of four slots.
System::Collections::Hashtable::Hashtable() : Hashtable(0)
{
}

System::Collections::Hashtable::Hashtable(int32_t capacity)
{
    if (capacity < 0)
        ThrowNew<ArgumentOutOfRangeException>("capacity");
    // At least four slots, because Append grows by doubling the entry count and twice zero would
    // stay zero. A capacity of 0 gives 4, then 8, then 16; a capacity of 10 gives 10, then 20.
    const int32_t size = capacity < 4 ? 4 : capacity;
    _keys = Oxbind::Array<Object>::New(size);
    _values = Oxbind::Array<Object>::New(size);
    _hashes = Oxbind::Array<int32_t>::New(size);
}

namespace
{
// The keyed operations get their hash here before they search, so a null key throws even on an
// empty table and before anything has changed.
int32_t KeyHash(const Ref<System::Object>& key)
{
    if (!key)
        ThrowNew<System::ArgumentNullException>("key", "Key cannot be null.");
    return key->GetHashCode();
}
} // namespace

// Linear search of the used slots. The stored hash is compared first, so Equals runs only on
// entries whose hash matches. A key whose hash code changes after it was added is therefore no
// longer found.
int32_t System::Collections::Hashtable::IndexOf(const Ref<Object>& key, int32_t hash)
{
    for (int32_t i = 0; i < _count; ++i)
        if ((*_hashes)[i] == hash && Object::Equals((*_keys)[i], key))
            return i;
    return -1;
}

// Does not look for duplicates: callers must have had -1 from IndexOf for this key, and must pass
// the hash from KeyHash that later lookups will compare.
void System::Collections::Hashtable::Append(const Ref<Object>& key, const Ref<Object>& value, int32_t hash)
{
    // The three arrays always have the same length, so the length of one stands for all.
    if (_count == _keys->get_Length())
    {
        const int32_t size = 2 * _count;
        Ref<Oxbind::Array<Object>> keys = Oxbind::Array<Object>::New(size);
        Ref<Oxbind::Array<Object>> values = Oxbind::Array<Object>::New(size);
        Ref<Oxbind::Array<int32_t>> hashes = Oxbind::Array<int32_t>::New(size);
        System::Array::Copy(Ref<System::Array>(_keys), Ref<System::Array>(keys), _count);
        System::Array::Copy(Ref<System::Array>(_values), Ref<System::Array>(values), _count);
        System::Array::Copy(Ref<System::Array>(_hashes), Ref<System::Array>(hashes), _count);
        // The fields are switched only once all three copies exist, so a failed allocation above
        // leaves the old table whole.
        _keys = keys;
        _values = values;
        _hashes = hashes;
    }
    (*_keys)[_count] = key;
    (*_values)[_count] = value;
    (*_hashes)[_count] = hash;
    ++_count;
    ++_version;
}

void System::Collections::Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    const int32_t hash = KeyHash(key);
    if (IndexOf(key, hash) >= 0)
    {
        Ref<String> text = key->ToString();
        ThrowNew<ArgumentException>(String::Format("Item has already been added. Key in dictionary: '{0}'  Key being added: '{0}'", text),
                                    Ref<String>());
    }
    Append(key, value, hash);
}

Ref<System::Object> System::Collections::Hashtable::get_Item(Ref<Object> key)
{
    const int32_t index = IndexOf(key, KeyHash(key));
    // An absent key and a key stored with a null value both give null; Contains tells them apart.
    return index < 0 ? Ref<Object>() : (*_values)[index];
}

void System::Collections::Hashtable::set_Item(Ref<Object> key, Ref<Object> value)
{
    const int32_t hash = KeyHash(key);
    const int32_t index = IndexOf(key, hash);
    if (index < 0)
        Append(key, value, hash);
    else
    {
        (*_values)[index] = value;
        // Replacing a value counts as a change too, though the entry keeps its position and its
        // original key object.
        ++_version;
    }
}

bool System::Collections::Hashtable::Contains(Ref<Object> key)
{
    return IndexOf(key, KeyHash(key)) >= 0;
}

void System::Collections::Hashtable::Remove(Ref<Object> key)
{
    const int32_t index = IndexOf(key, KeyHash(key));
    if (index < 0)
        return;
    // Closes the gap so that insertion order survives. With keys A B C D, removing B moves C to
    // slot 1 and D to slot 2. Later entries move down by one, so a walk by index that removes
    // entry i finds the next entry at i again.
    for (int32_t i = index + 1; i < _count; ++i)
    {
        (*_keys)[i - 1] = (*_keys)[i];
        (*_values)[i - 1] = (*_values)[i];
        (*_hashes)[i - 1] = (*_hashes)[i];
    }
    // Lowered first, so that _count now names the vacated last slot. Its key and value are nulled
    // so the arrays no longer keep those objects alive; the old hash may stay, since searches stop
    // at _count.
    --_count;
    (*_keys)[_count] = nullptr;
    (*_values)[_count] = nullptr;
    ++_version;
}

void System::Collections::Hashtable::Clear()
{
    // Must run while _count still holds the old count. The arrays keep their length for reuse.
    System::Array::Clear(Ref<System::Array>(_keys), 0, _count);
    System::Array::Clear(Ref<System::Array>(_values), 0, _count);
    _count = 0;
    ++_version;
}

// --- System.Guid --------------------------------------------------------------------------------

OXBIND_DEFINE_STRUCT(System, Guid)

void System::Guid::Bind(ClassBuilder<Guid>& c)
{
    c.Field("_a", &Guid::_a, Access::Private);
    c.Field("_b", &Guid::_b, Access::Private);
    c.Field("_c", &Guid::_c, Access::Private);
    c.Field("_d", &Guid::_d, Access::Private);
    c.Field("_e", &Guid::_e, Access::Private);
    c.Field("_f", &Guid::_f, Access::Private);
    c.Field("_g", &Guid::_g, Access::Private);
    c.Field("_h", &Guid::_h, Access::Private);
    c.Field("_i", &Guid::_i, Access::Private);
    c.Field("_j", &Guid::_j, Access::Private);
    c.Field("_k", &Guid::_k, Access::Private);
    c.Method("NewGuid", &Guid::NewGuid);
    c.Method("ToString", &Guid::ToString);
}

System::Guid System::Guid::NewGuid()
{
    uint8_t bytes[16];
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal (EINTR), so
    // it is called until all 16 are there; other errors throw.
    while (filled < sizeof bytes)
    {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno != EINTR)
            ThrowNew<InvalidOperationException>("The system's random source failed.");
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    Guid g;
    // Least significant byte first: bytes 78 56 34 12 become 0x12345678. The top byte is widened
    // to unsigned before the shift, as a value of 0x80 or more would otherwise reach the sign bit
    // of an int.
    g._a = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    g._b = static_cast<int16_t>(bytes[4] | bytes[5] << 8);
    // Version 4 (random) and the RFC 4122 variant.
    g._c = static_cast<int16_t>(((bytes[6] | bytes[7] << 8) & 0x0FFF) | 0x4000);
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF and the fourth group
    // of the text starts with 8, 9, a or b.
    g._d = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    g._e = bytes[9];
    g._f = bytes[10];
    g._g = bytes[11];
    g._h = bytes[12];
    g._i = bytes[13];
    g._j = bytes[14];
    g._k = bytes[15];
    return g;
}

Ref<System::String> System::Guid::ToString() const
{
    // 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    // The signed fields are cast to unsigned of their own width, since a negative int16_t would be
    // promoted to int and print eight digits: -1 must give ffff, not ffffffff.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<uint32_t>(_a),
                  static_cast<uint16_t>(_b), static_cast<uint16_t>(_c), _d, _e, _f, _g, _h, _i, _j, _k);
    return String::New(text);
}

// --- System.Enum.Parse --------------------------------------------------------------------------

Ref<System::Object> Oxbind::ParseEnum(TypeInfo* enumClass, Ref<String> value, bool ignoreCase)
{
    if (!value)
        ThrowNew<System::ArgumentNullException>("value");
    Initialized(enumClass);
    Ref<String> text = value->Trim();
    int64_t number = 0;
    bool found = false;
    // Empty text yields a character that is neither digit nor sign, so it goes to the name search.
    const char16_t first = text->get_Length() > 0 ? text->get_Chars(0) : u'\0';
    // A member name cannot start with a digit or a sign, so such text is read as a number, which
    // is not checked against the declared members.
    if (System::Char::IsDigit(first) || first == u'-' || first == u'+')
        found = System::Int64::TryParse(text, number);
    else
    {
        Ref<String> wanted = ignoreCase ? text->ToLower() : text;
        // The first match wins, which matters when ignoreCase makes two names equal.
        for (const auto& [name, member] : enumClass->enumValues)
        {
            Ref<String> candidate = String::New(name);
            if (String::Equals(ignoreCase ? candidate->ToLower() : candidate, wanted))
            {
                number = member;
                found = true;
                break;
            }
        }
    }
    if (!found)
        ThrowNew<System::ArgumentException>(String::Format("Requested value '{0}' was not found.", value), Ref<String>());
    // BoxValue receives only an address, so the variable behind it must be exactly as wide as the
    // enum's storage; hence the casts below. Signed types serve unsigned enums too, as the bits
    // are the same: 200 in one byte is 0xC8 either way.
    const auto box = [enumClass](const auto& v) { return Ref<System::Object>::FromObject(BoxValue(enumClass, &v)); };
    switch (enumClass->valueSize)
    {
    case 1: return box(static_cast<int8_t>(number));
    case 2: return box(static_cast<int16_t>(number));
    case 4: return box(static_cast<int32_t>(number));
    default: return box(number);
    }
}
