#pragma once
// Property lists in the platform's XML form: dictionaries, arrays, strings, integers, reals,
// booleans (data and dates are kept as their text). Outside data: the parser checks every
// element, limits nesting, and reports the first fault with its line.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PlistValue
{
    enum Kind
    {
        kString,
        kInteger,
        kReal,
        kBoolean,
        kArray,
        kDictionary,
    };
    // Defaulted below, where PlistValue is complete: the containers of values and of key-value
    // pairs may only be built, copied and destroyed once their element type is.
    PlistValue();
    PlistValue(const PlistValue& other);
    PlistValue(PlistValue&& other) noexcept;
    PlistValue& operator=(const PlistValue& other);
    PlistValue& operator=(PlistValue&& other) noexcept;
    ~PlistValue();

    Kind kind = kString;
    std::string text; // strings, data and dates
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<PlistValue> array;
    std::vector<std::pair<std::string, PlistValue>> dictionary;

    // A dictionary's value for the key, or null (also for other kinds).
    const PlistValue* Find(const std::string& key) const;
};

inline PlistValue::PlistValue() = default;
inline PlistValue::PlistValue(const PlistValue& other) = default;
inline PlistValue::PlistValue(PlistValue&& other) noexcept = default;
inline PlistValue& PlistValue::operator=(const PlistValue& other) = default;
inline PlistValue& PlistValue::operator=(PlistValue&& other) noexcept = default;
inline PlistValue::~PlistValue() = default;

// Parses a document whose root is one value inside <plist>; false with a message on a fault.
bool ParsePropertyList(const std::string& xml, PlistValue& root, std::string& error);
