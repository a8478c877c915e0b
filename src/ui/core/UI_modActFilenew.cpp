/*
 * Reads image packs. PackFile opens one regular file, keeps its length, and serves reads by
 * 1-based position that are checked against that length. The two parse procedures decode the
 * little-endian header, index, entry heads and frame records into PackHeader and PackEntryHead.
 * Open must succeed before Read, and Close, which the destructor also runs, makes Read fail.
 * ReadPackHeader uses zero-filled reads, so a short file parses as zeros, while ReadBytes refuses
 * any range past the end before a buffer is sized.
 */
#include "ui/core/UI_modActFilenew.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/RuntimeError.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

// ---- pack file ---------------------------------------------------------------

void PackFile::Open(const std::string& path) {
    // A second Open leaves the file that is already open untouched.
    if (file_) throw RuntimeError(kErrFileAlreadyOpen, "File already open");
    // Checked before it is read: fopen would wait on a FIFO for good.
    int fd = -1;
    int64_t size = 0;
    // The length found here bounds every later read; only Close changes it.
    if (platform::OpenRegularFile(path, fd, size) != platform::FileRead::kOk) throw RuntimeError(kErrFileNotFound);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        // No FILE owns the descriptor yet, so it must be closed here or it would stay open.
        close(fd);
        throw RuntimeError(kErrFileNotFound);
    }
    file_ = f;
    size_ = size;
}

void PackFile::Close() {
    if (file_) std::fclose(file_);
    // With size 0, a closed file makes ReadZeroFilled return all zeros instead of raising.
    file_ = nullptr;
    size_ = 0;
}

void PackFile::Read(int64_t position, void* out, size_t n) {
    if (!file_) throw RuntimeError(kErrBadRecordNumber, "Bad file name or number");
    if (position < 1) throw RuntimeError(kErrBadRecordNumber, "Bad record number");
    const int64_t offset = position - 1;
    // Written as n > size_ - offset so that offset + n is never formed. With size 100, position 98
    // and n 4: offset is 97 and 4 > 3, so it raises 62.
    if (offset > size_ || static_cast<int64_t>(n) > size_ - offset)
        throw RuntimeError(kErrInputPastEnd, "Input past end of file");
    // An empty read at position size + 1 passes the check above and does nothing.
    if (n == 0) return;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(out, 1, n, file_) != n)
        throw RuntimeError(kErrInputPastEnd, "Input past end of file");
}

void PackFile::ReadZeroFilled(int64_t position, void* out, size_t n) {
    if (position < 1) throw RuntimeError(kErrBadRecordNumber, "Bad record number");
    std::memset(out, 0, n);
    // This is how many requested bytes lie inside the file. With size 150, position 149 and n 4:
    // 150 - 148 = 2 bytes are read and 2 stay zero. A position past the end gives a negative
    // value, clamped to 0, so nothing is read.
    const int64_t inFile = std::clamp<int64_t>(size_ - (position - 1), 0, static_cast<int64_t>(n));
    if (inFile > 0) Read(position, out, static_cast<size_t>(inFile));
}

std::vector<uint8_t> PackFile::ReadBytes(int64_t position, int64_t n) {
    // Checked before the buffer is made, so a length the file cannot hold
    // never becomes an allocation.
    if (position < 1) throw RuntimeError(kErrBadRecordNumber, "Bad record number");
    // n is tested for being negative before it is cast to size_t.
    if (n < 0 || position - 1 > size_ || n > size_ - (position - 1))
        throw RuntimeError(kErrInputPastEnd, "Input past end of file");
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    Read(position, bytes.data(), bytes.size());
    return bytes;
}

// ---- byte helpers ----------------------------------------------------------------

int32_t BytesToLong(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0) {
    const uint32_t v = (static_cast<uint32_t>(b3) << 24) | (static_cast<uint32_t>(b2) << 16) |
                       (static_cast<uint32_t>(b1) << 8) | b0;
    // The top byte becomes the sign: bytes FF FF FF FF give -1.
    return static_cast<int32_t>(v);
}

std::string BytesToText(const uint8_t* bytes, int32_t count) {
    std::string out;
    int32_t i = 0;
    while (i < count) {
        const uint8_t b = bytes[i];
        if (b == 0) {
            ++i;
        } else if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else if (i + 1 < count) {
            const char pair[2] = {static_cast<char>(b), static_cast<char>(bytes[i + 1])};
            out += platform::GbkToUtf8(std::string_view(pair, 2));
            i += 2;
        } else {
            // A lead byte cut off by the end of the field.
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

// ---- header and entries -------------------------------------------------------------

namespace {

// p[0] is the least significant byte, the little-endian order of the pack.
int32_t LongAt(const uint8_t* p) { return BytesToLong(p[3], p[2], p[1], p[0]); }
// Signed 16-bit: bytes FF FF give -1.
int16_t ShortAt(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

bool ReadPackHeader(PackFile& file, PackHeader& header, int64_t base) {
    uint8_t countBytes[4];
    // The count at offset 144 is read first because it sizes the buffer for header and index.
    file.ReadZeroFilled(145 + base, countBytes, 4);
    const int32_t count = LongAt(countBytes);
    // Eight times the count leaving 32 bits overflows; a smaller negative
    // count leaves no room for the name.
    if (int64_t{kPackIndexEntrySize} * count < INT32_MIN) throw RuntimeError(kErrOverflow);
    if (count < 0) throw RuntimeError(kErrSubscript);
    if (count > kPackMaxEntries) throw RuntimeError(kErrOverflow);

    // At most 148 + 8 x 4077 = 32,764 bytes; a count of 3 gives 172.
    std::vector<uint8_t> buf(static_cast<size_t>(kPackHeaderSize + kPackIndexEntrySize * count));
    file.ReadZeroFilled(1 + base, buf.data(), buf.size());

    PackHeader h;
    std::memcpy(h.Id.data(), buf.data(), h.Id.size());
    h.Name = BytesToText(buf.data() + 16, 128);
    // Count comes from the second read of these bytes, while the index is sized by the count from
    // the first read.
    h.Count = LongAt(buf.data() + 144);
    h.Index.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Entry i starts at byte 148 + 8i, so entry 2 starts at 164.
        const uint8_t* e = buf.data() + kPackHeaderSize + static_cast<size_t>(i) * kPackIndexEntrySize;
        h.Index[static_cast<size_t>(i)] = PackIndexEntry{LongAt(e), LongAt(e + 4)};
    }
    // The header is built in a local first, so a throw above leaves the caller's header as it was.
    header = std::move(h);
    return true;
}

bool ReadPackFrames(PackFile& file, int64_t position, PackEntryHead& head, int64_t base) {
    const int64_t at = position + base;
    uint8_t raw[kPackEntryHeadSize];
    file.Read(at, raw, sizeof raw);

    PackEntryHead h;
    h.Rows = raw[0];
    h.Cols = raw[1];
    std::memcpy(h.Unknown.data(), raw + 2, 4);
    std::memcpy(h.Text.data(), raw + 6, h.Text.size());
    const int32_t n = int32_t{h.Rows} * h.Cols;
    // Rows and cols are single bytes, so n is at most 255 x 255 = 65,025; 200 x 200 = 40,000
    // raises 6.
    if (n > 32767) throw RuntimeError(kErrOverflow);

    if (n > 0) {
        // The records follow the 31-byte head directly; 4 frames take 72 bytes at at + 31, and
        // ReadBytes checks that range before allocating.
        const std::vector<uint8_t> recs = file.ReadBytes(at + kPackEntryHeadSize, int64_t{kPackFrameSize} * n);
        h.Frames.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* r = recs.data() + static_cast<size_t>(i) * kPackFrameSize;
            PackFrame& f = h.Frames[static_cast<size_t>(i)];
            f.DataPos = LongAt(r);
            f.DataSize = LongAt(r + 4);
            f.TranX = ShortAt(r + 8);
            f.TranY = ShortAt(r + 10);
            f.Width = ShortAt(r + 12);
            f.Height = ShortAt(r + 14);
            f.Reserved = ShortAt(r + 16);
        }
    }
    head = std::move(h);
    return true;
}
