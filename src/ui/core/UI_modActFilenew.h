// Image pack file: records and the procedures that parse header, index and
// entry heads.
//
// A pack holds pictures under 32-bit keys. All integers are little-endian and
// signed; positions are 1-based (position p is byte offset p - 1).
//   offset 0    16 bytes  identifier (kept, never tested)
//   offset 16  128 bytes  pack name, code page 936
//   offset 144   4 bytes  entry count N (at most 4,077)
//   offset 148 8 × N      index: key, position of the entry head
// Entry head (31 bytes): rows, cols, 4 ignored bytes, 25 bytes of text, then
// rows × cols frame records of 18 bytes: data position, data size, x and y
// offset, width, height (16-bit each), reserved.
// Frame block: 1 ignored byte, colour image length L1, alpha image length L2,
// the colour image file, the 8-bit greyscale alpha image file.
//
// The file is outside input. Header and index (at most 32,764 bytes) read as
// zero where the file ends early, so a cut index fails only the entries it
// lost; every other read is checked against the file's length (error 62 when
// it would run past the end), so no buffer is ever sized from a length the
// file does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Largest entry count a pack may have.
constexpr int32_t kPackMaxEntries = 4077;
constexpr int32_t kPackHeaderSize = 148;
constexpr int32_t kPackIndexEntrySize = 8;
constexpr int32_t kPackEntryHeadSize = 31;
constexpr int32_t kPackFrameSize = 18;

// Error numbers of file access beyond those of RuntimeError.h.
constexpr int32_t kErrFileAlreadyOpen = 55;
constexpr int32_t kErrInputPastEnd = 62;
constexpr int32_t kErrBadRecordNumber = 63;

struct PackIndexEntry {
    int32_t Key = 0;
    int32_t Position = 0;  // 1-based position of the entry head
};

struct PackHeader {
    std::array<uint8_t, 16> Id{};
    std::string Name;  // UTF-8
    int32_t Count = 0;
    std::vector<PackIndexEntry> Index;
};

struct PackFrame {
    int32_t DataPos = 0;  // 1-based position of the frame block
    int32_t DataSize = 0;
    int16_t TranX = 0, TranY = 0;
    int16_t Width = 0, Height = 0;
    int16_t Reserved = 0;
};

struct PackEntryHead {
    uint8_t Rows = 0, Cols = 0;
    std::array<uint8_t, 4> Unknown{};
    std::array<char, 25> Text{};  // raw code-page bytes, unused
    std::vector<PackFrame> Frames;
};

// An open pack file: reads by 1-based position within the file's length.
class PackFile {
public:
    PackFile() = default;
    ~PackFile() { Close(); }
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Raises 53 when the file does not exist or cannot be opened, 55 while a
    // file is open.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    int64_t Size() const { return size_; }
    // Reads n bytes from position (1-based). Raises 63 for a position below 1
    // and 62 when the bytes do not all lie inside the file.
    void Read(int64_t position, void* out, size_t n);
    // The same, but the bytes beyond the end of the file read as zero.
    void ReadZeroFilled(int64_t position, void* out, size_t n);
    std::vector<uint8_t> ReadBytes(int64_t position, int64_t n);

private:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
};

// The value whose bytes, most significant first, are b3 b2 b1 b0.
int32_t BytesToLong(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0);
// The first count bytes as code page 936 text (UTF-8 result). 0 bytes are
// skipped wherever they stand; a byte of 0x80 or above takes the next byte
// with it; a lead byte without a following byte becomes '?'.
std::string BytesToText(const uint8_t* bytes, int32_t count);

// Reads header and index at offset base into header; bytes beyond the end of
// the file read as zero. Raises 9 for a negative count (6 when eight times it
// leaves 32 bits) and 6 for more than kPackMaxEntries entries; header is
// changed only on success.
bool ReadPackHeader(PackFile& file, PackHeader& header, int64_t base);
// Reads the entry head at position + base and its frame records. Raises 63
// for a position below 1, 6 when rows × cols exceeds 32,767 and 62 when head
// or records run past the end of the file.
bool ReadPackFrames(PackFile& file, int64_t position, PackEntryHead& head, int64_t base);
