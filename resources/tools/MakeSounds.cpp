// Synthesises the game's twelve built-in sounds into resources/sounds/ as
// uncompressed PCM WAVE files (16-bit mono, 22050 Hz): WAVE1.wav .. WAVE12.wav.
// A player hears them hundreds of times, so each is short and soft, starts
// and ends at silence with a smooth edge, never comes near full scale, and
// fits the player's first fill (40 blocks of 2000 bytes) so it plays whole
// without refills. Noise comes from the tool's own generator, so the output
// depends on this file only.
//   make_sounds <source>/resources          writes the sounds again
//   make_sounds --check <source>/resources  says which files differ from it
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;
// The player's first fill: 40 blocks of 2000 bytes.
constexpr std::size_t MaxDataBytes = 40 * 2000;
constexpr std::size_t MaxSamples = MaxDataBytes / 2;
// Every sound ends with a fade of this length, and starts with at least a short rise.
constexpr double EndFadeSeconds = 0.012;
constexpr double FullScale = 32767.0;

using TSamples = std::vector<double>;

int samplesFor(double seconds)
{
    return static_cast<int>(std::lrint(seconds * SampleRate));
}

// The tool's own noise: the same numbers on every machine.
class TNoise {
public:
    explicit TNoise(uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (next() + 1.0) * 0.5 * (high - low); }

private:
    uint32_t state;
};

// A raised-cosine rise from 0 to 1 over `seconds`, then 1.
double rise(double t, double seconds)
{
    if (t >= seconds)
        return 1.0;
    if (t <= 0.0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(Pi * t / seconds);
}

double decay(double t, double seconds)
{
    return t <= 0.0 ? 1.0 : std::exp(-t / seconds);
}

// A damped sine starting at time `start` (seconds) with a short rise.
void addTone(TSamples& out, double start, double frequency, double amplitude, double decaySeconds,
             double riseSeconds = 0.001)
{
    const int first = samplesFor(start);
    for (int i = std::max(0, first); i < static_cast<int>(out.size()); ++i) {
        const double t = static_cast<double>(i - first) / SampleRate;
        out[i] +=
            amplitude * rise(t, riseSeconds) * decay(t, decaySeconds) * std::sin(2.0 * Pi * frequency * t);
    }
}

// A tone whose frequency glides exponentially from `from` to `to` over its length.
void addGlide(TSamples& out, double start, double seconds, double from, double to, double amplitude)
{
    const int first = samplesFor(start);
    const int count = samplesFor(seconds);
    double phase = 0.0;
    for (int k = 0; k < count && first + k < static_cast<int>(out.size()); ++k) {
        const double x = static_cast<double>(k) / count;
        const double frequency = from * std::pow(to / from, x);
        phase += 2.0 * Pi * frequency / SampleRate;
        // A bell-shaped envelope: silent at both ends.
        const double envelope = std::sin(Pi * x);
        out[first + k] += amplitude * envelope * envelope * std::sin(phase);
    }
}

// A burst of noise through a two-pole resonator: a clap, a snap, a rustle.
void addBurst(TSamples& out, TNoise& noise, double start, double centre, double bandwidth, double amplitude,
              double decaySeconds, double lengthSeconds)
{
    const int first = samplesFor(start);
    const int count = samplesFor(lengthSeconds);
    const double r = std::exp(-Pi * bandwidth / SampleRate);
    const double a1 = 2.0 * r * std::cos(2.0 * Pi * centre / SampleRate);
    const double a2 = -r * r;
    const double gain = (1.0 - r) * 2.0;
    double y1 = 0.0;
    double y2 = 0.0;
    for (int k = 0; k < count && first + k < static_cast<int>(out.size()); ++k) {
        const double t = static_cast<double>(k) / SampleRate;
        const double x = noise.next() * rise(t, 0.0008) * decay(t, decaySeconds);
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        if (first + k >= 0)
            out[first + k] += amplitude * y;
    }
}

// A crowd's clapping: claps at random times, denser in the middle.
void addApplause(TSamples& out, uint32_t seed, int claps, double low, double high, double clapDecay)
{
    TNoise noise(seed);
    const double length = static_cast<double>(out.size()) / SampleRate;
    for (int c = 0; c < claps; ++c) {
        // Two uniform numbers averaged lean the claps towards the middle.
        const double where = (noise.between(0.0, 1.0) + noise.between(0.0, 1.0)) * 0.5;
        const double start = where * (length - 0.08);
        addBurst(out, noise, start, noise.between(low, high), noise.between(600.0, 1400.0),
                 noise.between(0.5, 1.0), clapDecay * noise.between(0.7, 1.3), 0.07);
    }
}

// Scales to the peak wanted (a fraction of full scale), shapes the ends and
// makes 16-bit samples.
std::vector<int16_t> finish(TSamples samples, double peak, double riseSeconds)
{
    const double end = static_cast<double>(samples.size()) / SampleRate;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        samples[i] *= rise(t, riseSeconds) * rise(end - t - 1.0 / SampleRate, EndFadeSeconds);
    }
    double highest = 0.0;
    for (const double s : samples)
        highest = std::max(highest, std::fabs(s));
    const double scale = highest > 0.0 ? peak * FullScale / highest : 0.0;
    std::vector<int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::clamp(std::lrint(samples[i] * scale), -32767L, 32767L));
    return pcm;
}

// --- The twelve sounds.

// A wooden piece clicking into its neighbour.
std::vector<int16_t> pieceLocking()
{
    TSamples s(samplesFor(0.09));
    TNoise noise(101);
    addTone(s, 0.0, 1850.0, 1.0, 0.016);
    addTone(s, 0.0, 3100.0, 0.5, 0.007);
    addBurst(s, noise, 0.0, 2600.0, 1800.0, 2.0, 0.004, 0.02);
    return finish(s, 0.32, 0.0008);
}

std::vector<int16_t> applauding()
{
    TSamples s(samplesFor(1.5));
    addApplause(s, 202, 70, 900.0, 2200.0, 0.010);
    return finish(s, 0.40, 0.15);
}

// Three soft bell beeps.
std::vector<int16_t> timerExpiring()
{
    TSamples s(samplesFor(1.25));
    for (int beep = 0; beep < 3; ++beep) {
        const double at = 0.05 + beep * 0.36;
        addTone(s, at, 1046.5, 1.0, 0.12, 0.004);
        addTone(s, at, 2093.0, 0.35, 0.06, 0.004);
        addTone(s, at, 3139.5, 0.12, 0.04, 0.004);
    }
    return finish(s, 0.30, 0.004);
}

// A rising swish.
std::vector<int16_t> trayOpening()
{
    TSamples s(samplesFor(0.24));
    TNoise noise(404);
    addGlide(s, 0.0, 0.23, 380.0, 900.0, 1.0);
    TSamples air(s.size());
    addBurst(air, noise, 0.0, 1800.0, 2500.0, 1.0, 0.2, 0.23);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = static_cast<double>(i) / s.size();
        s[i] += 0.8 * air[i] * std::sin(Pi * x);
    }
    return finish(s, 0.26, 0.02);
}

// A falling swish with a crumple.
std::vector<int16_t> trayDeleting()
{
    TSamples s(samplesFor(0.40));
    TNoise noise(505);
    addGlide(s, 0.0, 0.38, 700.0, 160.0, 1.0);
    for (int k = 0; k < 14; ++k)
        addBurst(s, noise, 0.02 + k * 0.024, noise.between(700.0, 1600.0), 900.0, 0.9 * std::exp(-k / 6.0),
                 0.006, 0.04);
    return finish(s, 0.28, 0.01);
}

// A clear chime: a piece is home on the ghost picture.
std::vector<int16_t> ghostLocking()
{
    TSamples s(samplesFor(0.50));
    addTone(s, 0.0, 1568.0, 1.0, 0.13, 0.003);
    addTone(s, 0.0, 2349.3, 0.4, 0.09, 0.003);
    addTone(s, 0.0, 3136.0, 0.18, 0.05, 0.003);
    return finish(s, 0.30, 0.003);
}

// A larger, brighter crowd.
std::vector<int16_t> applauding2()
{
    TSamples s(samplesFor(1.7));
    addApplause(s, 707, 130, 1300.0, 3000.0, 0.008);
    return finish(s, 0.40, 0.2);
}

// Two plucked notes, rising or falling.
std::vector<int16_t> twoNotes(double first, double second)
{
    TSamples s(samplesFor(0.27));
    for (const auto& [at, frequency] : {std::pair{0.0, first}, std::pair{0.1, second}}) {
        addTone(s, at, frequency, 1.0, 0.05, 0.002);
        addTone(s, at, 2.0 * frequency, 0.3, 0.03, 0.002);
    }
    return finish(s, 0.28, 0.002);
}

std::vector<int16_t> trayOpening2()
{
    return twoNotes(659.3, 987.8);
}

std::vector<int16_t> trayClosing2()
{
    return twoNotes(987.8, 659.3);
}

// A lower, duller click.
std::vector<int16_t> pieceLocking2()
{
    TSamples s(samplesFor(0.08));
    TNoise noise(1010);
    addTone(s, 0.0, 900.0, 1.0, 0.014);
    addTone(s, 0.0, 1500.0, 0.45, 0.008);
    addBurst(s, noise, 0.0, 1200.0, 1200.0, 1.2, 0.003, 0.015);
    return finish(s, 0.32, 0.001);
}

// A double snap.
std::vector<int16_t> pieceLocking3()
{
    TSamples s(samplesFor(0.13));
    TNoise noise(1111);
    for (const double at : {0.0, 0.055}) {
        addTone(s, at, 2400.0, 0.8, 0.006);
        addBurst(s, noise, at, 3200.0, 2000.0, 2.0, 0.003, 0.015);
    }
    return finish(s, 0.30, 0.0008);
}

// A soft pop: a tone whose pitch drops fast.
std::vector<int16_t> pieceLocking4()
{
    TSamples s(samplesFor(0.10));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double frequency = 250.0 + 650.0 * std::exp(-t / 0.012);
        phase += 2.0 * Pi * frequency / SampleRate;
        s[i] = rise(t, 0.0015) * decay(t, 0.025) * std::sin(phase);
    }
    return finish(s, 0.34, 0.0015);
}

// --- WAVE files.

void putU16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putU32(std::string& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

std::string waveFile(const std::vector<int16_t>& pcm)
{
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string out = "RIFF";
    putU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, SampleRate);
    putU32(out, SampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out += "data";
    putU32(out, dataBytes);
    for (const int16_t s : pcm)
        putU16(out, static_cast<uint16_t>(s));
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::array<std::function<std::vector<int16_t>()>, 12> Sounds = {
    pieceLocking, applauding,   timerExpiring, trayOpening,   trayDeleting,  ghostLocking,
    applauding2,  trayOpening2, trayClosing2,  pieceLocking2, pieceLocking3, pieceLocking4};

} // namespace

int main(int argc, char** argv)
{
    const bool checking = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !checking) {
        std::fprintf(stderr, "usage: make_sounds [--check] <resources folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[argc - 1]) + "/sounds/";
    int failed = 0;
    for (std::size_t n = 0; n < Sounds.size(); ++n) {
        const std::vector<int16_t> pcm = Sounds[n]();
        if (pcm.size() > MaxSamples) {
            std::fprintf(stderr, "make_sounds: sound %zu is longer than the first fill\n", n + 1);
            return 1;
        }
        const std::string name = "WAVE" + std::to_string(n + 1) + ".wav";
        const std::string wave = waveFile(pcm);
        if (checking) {
            if (readFile(folder + name) != wave) {
                std::fprintf(stderr, "make_sounds: sounds/%s differs from what the tool makes\n",
                             name.c_str());
                ++failed;
            }
            continue;
        }
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(wave.data(), static_cast<std::streamsize>(wave.size()));
        if (!out) {
            std::fprintf(stderr, "make_sounds: cannot write %s%s\n", folder.c_str(), name.c_str());
            ++failed;
        }
    }
    if (checking && failed > 0)
        std::fprintf(stderr, "make_sounds: run `ninja sounds` and commit the files it writes\n");
    return failed > 0 ? 1 : 0;
}
