#pragma once
// The cross-promotion feed: records of six fields ("Id:", "Repeat:", "Link:", "Itunesid:",
// "Image:", "Appname:", each value ended by ";") amid any other text, the choice of the first
// record that qualifies, and the per-device counters "ad_<id>" in the user defaults.
//
// The feed is outside data: every value is checked where it is read (bounded ids, decimals and
// URLs, http(s) links and pictures, "Appname" a URL-scheme word), and a feed that breaks a rule
// is refused whole.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UserDefaults;

namespace CrossPromotion
{
constexpr size_t kMaxFeedBytes = 256 * 1024;
constexpr size_t kMaxRecords = 64;
// "ad_" entries the defaults may hold; a new record past it is not shown.
constexpr size_t kMaxStoredRecords = 64;
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxURLLength = 2048;
constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;
constexpr size_t kMaxPicturePixels = 4096 * 4096;

// A record as the defaults keep it ("Appname" is only read from the feed).
struct AdRecord
{
    std::string id, repeat, link, itunesId, image, display;
    std::string appName;

    // The stored form: "Id", id, "Repeat", ..., "Display", display.
    std::vector<std::string> ToStored() const;
    bool operator==(const AdRecord&) const = default;
};

std::string CounterKey(const std::string& id); // "ad_" + id

struct Choice
{
    enum Outcome
    {
        kChosen,
        kNothing, // no record qualifies
        kRefused, // the feed (or a stored counter) breaks a rule: `problem` says which
    };
    Outcome outcome = kNothing;
    AdRecord record;
    std::string problem;
};

// Reads the feed and picks the first record that qualifies: a known one shown fewer times than its
// stored "Repeat" (its "Display" goes up by one), or a new one with a link whose application
// `canOpenURL` says is not installed (stored with "Display" "1"). The defaults are written after a
// change. One process-wide lock covers the whole step, so concurrent choices never lose a count.
Choice ChooseRecord(std::string_view feed, UserDefaults& defaults, const std::function<bool(const std::string&)>& canOpenURL);

// Whether the text is an http or https URL of bounded length with a host and no spaces or controls.
bool IsWebURL(std::string_view text);
} // namespace CrossPromotion
