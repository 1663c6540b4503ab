/*
 * Picks the next advertisement from a text feed of "Id:...;Repeat:...;" records and counts its
 * displays in the user defaults. ChooseRecord walks the records in feed order. An id with a
 * counter is served from its stored copy until Display reaches Repeat; a new one is parsed,
 * checked, stored with a count of 1 and served if it has a link and its app cannot be opened.
 * Malformed data met on the way refuses the whole call, and a walk that finds nothing returns a
 * default Choice.
 */
#include "Libraries/Interstitiel/CrossPromotionFeed.h"

#include <cstring>
#include <mutex>
#include <strings.h>

#include "Platform/UserDefaults/UserDefaults.h"

namespace CrossPromotion
{
namespace
{
// The order is part of the stored format: ToStored writes key and value in turn, and ReadStored
// demands the same twelve strings. After a change here, counters already stored would be refused
// as damaged.
const char* const kStoredKeys[] = {"Id", "Repeat", "Link", "Itunesid", "Image", "Display"};

bool IsDecimal(std::string_view text, size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsIdText(std::string_view text)
{
    if (text.empty() || text.size() > kMaxIdLength)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool IsSchemeWord(std::string_view text)
{
    if (text.empty() || text.size() > kMaxIdLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// Repeat and Display fit an int whatever their digits.
int Count(const std::string& decimal)
{
    // CheckRecord admits at most 9 digits, and 999999999 is below 2147483647. Pass checked text
    // only, because stoi throws on an empty string.
    return std::stoi(decimal);
}

// The fields a record's values must satisfy, whether read from the feed or from the defaults.
std::string CheckRecord(const AdRecord& r, bool stored)
{
    if (!IsIdText(r.id))
        return "an id of 1 to 64 letters, digits, '_', '-' or '.' is expected";
    if (!IsDecimal(r.repeat, 9))
        return "\"Repeat\" is not a decimal of at most 9 digits";
    // Link and Itunesid may be empty; Image may not, since IsWebURL refuses an empty text.
    if (!r.link.empty() && !IsWebURL(r.link))
        return "\"Link\" is not an http(s) URL";
    if (!r.itunesId.empty() && !IsDecimal(r.itunesId, 12))
        return "\"Itunesid\" is not a decimal of at most 12 digits";
    if (!IsWebURL(r.image))
        return "\"Image\" is not an http(s) URL";
    // Display exists just in the stored form and Appname just in the feed, so each is checked for
    // its own source.
    if (stored && !IsDecimal(r.display, 9))
        return "\"Display\" is not a decimal of at most 9 digits";
    if (!stored && !IsSchemeWord(r.appName))
        return "\"Appname\" is not a URL scheme";
    return std::string();
}

// On false, r may already hold some of the values, so the caller must not use it.
bool ReadStored(const std::vector<std::string>& list, AdRecord& r)
{
    if (list.size() != 12)
        return false;
    std::string* values[] = {&r.id, &r.repeat, &r.link, &r.itunesId, &r.image, &r.display};
    for (size_t i = 0; i < 6; ++i)
    {
        if (list[2 * i] != kStoredKeys[i])
            return false;
        *values[i] = list[2 * i + 1];
    }
    return true;
}

// The value after `marker`, searched from `at` and ending before `end` (the next record): false
// when the marker or the ";" closing its value is not there. `at` moves past the ";".
bool Field(std::string_view text, const char* marker, size_t& at, size_t end, std::string& value)
{
    // In "Id:a1;Repeat:3;" the marker "Id:" is found at 0, the value runs from 3 to the semicolon
    // at 5, and the next search starts at 6. A value therefore cannot contain a semicolon, and
    // fields must come in the order they are asked for.
    const size_t found = text.find(marker, at);
    if (found == std::string_view::npos || found >= end)
        return false;
    const size_t begin = found + strlen(marker);
    const size_t semicolon = text.find(';', begin);
    if (semicolon == std::string_view::npos || semicolon >= end)
        return false;
    value.assign(text.substr(begin, semicolon - begin));
    at = semicolon + 1;
    return true;
}

size_t StoredCounters(const UserDefaults& defaults)
{
    size_t n = 0;
    for (const std::string& key : defaults.Keys())
        n += key.compare(0, 3, "ad_") == 0;
    return n;
}

Choice Refuse(std::string problem)
{
    Choice c;
    c.outcome = Choice::kRefused;
    c.problem = std::move(problem);
    return c;
}

// Shared by all calls of ChooseRecord: without it two threads could read the same Display and
// count two displays as one.
std::mutex& ChoiceLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

std::vector<std::string> AdRecord::ToStored() const
{
    const std::string* values[] = {&id, &repeat, &link, &itunesId, &image, &display};
    std::vector<std::string> list;
    for (size_t i = 0; i < 6; ++i)
    {
        list.push_back(kStoredKeys[i]);
        list.push_back(*values[i]);
    }
    return list;
}

std::string CounterKey(const std::string& id)
{
    return "ad_" + id;
}

bool IsWebURL(std::string_view text)
{
    if (text.size() > kMaxURLLength)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    size_t rest;
    // The size is tested first because a string_view need not end in a null character that would
    // stop the comparison.
    if (text.size() >= 7 && strncasecmp(text.data(), "http://", 7) == 0)
        rest = 7;
    else if (text.size() >= 8 && strncasecmp(text.data(), "https://", 8) == 0)
        rest = 8;
    else
        return false;
    return rest < text.size() && text[rest] != '/' && text[rest] != '?' && text[rest] != '#';
}

Choice ChooseRecord(std::string_view feed, UserDefaults& defaults, const std::function<bool(const std::string&)>& canOpenURL)
{
    if (feed.size() > kMaxFeedBytes)
        return Refuse("the feed is longer than " + std::to_string(kMaxFeedBytes) + " bytes");
    // Held until return, also while canOpenURL runs, so that function must not call ChooseRecord
    // itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(ChoiceLock());
    // Text ahead of the first "Id:" is skipped, and a feed without one yields the default Choice.
    size_t start = feed.find("Id:");
    for (size_t n = 1; start != std::string_view::npos; ++n)
    {
        if (n > kMaxRecords)
            return Refuse("more than " + std::to_string(kMaxRecords) + " records");
        const std::string which = "record " + std::to_string(n);
        size_t at = start;
        AdRecord r;
        // The next "Id:" bounds this record, so a missing field is not taken from its neighbour.
        // Case matters here: the "id:" in "Itunesid:" starts no record.
        size_t end = feed.find("Id:", start + 3);
        const size_t next = end;
        if (end == std::string_view::npos)
            end = feed.size();
        if (!Field(feed, "Id:", at, end, r.id))
            return Refuse(which + " is incomplete");
        if (!IsIdText(r.id))
            return Refuse(which + ": an id of 1 to 64 letters, digits, '_', '-' or '.' is expected");
        const std::string key = CounterKey(r.id);
        // For a known id the stored copy rules: the record's other fields in the feed are not
        // read, so a changed Repeat or Link there has no effect.
        if (defaults.GetType(key) != UserDefaults::kNoValue)
        {
            std::vector<std::string> list;
            AdRecord stored;
            if (!defaults.GetStringList(key, &list) || !ReadStored(list, stored) || stored.id != r.id || !CheckRecord(stored, true).empty())
                return Refuse("the counter \"" + key + "\" is damaged");
            // With a Repeat of 3, the first choice stores 1 and two later ones raise it to 2 and
            // 3; then 3 < 3 fails and the walk moves to the next record. The count rises when the
            // record is chosen, before anything is shown.
            if (Count(stored.display) < Count(stored.repeat))
            {
                stored.display = std::to_string(Count(stored.display) + 1);
                defaults.SetStringList(key, stored.ToStored());
                defaults.Synchronize();
                Choice c;
                c.outcome = Choice::kChosen;
                c.record = stored;
                return c;
            }
        }
        else
        {
            if (!Field(feed, "Repeat:", at, end, r.repeat) || !Field(feed, "Link:", at, end, r.link) ||
                !Field(feed, "Itunesid:", at, end, r.itunesId) || !Field(feed, "Image:", at, end, r.image) ||
                !Field(feed, "Appname:", at, end, r.appName))
                return Refuse(which + " (\"" + r.id + "\") is incomplete or out of order");
            const std::string problem = CheckRecord(r, false);
            if (!problem.empty())
                return Refuse(which + " (\"" + r.id + "\"): " + problem);
            // A record without a link, or whose app opens, is passed over without storing a
            // counter, so a later call considers it afresh.
            if (!r.link.empty() && !canOpenURL(r.appName + "://"))
            {
                // The limit applies to new counters; those already stored go on counting.
                if (StoredCounters(defaults) >= kMaxStoredRecords)
                    return Refuse("the defaults already hold " + std::to_string(kMaxStoredRecords) + " counters");
                r.display = "1";
                defaults.SetStringList(key, r.ToStored());
                defaults.Synchronize();
                std::vector<std::string> list;
                AdRecord back;
                // Reading the list back proves that the defaults took it, and the result is built
                // from that copy. Appname is not among the stored keys, so it is carried over from
                // the feed.
                if (!defaults.GetStringList(key, &list) || !ReadStored(list, back))
                    return Refuse("the counter \"" + key + "\" could not be stored");
                Choice c;
                c.outcome = Choice::kChosen;
                c.record = back;
                c.record.appName = r.appName;
                return c;
            }
        }
        start = next;
    }
    return Choice();
}
} // namespace CrossPromotion
