/*
 * Runs two threads over the same 10000 property names and 30 keywords and checks that they get
 * equal ids. The loader counts up while the main thread counts down, so each can intern names
 * first that the other then looks up. Each thread writes only its own vectors, which are compared
 * after the join. The final checks expect a name table without earlier entries and 19 keyword
 * indices already in use.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using Lumaform::FastPropertyName;

namespace
{
const int kNameCount = 10000;
const int kKeywordCount = 30;

std::string NameOf(int i) { return "_Loaded" + std::to_string(i); }
std::string KeywordOf(int i) { return "KEYWORD_" + std::to_string(i); }
}

// The loading thread interns the names of the properties it reads while the main thread interns,
// prints and binds names: both must agree on one id per name.
TEST(FastPropertyNameThreading, LoadingAndMainThreadInternTheSameNames)
{
    std::vector<int> loaded(kNameCount), main(kNameCount);
    std::vector<int> loadedKeywords(kKeywordCount), mainKeywords(kKeywordCount);

    std::thread loader([&] {
        for (int i = 0; i < kNameCount; ++i)
        {
            FastPropertyName name;
            name.Init(NameOf(i).c_str());
            loaded[size_t(i)] = name.index;
            // The keyword number wraps at 30: i = 9000 asks for KEYWORD_0 again, so known keywords
            // are looked up as well as new ones.
            if (i % 300 == 0)
                loadedKeywords[size_t(i / 300) % kKeywordCount] = keywords::Create(KeywordOf(i / 300 % kKeywordCount).c_str());
        }
        for (int k = 0; k < kKeywordCount; ++k)
            loadedKeywords[size_t(k)] = keywords::Create(KeywordOf(k).c_str());
    });

    int hashProbes = 0;
    for (int i = kNameCount - 1; i >= 0; --i)
    {
        FastPropertyName name;
        name.Init(NameOf(i).c_str());
        main[size_t(i)] = name.index;
        EXPECT_EQ(std::string(name.GetName()), NameOf(i));
        if (i % 500 == 0)
        {
            FastPropertyName bound;
            // The hash alone must lead back to the name just interned.
            bound.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash(NameOf(i).c_str()));
            EXPECT_EQ(bound, name);
            ++hashProbes;
        }
        // These slots get the index of the mirrored keyword, slot 0 that of KEYWORD_29; the loop
        // below overwrites every slot before the comparison.
        if (i % 333 == 0)
            mainKeywords[size_t(i / 333) % kKeywordCount] = keywords::Create(KeywordOf(kKeywordCount - 1 - i / 333 % kKeywordCount).c_str());
    }
    for (int k = kKeywordCount - 1; k >= 0; --k)
        mainKeywords[size_t(k)] = keywords::Create(KeywordOf(k).c_str());
    loader.join();
    // The multiples of 500 from 0 to 9500.
    EXPECT_EQ(hashProbes, 20);

    std::set<int> ids;
    for (int i = 0; i < kNameCount; ++i)
    {
        ASSERT_EQ(loaded[size_t(i)], main[size_t(i)]) << NameOf(i);
        ids.insert(main[size_t(i)]);
    }
    EXPECT_EQ(ids.size(), size_t(kNameCount));
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), kNameCount - 1);

    std::set<int> keywordIndices;
    for (int k = 0; k < kKeywordCount; ++k)
    {
        EXPECT_EQ(loadedKeywords[size_t(k)], mainKeywords[size_t(k)]) << KeywordOf(k);
        keywordIndices.insert(mainKeywords[size_t(k)]);
    }
    EXPECT_EQ(keywordIndices.size(), size_t(kKeywordCount));
    // The 30 keywords take 19 to 48 without gaps.
    EXPECT_EQ(*keywordIndices.begin(), 19);
    EXPECT_EQ(*keywordIndices.rbegin(), 19 + kKeywordCount - 1);
}
