// The sounds of ogg.ini, written as small mono 16-bit WAV files into music/:
// a click, a lottery tick, a win fanfare and a looping background tune.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Families.h"
#include "Sounds.h"

namespace datagen {

namespace {
// One rate serves the notes' sample positions and the WAV header's sample and byte rates.
constexpr int kRate = 11025;

using Samples = std::vector<double>;  // -1 .. 1

// Adds a note: a sine with a soft octave, a short attack and an exponential fall.
void Note(Samples& s, double start, double length, double freq, double volume, double decay) {
    // Notes are summed into the buffer, growing it when a note reaches past its end, so
    // overlapping notes add up.
    const size_t from = static_cast<size_t>(start * kRate), count = static_cast<size_t>(length * kRate);
    if (s.size() < from + count) s.resize(from + count, 0);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // Envelope: a 5 ms linear attack, an exponential fall, and a 10 ms fade before the note
        // ends; at t = 0.0025 s the attack factor is 0.5.
        const double env = std::min(1.0, t / 0.005) * std::exp(-t * decay) * std::min(1.0, (length - t) / 0.01);
        // The second sine is the octave above at a quarter of the amplitude.
        const double wave = std::sin(2 * M_PI * freq * t) + 0.25 * std::sin(4 * M_PI * freq * t);
        s[from + i] += volume * env * wave;
    }
}

// Pitch(3) = 440 * 2^(3/12) ≈ 523.25 Hz, and Pitch(-21) ≈ 130.8 Hz.
double Pitch(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

bool WriteWav(const std::filesystem::path& file, const Samples& s) {
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(s.size() * 2);
    bytes += "RIFF";
    // 36 counts "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
    u32(36 + data);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Byte rate = sample rate * 2 bytes per mono 16-bit sample, matching the block alignment of 2.
    u32(kRate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(data);
    // Samples are clamped and scaled to ±32000; the int16 cast keeps the two's-complement bits, so
    // -0.5 becomes -16000 (0xC180), written low byte first.
    for (double v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "datagen: cannot write %s\n", file.c_str());
    return static_cast<bool>(out);
}

Samples Click() {
    Samples s;
    Note(s, 0, 0.06, 1400, 0.5, 70);
    return s;
}

Samples Tick() {
    Samples s;
    Note(s, 0, 0.04, 990, 0.4, 90);
    return s;
}

Samples Win() {
    Samples s;
    const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    // Four notes start 0.12 s apart and ring 0.5 s each, so they overlap into a chord; a quieter
    // G5 follows at 0.48 s.
    for (int i = 0; i < 4; ++i) Note(s, i * 0.12, 0.5, Pitch(steps[i]), 0.3, 6);
    Note(s, 0.48, 0.6, Pitch(10), 0.2, 4);
    return s;
}

// Eight bars of a pentatonic tune over a slow bass, 6.4 s, made to loop.
Samples Background() {
    Samples s(static_cast<size_t>(6.4 * kRate), 0);
    const int melody[] = {3, 5, 7, 10, 7, 5, 3, 0, 3, 7, 10, 12, 10, 7, 5, 3};
    const int bass[] = {-21, -16, -14, -21};
    // 16 melody notes of 0.4 s and 4 bass notes of 1.6 s each fill exactly 6.4 s, so the end meets
    // the start when looped.
    for (int i = 0; i < 16; ++i) Note(s, i * 0.4, 0.38, Pitch(melody[i]), 0.18, 5);
    for (int i = 0; i < 4; ++i) Note(s, i * 1.6, 1.55, Pitch(bass[i]), 0.22, 1.5);
    s.resize(static_cast<size_t>(6.4 * kRate));
    return s;
}
}  // namespace

const std::vector<SoundFile>& SoundFiles() {
    static const std::vector<SoundFile> files = {
        {"点击按钮", 1, "click.wav"}, {"背景", 2, "hall.wav"}, {"抽奖", 3, "draw.wav"}, {"中奖", 4, "win.wav"}};
    return files;
}

bool Sounds(const std::filesystem::path& data) {
    const struct {
        const char* file;
        Samples (*make)();
    } made[] = {{"click.wav", Click}, {"hall.wav", Background}, {"draw.wav", Tick}, {"win.wav", Win}};
    bool ok = true;
    // Putting "&& ok" last keeps each file being written after an earlier one fails.
    for (const auto& m : made) ok = WriteWav(data / "music" / m.file, m.make()) && ok;
    return ok;
}

}  // namespace datagen
