// UTF-8 to UTF-16 conversion of a mixed text (ASCII, Latin, CJK, emoji) against the C
// library's iconv doing the same work; and Format against a bare snprintf.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The fixed seed gives each benchmark the same text. Whole pieces are appended, so no multi-byte
// sequence is ever cut; the longest piece has 9 bytes, so the result is 16384 to 16392 bytes long.
std::string MixedText()
{
    static const char* const kPieces[] = {"Score: ", "caf\xC3\xA9 ", "\xE6\x97\xA5\xE6\x9C\xAC ", "\xF0\x9F\x98\x80", "level 12 "};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < 16384)
        text += kPieces[random() % 5];
    return text;
}

void BM_ConvertUTF8toUTF16(benchmark::State& state)
{
    std::string text = MixedText();
    // One unit per input byte is always enough: ASCII turns 1 byte into 1 unit, the accented
    // letter 2 into 1, a CJK character 3 into 1 and an emoji 4 into 2.
    std::vector<UTF16> out(text.size());
    for (auto _ : state)
    {
        int length = 0;
        ConvertUTF8toUTF16(text.data(), int(text.size()), out.data(), length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ConvertUTF8toUTF16);

// Times iconv converting the same input again and again; bytes are counted in UTF-8.
void RunIconv(benchmark::State& state, const char* to, const char* from, char* input, size_t inputBytes,
              size_t utf8Bytes)
{
    // Four times the input covers both directions: UTF-8 to UTF-16 at most doubles the bytes, and
    // UTF-16 to UTF-8 turns 2 bytes into at most 3.
    std::vector<char> out(inputBytes * 4);
    iconv_t cd = iconv_open(to, from);
    for (auto _ : state)
    {
        // iconv advances both pointers and lowers both counts, so they are set afresh in each
        // iteration; otherwise the second one would find no input left.
        char* in = input;
        size_t inLeft = inputBytes;
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        benchmark::DoNotOptimize(outLeft);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8Bytes));
}

void BM_IconvUTF8toUTF16(benchmark::State& state)
{
    std::string text = MixedText();
    // Naming the byte order keeps iconv from writing a byte order mark, which plain "UTF-16" may
    // add.
    RunIconv(state, "UTF-16LE", "UTF-8", &text[0], text.size(), text.size());
}
BENCHMARK(BM_IconvUTF8toUTF16);

void BM_ConvertUTF16toUTF8(benchmark::State& state)
{
    std::string text = MixedText();
    std::vector<UTF16> units(text.size());
    int unitCount = 0;
    ConvertUTF8toUTF16(text.data(), int(text.size()), units.data(), unitCount);
    // A single unit needs at most 3 bytes of UTF-8 and a surrogate pair 4 for its two units, so 4
    // per unit cannot overflow.
    std::vector<char> out(size_t(unitCount) * 4);
    for (auto _ : state)
    {
        int length = 0;
        ConvertUTF16toUTF8(units.data(), unitCount, out.data(), length);
        benchmark::DoNotOptimize(length);
    }
    // Counted as the UTF-8 size although the input is UTF-16, so the rates of both directions and
    // of iconv can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ConvertUTF16toUTF8);

void BM_IconvUTF16toUTF8(benchmark::State& state)
{
    std::string text = MixedText();
    std::vector<UTF16> units(text.size());
    int unitCount = 0;
    ConvertUTF8toUTF16(text.data(), int(text.size()), units.data(), unitCount);
    // iconv takes bytes, hence two for each unit.
    RunIconv(state, "UTF-8", "UTF-16LE", reinterpret_cast<char*>(units.data()), size_t(unitCount) * 2, text.size());
}
BENCHMARK(BM_IconvUTF16toUTF8);

void BM_Format(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        // The time includes building the returned string, whereas the snprintf benchmark writes
        // into one stack buffer reused by all iterations.
        std::string s = Format("Object %d named %s at %f", ++i, "Player", 1.5);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Format);

void BM_Snprintf(benchmark::State& state)
{
    int i = 0;
    char buffer[256];
    for (auto _ : state)
    {
        int n = snprintf(buffer, sizeof(buffer), "Object %d named %s at %f", ++i, "Player", 1.5);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_Snprintf);
}
