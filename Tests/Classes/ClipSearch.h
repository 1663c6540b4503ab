// The game's clips found in a recording of what the audio kit mixed: the clips as the data builder
// stored them (WAV images in the shared assets), resampled the way the mixer resamples them, searched
// in the recording after the music loop under them is taken out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ClipSearch
{
// The 16-bit mono samples of the named clip, read from the bytes of a serialized asset file that
// stores it as a WAV image, in [-1, 1]; empty when the file holds no such clip.
std::vector<float> StoredClip(const std::string& assetFile, const std::string& name, int* rate = nullptr);

// The clip as a voice of the mixer plays it at `pitch` into `outputRate`: linear interpolation from
// position 0, `count` frames (the clip's own length when 0), looping when a count is given.
std::vector<float> AsMixed(const std::vector<float>& clip, double step, size_t count = 0, size_t first = 0);

// Where the loop starts in the recording (its first half second matched) and, per block of `block`
// frames from there, the loop's least-squares gain; the loop is taken out of `recording`. The fit is
// made on the recording less `clips` (what the clips found so far put there; none when empty), so a
// clip's sound is not taken for the music's.
struct Music
{
    size_t start = 0;
    size_t block = 0;
    std::vector<double> gains;
};
Music TakeOutLoop(std::vector<float>& recording, const std::vector<float>& loop, double step, const std::vector<float>& clips = {},
                  size_t block = 2048);

struct Atom
{
    std::string name;
    std::vector<float> samples; // as mixed
};
struct Found
{
    std::string name;
    size_t atom = 0;       // its index in the atoms searched
    size_t at = 0;         // first frame in the recording
    double gain = 0;       // its least-squares gain there
    double likeness = 0;   // normalized correlation with what is left there once the others are out
};
// Matching pursuit: repeatedly the atom and place that explain most of what is left, taken out at
// its least-squares gain, until the best explains less than a gain of `smallestGain`; sorted by place.
std::vector<Found> Decompose(std::vector<float> recording, const std::vector<Atom>& atoms, double smallestGain = 0.1, int most = 60);

// The music and the clips of a recording, each found with the other taken out: the loop fitted alone
// takes in part of each clip over it (more or less, by where the clip falls against the blocks), so
// the clips found are left out of a second fit of the loop, and searched again in what it leaves.
struct Separated
{
    Music music;
    std::vector<Found> clips;
};
Separated Separate(const std::vector<float>& recording, const std::vector<float>& loop, double step, const std::vector<Atom>& atoms,
                   int rounds = 2);
} // namespace ClipSearch
