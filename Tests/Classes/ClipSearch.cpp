/*
 * Finds known clips in a recording by correlating spectra, once a looping track has been fitted
 * and subtracted. StoredClip decodes the samples and AsMixed resamples them to the recording's
 * frames. Separate then runs TakeOutLoop and Decompose in turn, feeding the clips found in one
 * round into the next round's loop fit. The matching rests on Transform, which needs a
 * power-of-two length, so callers size their buffers with TransformLength first. Nothing is kept
 * between calls: all state travels in arguments and results.
 */
#include "Tests/Classes/ClipSearch.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

namespace ClipSearch
{
namespace
{
using Bin = std::complex<double>;

// In-place radix-2 transform; the inverse is scaled by 1/n.
void Transform(std::vector<Bin>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // j follows i with its bits reversed, by adding one from the top bit down. For n = 8, i =
        // 1, 2, 3 gives j = 4, 2, 6.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair comes up twice, so only the visit with i < j swaps; swapping on both would
        // undo the reordering.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = 2.0 * M_PI / double(length) * (inverse ? 1.0 : -1.0);
        const Bin unit(std::cos(angle), std::sin(angle));
        std::vector<Bin> twiddles(length / 2);
        twiddles[0] = 1.0;
        for (size_t k = 1; k < length / 2; ++k)
            twiddles[k] = twiddles[k - 1] * unit;
        for (size_t i = 0; i < n; i += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const Bin u = a[i + k], v = a[i + k + length / 2] * twiddles[k];
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
    }
    if (inverse)
        for (Bin& x : a)
            x /= double(n);
}

std::vector<Bin> Spectrum(const std::vector<float>& samples, size_t n)
{
    std::vector<Bin> spectrum(n);
    // The zeros left after the samples keep a circular correlation from wrapping its end onto its
    // start.
    for (size_t i = 0; i < samples.size() && i < n; ++i)
        spectrum[i] = samples[i];
    Transform(spectrum, false);
    return spectrum;
}

// out[k] = sum over i of x[k + i] * y[i], from the spectra of x and y.
std::vector<double> Correlation(const std::vector<Bin>& x, const std::vector<Bin>& y)
{
    // Both spectra must have the same length. A negative shift -s lands at out[n - s], which
    // Decompose relies on.
    std::vector<Bin> product(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        product[i] = x[i] * std::conj(y[i]);
    Transform(product, true);
    std::vector<double> out(product.size());
    for (size_t i = 0; i < product.size(); ++i)
        out[i] = product[i].real();
    return out;
}

double Energy(const std::vector<float>& samples)
{
    double energy = 0;
    for (float s : samples)
        energy += double(s) * double(s);
    return energy;
}

size_t TransformLength(size_t n)
{
    // Lengths 0 and 1 both give 1, and 5 gives 8.
    size_t length = 1;
    while (length < n)
        length <<= 1;
    return length;
}

uint32_t Little32(const std::string& bytes, size_t at)
{
    // The cast to uint8_t stops bytes of 0x80 and above from being sign-extended over the others.
    // The caller checks that four bytes exist at `at`.
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}
} // namespace

std::vector<float> StoredClip(const std::string& assetFile, const std::string& name, int* rate)
{
    // A clip's record: its name (length and characters), then a few fields, then the WAV image.
    std::string key(4, '\0');
    // The length prefix, four bytes with the lowest first, keeps a short name from matching the
    // beginning of a longer one.
    const uint32_t length = uint32_t(name.size());
    for (int i = 0; i < 4; ++i)
        key[size_t(i)] = char((length >> (8 * i)) & 0xFF);
    key += name;
    const size_t named = assetFile.find(key);
    if (named == std::string::npos)
        return {};
    // The limit of 64 bytes counts from the name's length prefix, so a record without its own
    // image does not pick up one much further on.
    const size_t riff = assetFile.find("RIFF", named);
    if (riff == std::string::npos || riff - named > 64 || riff + 12 > assetFile.size())
        return {};
    // The RIFF size leaves out its own 8-byte header. A size reaching past the file is cut to what
    // is there.
    const size_t end = std::min(assetFile.size(), riff + 8 + size_t(Little32(assetFile, riff + 4)));
    std::vector<float> samples;
    for (size_t chunk = riff + 12; chunk + 8 <= end;)
    {
        const std::string id = assetFile.substr(chunk, 4);
        const size_t size = Little32(assetFile, chunk + 4);
        // The sample rate is 4 bytes into the chunk's body. `rate` stays as the caller set it when
        // no "fmt " chunk comes before the data.
        if (id == "fmt " && rate != nullptr && chunk + 16 <= end)
            *rate = int(Little32(assetFile, chunk + 12));
        if (id == "data")
        {
            for (size_t i = chunk + 8; i + 2 <= std::min(end, chunk + 8 + size); i += 2)
            {
                const int16_t value = int16_t(uint16_t(uint8_t(assetFile[i])) | uint16_t(uint8_t(assetFile[i + 1]) << 8));
                samples.push_back(float(value) / 32767.0F);
            }
            break;
        }
        // RIFF chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        chunk += 8 + size + (size & 1);
    }
    return samples;
}

std::vector<float> AsMixed(const std::vector<float>& clip, double step, size_t count, size_t first)
{
    std::vector<float> out;
    if (clip.empty())
        return out;
    const double length = double(clip.size());
    // One pass without looping, where the last sample is interpolated with itself. Four samples at
    // step 1.5 are read at 0, 1.5 and 3, giving three frames. The step must be positive or the
    // loop never ends.
    if (count == 0)
    {
        for (double position = 0; position < length; position += step)
        {
            const size_t i0 = size_t(position), i1 = std::min(i0 + 1, clip.size() - 1);
            out.push_back(clip[i0] + (clip[i1] - clip[i0]) * float(position - double(i0)));
        }
        return out;
    }
    // Frames before `first` stay silent and the clip begins at its position 0 there; `count` is
    // the whole output length, not the length after `first`.
    out.assign(count, 0.0F);
    double position = 0;
    for (size_t n = first; n < count; ++n)
    {
        // The last sample is interpolated towards the first, so the loop has no step at its seam.
        const size_t i0 = size_t(position), i1 = i0 + 1 < clip.size() ? i0 + 1 : 0;
        out[n] = clip[i0] + (clip[i1] - clip[i0]) * float(position - double(i0));
        position += step;
        // The remainder keeps the fraction of a frame, so repeats do not drift against the
        // recording.
        if (position >= length)
            position = std::fmod(position, length);
    }
    return out;
}

Music TakeOutLoop(std::vector<float>& recording, const std::vector<float>& loop, double step, const std::vector<float>& clips, size_t block)
{
    Music music;
    music.block = block;
    std::vector<float> head = AsMixed(loop, step);
    head.resize(std::min(head.size(), size_t(24000)));
    // With nothing to match, the recording is left as it was and the result has no gains.
    if (head.empty() || recording.size() <= head.size())
        return music;
    // The clips are taken out of this copy only. The gains are measured on it but subtracted from
    // `recording`, so the clips are still there for Decompose.
    std::vector<float> fitted = recording;
    for (size_t i = 0; i < clips.size() && i < fitted.size(); ++i)
        fitted[i] -= clips[i];
    const size_t n = TransformLength(fitted.size() + head.size());
    const std::vector<double> match = Correlation(Spectrum(fitted, n), Spectrum(head, n));
    // Only places where the whole head fits are searched; the size check above keeps this range
    // from being empty.
    music.start = size_t(std::max_element(match.begin(), match.begin() + long(fitted.size() - head.size())) - match.begin());
    const std::vector<float> track = AsMixed(loop, step, recording.size(), music.start);
    // A gain per block lets the fit follow changes in the music's volume. The last block may be
    // shorter, and `block` must not be 0 or `from` would never advance.
    for (size_t from = music.start; from < recording.size(); from += block)
    {
        const size_t to = std::min(recording.size(), from + block);
        double across = 0, own = 0;
        for (size_t i = from; i < to; ++i)
        {
            across += double(track[i]) * double(fitted[i]);
            own += double(track[i]) * double(track[i]);
        }
        // If the track is 0.5, 0.5 and the recording 0.25, 0.25, the gain is 0.25 / 0.5 = 0.5. A
        // silent stretch of track gets 0 instead of a division by zero.
        const double gain = own > 0 ? across / own : 0;
        music.gains.push_back(gain);
        for (size_t i = from; i < to; ++i)
            recording[i] -= float(gain * double(track[i]));
    }
    return music;
}

std::vector<Found> Decompose(std::vector<float> recording, const std::vector<Atom>& atoms, double smallestGain, int most)
{
    size_t longest = 0;
    for (const Atom& atom : atoms)
        longest = std::max(longest, atom.samples.size());
    std::vector<double> energies;
    for (const Atom& atom : atoms)
        energies.push_back(Energy(atom.samples));
    // Each atom against the recording once; a pick taken out changes the matches only around it, by
    // the atoms' matches with each other (circular, negative shifts at the end).
    const size_t n = TransformLength(recording.size() + longest);
    const std::vector<Bin> whole = Spectrum(recording, n);
    // Twice the longest atom leaves room for positive and negative shifts without one running into
    // the other.
    const size_t pairLength = TransformLength(2 * longest);
    std::vector<std::vector<Bin>> small;
    std::vector<std::vector<double>> matches;
    for (const Atom& atom : atoms)
    {
        matches.push_back(Correlation(whole, Spectrum(atom.samples, n)));
        small.push_back(Spectrum(atom.samples, pairLength));
    }
    // between[a][b][s] is the match of atom a placed s frames after the start of atom b.
    std::vector<std::vector<std::vector<double>>> between(atoms.size());
    for (size_t a = 0; a < atoms.size(); ++a)
        for (size_t b = 0; b < atoms.size(); ++b)
            between[a].push_back(Correlation(small[b], small[a]));
    struct Pick
    {
        size_t atom;
        size_t at;
        double gain;
    };
    std::vector<Pick> picks;
    for (int round = 0; round < most; ++round)
    {
        double bestExplained = 0;
        Pick best{0, 0, 0};
        for (size_t a = 0; a < atoms.size(); ++a)
        {
            const size_t length = atoms[a].samples.size();
            if (length == 0 || length > recording.size() || energies[a] <= 0)
                continue;
            for (size_t k = 0; k + length <= recording.size(); ++k)
            {
                const double match = matches[a][k];
                // This is the energy that subtracting the atom at its best gain removes: a match
                // of 6 with energy 4 explains 9 at gain 1.5. Negative matches count for nothing,
                // so a clip is never found inverted.
                const double explained = match > 0 ? match * match / energies[a] : 0;
                if (explained > bestExplained)
                {
                    bestExplained = explained;
                    best = Pick{a, k, match / energies[a]};
                }
            }
        }
        if (bestExplained <= 0 || best.gain < smallestGain)
            break;
        const std::vector<float>& samples = atoms[best.atom].samples;
        for (size_t i = 0; i < samples.size(); ++i)
            recording[best.at + i] -= float(best.gain * double(samples[i]));
        for (size_t a = 0; a < atoms.size(); ++a)
        {
            const long length = long(atoms[a].samples.size());
            // Only places where atom a overlaps the pick change. For a pick of 20 frames at 100
            // and an atom of 10, these are 91 to 119, cut to where the atom fits.
            const long first = std::max(0L, long(best.at) - length + 1);
            const long last = std::min(long(recording.size()) - length, long(best.at + samples.size()) - 1);
            const std::vector<double>& shifted = between[a][best.atom];
            for (long j = first; j <= last; ++j)
            {
                const long shift = j - long(best.at);
                // Negative shifts are read from the end: -3 with a pairLength of 64 is entry 61.
                matches[a][size_t(j)] -= best.gain * shifted[size_t(shift < 0 ? shift + long(pairLength) : shift)];
            }
        }
        picks.push_back(best);
    }
    std::vector<Found> found;
    for (const Pick& pick : picks)
    {
        const std::vector<float>& samples = atoms[pick.atom].samples;
        double across = 0, there = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // Adding the pick's own share back to the final residual gives the recording with
            // every other pick removed, so this has to wait until the search is over.
            const double value = double(recording[pick.at + i]) + pick.gain * double(samples[i]);
            across += value * double(samples[i]);
            there += value * value;
        }
        const double likeness = there > 0 ? across / std::sqrt(there * energies[pick.atom]) : 0;
        found.push_back(Found{atoms[pick.atom].name, pick.atom, pick.at, pick.gain, likeness});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    return found;
}

Separated Separate(const std::vector<float>& recording, const std::vector<float>& loop, double step, const std::vector<Atom>& atoms, int rounds)
{
    Separated separated;
    std::vector<float> clips;
    for (int round = 0; round < rounds; ++round)
    {
        // Each round starts from the untouched recording, so only `clips` carries over and
        // subtraction errors do not pile up. In the first round it is empty, and the result is
        // that of the last round.
        std::vector<float> rest = recording;
        separated.music = TakeOutLoop(rest, loop, step, clips);
        separated.clips = Decompose(rest, atoms);
        clips.assign(recording.size(), 0.0F);
        for (const Found& found : separated.clips)
        {
            const std::vector<float>& samples = atoms[found.atom].samples;
            for (size_t i = 0; i < samples.size() && found.at + i < clips.size(); ++i)
                clips[found.at + i] += float(found.gain * double(samples[i]));
        }
    }
    return separated;
}
} // namespace ClipSearch
