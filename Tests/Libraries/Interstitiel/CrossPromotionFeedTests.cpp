/*
 * Runs ChooseRecord over hand-built feed text and checks which record it picks, how it counts
 * showings and what it refuses. The outcome is kChosen, kNothing when no record qualifies, or
 * kRefused when the text or the stored data breaks a rule. Counts live in a defaults file under
 * "ad_" plus the id, and the Feed fixture starts each test on a new file. Calls within a test
 * build on the counts left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/Interstitiel/CrossPromotionFeed.h"
#include "Platform/UserDefaults/UserDefaults.h"

using CrossPromotion::Choice;
using CrossPromotion::ChooseRecord;

namespace
{
// Fields come in the order the reader demands, so a test can break one rule by changing one
// argument.
std::string Record(const std::string& id, const std::string& repeat, const std::string& link, const std::string& itunes, const std::string& image,
                   const std::string& app)
{
    return "<ad>Id:" + id + ";\n Repeat:" + repeat + "; Link:" + link + "; Itunesid:" + itunes + "; Image:" + image + "; Appname:" + app + ";</ad>\n";
}

bool Installed(const std::string& url)
{
    return url == "installedgame://";
}

// The stored list alternates keys and values: in {"Id", "two", "Display", "3"}, "Display" matches
// at i = 2 and list[3] is returned. The bracketed answers tell a missing list from a missing key.
std::string Stored(UserDefaults& defaults, const std::string& id, const char* key)
{
    std::vector<std::string> list;
    if (!defaults.GetStringList("ad_" + id, &list))
        return "(none)";
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        if (list[i] == key)
            return list[i + 1];
    return "(no key)";
}

class Feed : public ::testing::Test
{
protected:
    // The test's name keeps the files of different tests apart, and the removal drops counts left
    // by an earlier run.
    static std::string FreshFile()
    {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::string("defaults-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove(path);
        return path.string();
    }
    std::string path = FreshFile();
    // Members are initialised in declaration order, so path must stay above defaults.
    UserDefaults defaults{path};
};
} // namespace

TEST_F(Feed, TheFirstQualifyingRecordIsShownAndCountedUpToItsStoredRepeat)
{
    const std::string feed = "<feed>" + Record("one", "5", "http://a.test/1", "", "http://a.test/1.png", "installedgame") +
                             Record("two", "3", "http://a.test/2", "42", "http://a.test/2.png", "twogame") +
                             Record("three", "9", "", "", "http://a.test/3.png", "threegame") +
                             Record("four", "0", "https://a.test/4", "", "https://a.test/4.jpg", "fourgame") + "</feed>";
    // The installed game is passed over; the second is counted on each start until its Repeat.
    for (const char* display : {"1", "2", "3"})
    {
        const Choice c = ChooseRecord(feed, defaults, &Installed);
        ASSERT_EQ(c.outcome, Choice::kChosen) << display;
        EXPECT_EQ(c.record.id, "two");
        EXPECT_EQ(c.record.display, display);
        EXPECT_EQ(Stored(defaults, "two", "Display"), display);
    }
    std::vector<std::string> list;
    ASSERT_TRUE(defaults.GetStringList("ad_two", &list));
    // Comparing the whole list fixes the order of its keys; Display is last and Appname is not
    // stored.
    EXPECT_EQ(list, (std::vector<std::string>{"Id", "two", "Repeat", "3", "Link", "http://a.test/2", "Itunesid", "42", "Image", "http://a.test/2.png",
                                              "Display", "3"}));

    // Then the next that qualifies: not the one without a link; a new record counts 1 even at Repeat 0.
    Choice c = ChooseRecord(feed, defaults, &Installed);
    ASSERT_EQ(c.outcome, Choice::kChosen);
    EXPECT_EQ(c.record.id, "four");
    EXPECT_EQ(c.record.display, "1");
    // "two" stands at 3 of 3 and "four" at 1 of 0. Repeat is held against a stored count only,
    // which is why "four" could be shown once.
    EXPECT_EQ(ChooseRecord(feed, defaults, &Installed).outcome, Choice::kNothing);
    EXPECT_EQ(defaults.GetType("ad_one"), UserDefaults::kNoValue);
    EXPECT_EQ(defaults.GetType("ad_three"), UserDefaults::kNoValue);

    // A later Repeat in the feed changes nothing on this device, and the counts were written.
    const std::string raised = Record("two", "50", "http://a.test/2", "42", "http://a.test/2.png", "twogame");
    // The stored Repeat of 3 wins over the 50 in the feed; otherwise "two" would be shown a fourth
    // time.
    EXPECT_EQ(ChooseRecord(raised, defaults, &Installed).outcome, Choice::kNothing);
    // A second object on the same file sees what reached the disk, not what the first holds in
    // memory.
    UserDefaults reread(path);
    EXPECT_EQ(Stored(reread, "two", "Display"), "3");
    EXPECT_EQ(Stored(reread, "two", "Repeat"), "3");
    EXPECT_EQ(Stored(reread, "four", "Display"), "1");
}

TEST_F(Feed, AnIncompleteOrDisorderedRecordEndsTheReading)
{
    const std::string good = Record("later", "3", "http://a.test/2", "", "http://a.test/2.png", "latergame");
    // In turn: no Image, Link before Repeat, no semicolon after Appname, and nothing after the id.
    // The first two are followed by a good record, which must not be chosen in place of the broken
    // one.
    const std::string cases[] = {
        "Id:first; Repeat:3; Link:http://a.test/1; Itunesid:; Appname:firstgame;\n" + good,
        "Id:first; Link:http://a.test/1; Repeat:3; Itunesid:; Image:http://a.test/1.png; Appname:firstgame;\n" + good,
        "Id:first; Repeat:3; Link:http://a.test/1; Itunesid:; Image:http://a.test/1.png; Appname:firstgame\n",
        "Id:first",
    };
    for (const std::string& feed : cases)
    {
        const Choice c = ChooseRecord(feed, defaults, &Installed);
        EXPECT_EQ(c.outcome, Choice::kRefused) << feed;
        EXPECT_NE(c.problem.find("record 1"), std::string::npos) << c.problem;
    }
    EXPECT_TRUE(defaults.Keys().empty());
    // A record begins at "Id:", so text without it is a feed with no records and not a faulty one.
    EXPECT_EQ(ChooseRecord("no records here; Repeat:3;", defaults, &Installed).outcome, Choice::kNothing);
}

TEST_F(Feed, ValuesOutsideTheirRulesRefuseTheWholeFeed)
{
    const std::string url = "http://a.test/p";
    struct Case
    {
        const char* what;
        std::string feed;
    };
    const Case cases[] = {
        {"id with a space", Record("an id", "1", url, "", url, "game")},
        {"id too long", Record(std::string(65, 'x'), "1", url, "", url, "game")},
        {"id with a path", Record("../x", "1", url, "", url, "game")},
        {"Repeat not decimal", Record("a", "3x", url, "", url, "game")},
        {"Repeat negative", Record("a", "-1", url, "", url, "game")},
        {"Repeat ten digits", Record("a", "1234567890", url, "", url, "game")},
        {"Repeat empty", Record("a", "", url, "", url, "game")},
        {"script link", Record("a", "1", "javascript:alert(1)", "", url, "game")},
        {"ftp link", Record("a", "1", "ftp://a.test/p", "", url, "game")},
        {"link without host", Record("a", "1", "http:///p", "", url, "game")},
        {"link with a space", Record("a", "1", "http://a.test/a b", "", url, "game")},
        {"file picture", Record("a", "1", url, "", "file:///etc/passwd", "game")},
        {"no picture", Record("a", "1", url, "", "", "game")},
        {"item id not decimal", Record("a", "1", url, "12a", url, "game")},
        {"item id thirteen digits", Record("a", "1", url, "1234567890123", url, "game")},
        {"scheme with a space", Record("a", "1", url, "", url, "my game")},
        {"scheme with a colon", Record("a", "1", url, "", url, "game:/x")},
        {"scheme from a digit", Record("a", "1", url, "", url, "1game")},
        {"empty scheme", Record("a", "1", url, "", url, "")},
        {"a long feed", std::string(CrossPromotion::kMaxFeedBytes + 1, ' ')},
    };
    for (const Case& c : cases)
    {
        const Choice choice = ChooseRecord(c.feed, defaults, &Installed);
        EXPECT_EQ(choice.outcome, Choice::kRefused) << c.what;
        EXPECT_FALSE(choice.problem.empty()) << c.what;
        // The problem goes into a one-line log message, so feed text must not bring a line break
        // into it.
        EXPECT_EQ(choice.problem.find('\n'), std::string::npos) << c.what;
    }
    EXPECT_TRUE(defaults.Keys().empty());

    // Records without a qualifying one past the record bound, and a damaged stored counter.
    std::string many;
    // Running to i == kMaxRecords makes one record too many. Naming the installed game keeps any
    // of them from being chosen before the bound is met.
    for (size_t i = 0; i <= CrossPromotion::kMaxRecords; ++i)
        many += Record("r" + std::to_string(i), "1", url, "", url, "installedgame");
    EXPECT_EQ(ChooseRecord(many, defaults, &Installed).outcome, Choice::kRefused);
    // A count of 1 of 9 would allow another showing, so the refusal comes from the stored file
    // URL: stored values are checked too.
    defaults.SetStringList("ad_a", {"Id", "a", "Repeat", "9", "Link", url, "Itunesid", "", "Image", "file:///x", "Display", "1"});
    EXPECT_EQ(ChooseRecord(Record("a", "1", url, "", url, "game"), defaults, &Installed).outcome, Choice::kRefused);
    defaults.SetString("ad_a", "text");
    EXPECT_EQ(ChooseRecord(Record("a", "1", url, "", url, "game"), defaults, &Installed).outcome, Choice::kRefused);
}

TEST_F(Feed, TheDefaultsHoldABoundedNumberOfCounters)
{
    const std::string url = "http://a.test/p";
    // A new id is shown once even at Repeat 0, so each pass adds one entry until the store is
    // full.
    for (size_t i = 0; i < CrossPromotion::kMaxStoredRecords; ++i)
        ASSERT_EQ(ChooseRecord(Record("r" + std::to_string(i), "0", url, "", url, "game"), defaults, &Installed).outcome, Choice::kChosen);
    EXPECT_EQ(ChooseRecord(Record("past", "0", url, "", url, "game"), defaults, &Installed).outcome, Choice::kRefused);
    EXPECT_EQ(defaults.GetType("ad_past"), UserDefaults::kNoValue);
}

// Reading, raising and storing the count must be one step across threads: if two calls both read 7
// and stored 8, a showing would be lost.
TEST_F(Feed, ConcurrentChoicesLoseNoCount)
{
    const std::string feed = Record("shared", "1000", "http://a.test/1", "", "http://a.test/1.png", "game");
    // One showing here and 100 in each thread make 201; Repeat is far higher so that no call is
    // turned away.
    ASSERT_EQ(ChooseRecord(feed, defaults, &Installed).outcome, Choice::kChosen);
    auto choose = [&] {
        for (int i = 0; i < 100; ++i)
            ChooseRecord(feed, defaults, &Installed);
    };
    std::thread a(choose), b(choose);
    a.join();
    b.join();
    EXPECT_EQ(Stored(defaults, "shared", "Display"), "201");
}

// Mutated feeds (bytes replaced, dropped, doubled, markers and separators spliced in) never get a
// value past the rules into the defaults or the choice.
TEST_F(Feed, MutatedFeedsNeverPassARuleBreakingValue)
{
    const std::string base = Record("one", "2", "http://a.test/1", "17", "http://a.test/1.png", "installedgame") +
                             Record("two", "1", "https://a.test/2?x=1", "", "https://a.test/2.jpg", "two+game");
    const char* splices[] = {"Id:", "Repeat:", "Link:", "Itunesid:", "Image:", "Appname:", ";", ":", "\n", "javascript:", "%", "\x80", "\x01"};
    // mt19937 gives the same sequence for a fixed seed, so a failing round can be repeated.
    std::mt19937 random(161);
    for (int round = 0; round < 3000; ++round)
    {
        std::string feed = base;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !feed.empty(); ++e)
        {
            const size_t at = random() % feed.size();
            switch (random() % 4)
            {
                case 0: feed[at] = char(random() % 256); break;
                case 1: feed.erase(at, 1 + random() % 8); break;
                case 2: feed.insert(at, feed.substr(at, random() % 16)); break;
                default: feed.insert(at, splices[random() % (sizeof(splices) / sizeof(splices[0]))]); break;
            }
        }
        const std::string file = (std::filesystem::temp_directory_path() / ("fuzz" + std::to_string(round % 4))).string();
        // Four file names are reused, so the old file must go first: the Display of "1" expected
        // below holds only without an earlier count.
        std::filesystem::remove(file);
        UserDefaults fresh(file);
        const Choice c = ChooseRecord(feed, fresh, &Installed);
        if (c.outcome != Choice::kChosen)
            continue;
        EXPECT_TRUE(CrossPromotion::IsWebURL(c.record.image)) << feed;
        // A chosen record may lack a link but never a picture.
        EXPECT_TRUE(c.record.link.empty() || CrossPromotion::IsWebURL(c.record.link)) << feed;
        EXPECT_EQ(c.record.id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-."), std::string::npos) << feed;
        EXPECT_EQ(c.record.itunesId.find_first_not_of("0123456789"), std::string::npos) << feed;
        EXPECT_EQ(c.record.display, "1");
    }
}
