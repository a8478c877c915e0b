// Image-pack reader: header and index, lookups, frame 0 merged with its alpha
// image, and damaged packs failing only the damaged entry.
//
// Sections: a generated pack | reading back | damage | opening and names
#include <gtest/gtest.h>

#include "base/RuntimeError.h"
#include "support/MemoryPeak.h"
#include "support/TempDir.h"
#include "ui/core/PackWriter.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_clsInit.h"

using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// ---- a generated pack ----------------------------------------------------------------------

class ImagePackTest : public ::testing::Test {
protected:
    // Replaces the global device with a 32 × 32 offscreen one for the length of each test.
    // TearDown puts the saved device back, so every test leaves the global as it found it.
    void SetUp() override {
        saved_ = UIDevice;
        UIDevice = Direct3DDevice8::CreateOffscreen(32, 32);
        ASSERT_TRUE(UIDevice);
    }
    void TearDown() override { UIDevice = saved_; }

    // Writes the bytes to a file in the test's temporary directory and returns its path. Calls
    // with the default name overwrite the same p.pak.
    std::string Write(const std::string& bytes, const std::string& name = "p.pak") {
        const auto path = dir_ / name;
        WriteFileBytes(path, bytes);
        return path.string();
    }
    // Returns the error number of a RuntimeError thrown by Init, or 0 when Init returns normally.
    // The count Init returns is dropped, and any other exception type passes on to the test.
    int32_t InitError(UI_clsGetImg& reader, const std::string& path) {
        try {
            reader.Init(path);
        } catch (const RuntimeError& e) {
            return e.Number();
        }
        return 0;
    }

    TempDir dir_;
    DevicePtr saved_;
};

// A plain good entry: 4 × 3 solid colour, alpha 0x80.
packtest::Entry Good(int32_t key, uint32_t rgb = 0x102030) {
    // Builds one frame record with offsets (0, 0) and size 4 × 3, with rows and cols of 1. Once
    // loaded, each texel is 0x80 in the top byte over rgb, so Good(3, 0xAA0000) gives 0x80AA0000.
    return {key, 1, 1, {{packtest::FrameBlock(packtest::SolidPng(4, 3, rgb), packtest::FlatGrey(4, 3, 0x80)), 0, 0, 4, 3}}};
}

// The outputs start at -1 and are discarded, and only the texture is returned. It is empty when
// the key is absent or its entry fails.
TexturePtr Load(UI_clsGetImg& r, int32_t key) {
    int32_t w = -1, h = -1, tx = -1, ty = -1;
    return r.GetImgData_Ex(key, w, h, tx, ty);
}

// ---- reading back --------------------------------------------------------------------------

TEST_F(ImagePackTest, GeneratedPackReadsBack) {
    packtest::Pack pack;
    // Name: 0 bytes between characters are skipped; "测试" in code page 936.
    pack.name = std::string("Na\0me-", 6) + "\xB2\xE2\xCA\xD4";
    // Entry 7: colour varies by x, alpha by y; the frame record claims 40 × 30
    // and offsets (-5, 9); frame 1 holds a different picture that is never used.
    packtest::Entry e7{7, 1, 2, {}};
    // Frame 0 has colour 0x112200 + x and alpha 0x40 × (y + 1), so rows 0, 1 and 2 carry alpha
    // 0x40, 0x80 and 0xC0.
    e7.frames.push_back({packtest::FrameBlock(packtest::ColourPng(4, 3, [](int x, int) { return 0x112200u + x; }),
                                              packtest::GreyPng(4, 3, [](int, int y) { return uint8_t(0x40 * (y + 1)); })),
                         -5, 9, 40, 30});
    // With rows 1 and cols 2, Build writes two frame records, so this second frame really lies in
    // the pack. The loads below must still take frame 0.
    e7.frames.push_back({packtest::FrameBlock(packtest::SolidPng(4, 3, 0xFFFFFF), packtest::FlatGrey(4, 3, 0xFF)), 0,
                         0, 4, 3});
    // Key 3 sits at index places 0 and 2 with different colours, and entry 7 sits at place 1.
    pack.entries = {Good(3, 0xAA0000), e7, Good(3, 0x00BB00)};
    const auto built = packtest::Build(pack);

    UI_clsGetImg r;
    // Init returns the entry count read from the header, which is 3 here.
    ASSERT_EQ(r.Init(Write(built.bytes)), 3);
    const PackHeader& h = r.Header();
    EXPECT_EQ(std::string(h.Id.begin(), h.Id.end()), "PACKTEST-ID-0001");
    EXPECT_EQ(h.Name, "Name-测试");
    ASSERT_EQ(h.Index.size(), 3u);
    EXPECT_EQ(h.Index[1].Key, 7);
    // Index positions are 1-based: Build stores the 0-based offset of the entry head plus one.
    EXPECT_EQ(h.Index[1].Position, static_cast<int32_t>(built.head[1] + 1));

    int32_t w = 0, hgt = 0, tx = 0, ty = 0;
    TexturePtr t = r.GetImgData_Ex(7, w, hgt, tx, ty);
    ASSERT_TRUE(t);
    EXPECT_EQ(w, 40);  // the frame record's size, not the image's
    EXPECT_EQ(hgt, 30);
    EXPECT_EQ(tx, -5);
    EXPECT_EQ(ty, 9);
    // The texture takes its size from the decoded colour image, 4 × 3, while w and hgt above came
    // from the frame record.
    ASSERT_EQ(t->Width(), 4);
    ASSERT_EQ(t->Height(), 3);
    // Texels: colour from the colour image, alpha from the alpha image.
    EXPECT_EQ(t->Pixels()[0 * 4 + 0], 0x40112200u);
    // Texels are row-major with width 4, so index 1 * 4 + 3 is row 1, column 3. That texel has
    // alpha 0x80 and colour 0x112200 + 3.
    EXPECT_EQ(t->Pixels()[1 * 4 + 3], 0x80112203u);
    EXPECT_EQ(t->Pixels()[2 * 4 + 2], 0xC0112202u);

    // Duplicate key 3: the entry nearer the start of the index wins.
    TexturePtr dup = Load(r, 3);
    ASSERT_TRUE(dup);
    // The value is 0xAA0000 from the first key-3 entry, with alpha 0x80. The later 0x00BB00 entry
    // is never reached.
    EXPECT_EQ(dup->Pixels()[0], 0x80AA0000u);

    // GetHeadImgData hands over frame 0's block as stored.
    std::vector<uint8_t> block;
    // Fills block with frame 0's stored bytes and sets w and hgt. A key not in the index, such as
    // 99 below, returns false.
    ASSERT_TRUE(r.GetHeadImgData(7, block, w, hgt));
    EXPECT_EQ(std::string(block.begin(), block.end()), pack.entries[1].frames[0].block);
    EXPECT_FALSE(r.GetHeadImgData(99, block, w, hgt));
    EXPECT_FALSE(Load(r, 99));
}

// 16 rows × 16 cols make 256 frame records of 18 bytes each, and ReadPackFrames must return all of
// them in order.
TEST_F(ImagePackTest, AllFrameRecordsOfAnEntryAreRead) {
    packtest::Pack pack;
    packtest::Entry big{1, 16, 16, {}};
    for (int i = 0; i < 256; ++i)
        big.frames.push_back({packtest::FrameBlock("c", "a"), static_cast<int16_t>(i), 0, 1, 1});
    pack.entries = {big};
    const auto built = packtest::Build(pack);
    PackFile f;
    f.Open(Write(built.bytes));
    PackEntryHead head;
    // Reads the frame records straight from a PackFile, given the entry head's 1-based position as
    // the index stores it.
    ASSERT_TRUE(ReadPackFrames(f, static_cast<int64_t>(built.head[0]) + 1, head, 0));
    ASSERT_EQ(head.Frames.size(), 256u);
    EXPECT_EQ(head.Frames[255].TranX, 255);
    // FrameBlock("c", "a") is 1 + 4 + 4 + 1 + 1 = 11 bytes: the ignored byte, the two lengths and
    // the two one-byte images.
    EXPECT_EQ(head.Frames[255].DataSize, 11);
}

// Each damaged entry fails alone: the good entries around it still load.
// ---- damage --------------------------------------------------------------------------------

TEST_F(ImagePackTest, DamagedEntriesFailOnTheirOwn) {
    const std::string colour = packtest::SolidPng(4, 3, 0x336699);
    const std::string alpha = packtest::FlatGrey(4, 3, 0xFF);
    // Each case pairs a bad entry with an optional damage step applied to the built bytes. It also
    // says whether GetImgData_Ex still reports the frame record's size and offsets.
    struct Case {
        const char* what;
        packtest::Entry entry;
        std::function<void(packtest::Built&, size_t)> damage;  // i = entry's place
        bool outputsSet;                                       // sizes reported although no texture
    };
    using packtest::PutLong;
    // A single frame with offsets (1, 2) and size 4 × 3, which are the values checked when
    // outputsSet is true. Its key of 0 is replaced when the pack is assembled.
    auto frame = [&](std::string block) { return packtest::Entry{0, 1, 1, {{std::move(block), 1, 2, 4, 3}}}; };
    auto none = [](packtest::Built&, size_t) {};
    // Damage lands on fixed offsets: Index(i) + 4 is the entry's index position, head[i] and
    // head[i] + 1 are its rows and cols, and Frame0(i) and Frame0(i) + 4 are frame 0's data
    // position and size. 200 × 200 = 40000 records exceed 32767, while 255 × 128 = 32640 records
    // of 18 bytes each run far past the file.
    const std::vector<Case> cases = {
        {"no frame records", {0, 0, 5, {}}, none, false},
        {"entry position 0", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Index(i) + 4, 0); }, false},
        {"entry position past the file", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Index(i) + 4, 0x7FFFFF00); }, false},
        {"rows x cols above 32767", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { b.bytes[b.head[i]] = char(200), b.bytes[b.head[i] + 1] = char(200); },
         false},
        {"frame records past the file", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { b.bytes[b.head[i]] = char(255), b.bytes[b.head[i] + 1] = char(128); },
         false},
        {"data position 0", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Frame0(i), 0); }, false},
        {"data size 0", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Frame0(i) + 4, 0); }, false},
        {"data size negative", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Frame0(i) + 4, -8); }, false},
        {"data size beyond the file", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Frame0(i) + 4, 0x7FFFFFFF); }, false},
        {"data position beyond the file", frame(packtest::FrameBlock(colour, alpha)),
         [](packtest::Built& b, size_t i) { PutLong(b.bytes, b.Frame0(i), static_cast<int32_t>(b.bytes.size())); },
         false},
        {"block too short for the lengths", frame(std::string(5, '\x01')), none, false},
        {"colour length 0", frame(packtest::FrameBlock(colour, alpha, 0)), none, true},
        {"colour image runs past the block", frame(packtest::FrameBlock(colour, alpha, 100000, 0)), none, true},
        {"alpha image starts past the block", frame(packtest::FrameBlock(colour, "", -1, 50)), none, false},
        {"alpha length 0", frame(packtest::FrameBlock(colour, alpha, -1, 0)), none, true},
        {"alpha image runs past the block", frame(packtest::FrameBlock(colour, alpha, -1, 100000)), none, true},
        {"colour image does not decode", frame(packtest::FrameBlock("\x89PNG\r\n\x1a\nbroken", alpha)), none, true},
        {"alpha of another size", frame(packtest::FrameBlock(colour, packtest::FlatGrey(3, 3, 1))), none, true},
        {"alpha not 8-bit", frame(packtest::FrameBlock(colour, packtest::SolidPng(4, 3, 0x010101))), none, true},
        {"image larger than any texture", frame(packtest::FrameBlock(packtest::HugeBmpHeader(60000, 60000), alpha)),
         none, true},
        {"image declaring more pixels than its bytes hold",
         frame(packtest::FrameBlock(packtest::HugeBmpHeader(2000, 2000), packtest::FlatGrey(2000, 2000, 0x80))), none,
         true},
    };

    // Good entries at keys 1, 3, 5, ...; case k at key 2k + 2.
    packtest::Pack pack;
    // Good(1) comes first. Then, for case k, its entry goes at place 2k + 1 with key 2k + 2,
    // followed by a good entry with key 2k + 3, so every damaged entry has a good neighbour on
    // each side.
    pack.entries.push_back(Good(1));
    for (size_t k = 0; k < cases.size(); ++k) {
        packtest::Entry e = cases[k].entry;
        e.key = static_cast<int32_t>(2 * k + 2);
        pack.entries.push_back(e);
        pack.entries.push_back(Good(static_cast<int32_t>(2 * k + 3)));
    }
    // Not const, because the damage steps overwrite bytes in place after Build. None of them
    // resizes the string, so every recorded offset stays valid.
    auto built = packtest::Build(pack);
    // 2k + 1 is case k's place in pack.entries, and so also in built.head and the index.
    for (size_t k = 0; k < cases.size(); ++k) cases[k].damage(built, 2 * k + 1);

    UI_clsGetImg r;
    // Damage inside the entries does not stop Init, which still reports all 2n + 1 entries.
    ASSERT_EQ(r.Init(Write(built.bytes)), static_cast<int32_t>(pack.entries.size()));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        // The outputs start at -1 so the test can tell whether a failed load wrote them.
        int32_t w = -1, h = -1, tx = -1, ty = -1;
        EXPECT_FALSE(r.GetImgData_Ex(static_cast<int32_t>(2 * k + 2), w, h, tx, ty));
        if (cases[k].outputsSet) {
            EXPECT_EQ(w, 4);
            EXPECT_EQ(h, 3);
            EXPECT_EQ(tx, 1);
            EXPECT_EQ(ty, 2);
        } else {
            EXPECT_EQ(w, -1);
            EXPECT_EQ(h, -1);
        }
    }
    // k runs up to cases.size() inclusive, so keys 1, 3, ..., 2n + 1 cover every good entry,
    // including the one after the final case.
    for (size_t k = 0; k <= cases.size(); ++k) EXPECT_TRUE(Load(r, static_cast<int32_t>(2 * k + 1))) << 2 * k + 1;
}

// The header layout is as Build and IndexOnly write it: the count at offset 144, then the index
// from 148 with 8 bytes per entry, a key followed by a position.
TEST_F(ImagePackTest, HeaderLimitsAndDamage) {
    struct Case {
        const char* what;
        std::string bytes;
        int32_t error;  // 0: opens
        int32_t count;
    };
    // A count of -1 is expected to give kErrSubscript, while the huge negative count below is
    // expected to give kErrOverflow.
    std::string negative = packtest::IndexOnly(0);
    packtest::PutLong(negative, 144, -1);
    // Makes room for ten index entries and then cuts it back to nine, so the tenth entry lies past
    // the end of the file.
    std::string tooShortIndex = packtest::IndexOnly(10);
    tooShortIndex.resize(148 + 8 * 9);
    std::string hugeCount = packtest::IndexOnly(0);
    packtest::PutLong(hugeCount, 144, 0x7FFFFFFF);
    std::string hugeNegative = packtest::IndexOnly(0);
    packtest::PutLong(hugeNegative, 144, -0x10000001);
    std::string cutLead = packtest::IndexOnly(1);
    cutLead[143] = '\xB2';  // a double-byte character's first byte ends the name field
    const std::vector<Case> cases = {
        {"empty pack", packtest::IndexOnly(0), 0, 0},
        {"4,077 entries", packtest::IndexOnly(4077), 0, 4077},
        {"4,078 entries", packtest::IndexOnly(4078), kErrOverflow, 0},
        {"huge count", hugeCount, kErrOverflow, 0},
        {"negative count", negative, kErrSubscript, 0},
        {"negative count of a huge magnitude", hugeNegative, kErrOverflow, 0},
        // Bytes beyond the end of the file read as zero.
        {"index cut short", tooShortIndex, 0, 10},
        {"file shorter than the header", std::string(100, '\0'), 0, 0},
        {"empty file", "", 0, 0},
        {"name ends in a lead byte", cutLead, 0, 1},
    };
    // Each case rewrites p.pak and opens it with a fresh reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_clsGetImg r;
        const std::string path = Write(c.bytes);
        EXPECT_EQ(InitError(r, path), c.error);
        if (c.error == 0) {
            EXPECT_EQ(r.Header().Count, c.count);
            EXPECT_EQ(r.Header().Index.size(), static_cast<size_t>(c.count));
            // IndexOnly stores position 0 for every key, and the empty pack has no key 1, so no
            // case loads.
            EXPECT_FALSE(Load(r, 1));  // entries point nowhere
        } else {
            // A failed open leaves the reader closed; it can open another pack.
            EXPECT_FALSE(r.IsOpen());
            // Opening a good pack on the same reader returns 0 rather than kErrFileAlreadyOpen.
            EXPECT_EQ(InitError(r, Write(packtest::IndexOnly(2), "ok.pak")), 0);
        }
    }
    UI_clsGetImg r;
    r.Init(Write(cutLead));
    // The lead byte at offset 143 has no second byte inside the name field, so the decoded name
    // ends in '?'.
    EXPECT_EQ(r.Header().Name.back(), '?');

    // A count larger than the file's index: the entries it does hold still load.
    packtest::Pack pack;
    pack.entries = {Good(1), Good(2)};
    packtest::Built built = packtest::Build(pack);
    // Raises the stored count from 2 to 4000. Init reports 4000, and the two real index entries
    // stay intact.
    packtest::PutLong(built.bytes, 144, 4000);
    UI_clsGetImg overlong;
    ASSERT_EQ(overlong.Init(Write(built.bytes, "overlong.pak")), 4000);
    EXPECT_TRUE(Load(overlong, 1));
    EXPECT_TRUE(Load(overlong, 2));
    // Index entry 3999 lies at offset 148 + 8 × 3999 = 32140, beyond this small file, so both of
    // its fields read as zero.
    EXPECT_EQ(overlong.Header().Index[3999].Key, 0);  // read past the file
    EXPECT_EQ(overlong.Header().Index[3999].Position, 0);
}

// ---- opening and names ---------------------------------------------------------------------

TEST_F(ImagePackTest, OpenCloseAndReopen) {
    packtest::Pack a, b;
    a.entries = {Good(1, 0x010203)};
    b.entries = {Good(1, 0x0A0B0C), Good(2)};
    const std::string pa = Write(packtest::Build(a).bytes, "a.pak");
    const std::string pb = Write(packtest::Build(b).bytes, "b.pak");

    UI_clsGetImg r;
    // A reader that was never opened returns no texture.
    EXPECT_FALSE(Load(r, 1));  // nothing open
    // A missing file fails with kErrFileNotFound, and the reader can still open a.pak next.
    EXPECT_EQ(InitError(r, (dir_ / "missing.pak").string()), kErrFileNotFound);
    ASSERT_EQ(r.Init(pa), 1);
    // A second Init while a.pak is open fails and keeps a.pak open, so key 1 still loads.
    EXPECT_EQ(InitError(r, pb), kErrFileAlreadyOpen);
    ASSERT_TRUE(Load(r, 1));
    // Delete closes the pack. After it, nothing loads until Init opens another.
    r.Delete();
    EXPECT_FALSE(Load(r, 1));
    ASSERT_EQ(r.Init(pb), 2);
    TexturePtr t = Load(r, 1);
    ASSERT_TRUE(t);
    // The value 0x0A0B0C with alpha 0x80 shows the texture came from b.pak, not from a.pak's
    // 0x010203.
    EXPECT_EQ(t->Pixels()[0], 0x800A0B0Cu);
}

TEST_F(ImagePackTest, NameDecoding) {
    // Zero bytes are skipped when decoding. Length 8 ends before the lone 0xCA byte; length 9
    // includes it, and that lead byte without a second byte turns into '?'.
    const uint8_t bytes[] = {'A', 0, 0, 'B', 0xB2, 0xE2, 0, 'C', 0xCA};
    EXPECT_EQ(BytesToText(bytes, 8), "AB测C");
    EXPECT_EQ(BytesToText(bytes, 9), "AB测C?");
    // The first argument is the most significant byte, so 0x80, 0, 0, 1 gives 0x80000001, which is
    // a negative int32_t.
    EXPECT_EQ(BytesToLong(0x80, 0, 0, 1), static_cast<int32_t>(0x80000001u));
}

TEST_F(ImagePackTest, PlainColourBitmap) {
    UI_clsGetImg r;
    // A 3 × 2 bitmap filled with red 0x11, green 0x22, blue 0x33 and opaque alpha.
    engine::FiBitmap bmp = r.GenerateImage32_Color(3, 2, 0x11, 0x22, 0x33);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(FreeImage_GetBPP(bmp.Get()), 32u);
    const BYTE* p = FreeImage_GetScanLine(bmp.Get(), 1) + 2 * 4;
    EXPECT_EQ(p[FI_RGBA_RED], 0x11);
    EXPECT_EQ(p[FI_RGBA_GREEN], 0x22);
    EXPECT_EQ(p[FI_RGBA_BLUE], 0x33);
    EXPECT_EQ(p[FI_RGBA_ALPHA], 0xFF);
    try {
        // 8200 × 4 = 32800 bytes per row is above 32767, so the call throws kErrOverflow.
        r.GenerateImage32_Color(8200, 1, 0, 0, 0);
        ADD_FAILURE() << "a pitch above 16 bits must overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
    // Neither an overflowing pitch nor a height above the texture limit allocates first.
    const long growthKb = testing_support::PeakGrowthKb([&] {
        EXPECT_THROW(r.GenerateImage32_Color(32767, 32767, 0, 0, 0), RuntimeError);
        // 8000 × 4 = 32000 bytes per row passes the pitch check, so this call returns an empty
        // bitmap instead of throwing.
        EXPECT_FALSE(r.GenerateImage32_Color(8000, 32767, 0, 0, 0));
    });
    ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
    EXPECT_LT(growthKb, 4096);
}

}  // namespace
