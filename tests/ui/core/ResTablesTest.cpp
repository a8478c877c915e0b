// Resource texture table (pack, file and lazy loads) and the emoticon table.
#include <gtest/gtest.h>

#include "base/RuntimeError.h"
#include "support/EngineSupport.h"
#include "support/MemoryPeak.h"
#include "support/TempDir.h"
#include "ui/core/PackWriter.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"

using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

class ResTablesTest : public ::testing::Test {
protected:
    // Besides swapping in an offscreen device, this clears the global resource tables and drops
    // the shared reader. Each test therefore starts with no table entries and no pack open.
    void SetUp() override {
        saved_ = UIDevice;
        UIDevice = Direct3DDevice8::CreateOffscreen(32, 32);
        ASSERT_TRUE(UIDevice);
        ResetResTables();
        UIGetImg.reset();
    }
    // Turns the texture log off and clears the reader and tables before the device is restored,
    // leaving no global state for the next test.
    void TearDown() override {
        UIState.LogOn = false;
        UIGetImg.reset();
        ResetResTables();
        UIDevice = saved_;
    }

    // Writes the bytes under the temporary directory and returns the path. Here the name comes
    // first, unlike the helper in the image-pack tests.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    // A pack with keys 1..n, entry i a 2 × 2 picture of colour i with alpha 0xFF
    // and a frame record claiming (10 + i) × 20.
    std::string PackOf(int n) {
        packtest::Pack pack;
        for (int i = 1; i <= n; ++i)
            pack.entries.push_back(
                {i, 1, 1,
                 {{packtest::FrameBlock(packtest::SolidPng(2, 2, static_cast<uint32_t>(i)), packtest::FlatGrey(2, 2, 0xFF)),
                   0, 0, static_cast<int16_t>(10 + i), 20}}});
        // The file name carries n, so PackOf(3) and PackOf(0) write different files.
        return Write("res" + std::to_string(n) + ".pak", packtest::Build(pack).bytes);
    }

    TempDir dir_;
    DevicePtr saved_;
};

TEST_F(ResTablesTest, PackFillsTheTable) {
    // Slot 0 stays empty and key i fills slot i, so three entries give a table of four.
    LoadResFromAct(PackOf(3));
    ASSERT_EQ(ResTextures.size(), 4u);
    EXPECT_FALSE(ResTextures[0].Texture);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ResTextures[i].Texture) << i;
        // Entry i has colour i with alpha 0xFF, so entry 2 loads as 0xFF000002.
        EXPECT_EQ(ResTextures[i].Texture->Pixels()[0], 0xFF000000u + static_cast<uint32_t>(i));
        // Width and Height come from the frame record, 10 + i by 20, not from the 2 × 2 image.
        EXPECT_EQ(ResTextures[i].Width, 10 + i);
        EXPECT_EQ(ResTextures[i].Height, 20);
    }
    // The pack stays open: a dropped entry comes back on first use.
    ResTextures[2].Texture.reset();
    // LoadImageEntry fetches the entry again through the reader that LoadResFromAct left open.
    LoadImageEntry(2);
    EXPECT_TRUE(ResTextures[2].Texture);

    // Closes the shared reader that the first load left open, before another pack is loaded into
    // it.
    UIGetImg->Delete();
    LoadResFromAct(PackOf(0));
    // PackOf(0) leaves only the empty slot 0.
    EXPECT_EQ(ResTextures.size(), 1u);
    LoadResFromAct((dir_ / "missing.pak").string());  // nothing happens
    EXPECT_EQ(ResTextures.size(), 1u);
}

TEST_F(ResTablesTest, LazyLoadTriesAgainUntilAPackSuppliesTheEntry) {
    ResTextures.resize(3);
    ResTextures[2].Width = 7;
    ResTextures[2].Height = 8;
    // With no pack open, the slot gets no texture and keeps its size of 7 × 8.
    LoadImageEntry(2);  // no pack open
    EXPECT_FALSE(ResTextures[2].Texture);
    EXPECT_EQ(ResTextures[2].Width, 7);
    EXPECT_EQ(ResTextures[2].Height, 8);

    // 3 equals the table size, so the call neither loads nor grows the table, while -1 throws.
    LoadImageEntry(3);  // one above the table: no effect
    EXPECT_EQ(ResTextures.size(), 3u);
    EXPECT_THROW(LoadImageEntry(-1), RuntimeError);

    // Opens a two-entry pack on the shared reader that LoadImageEntry reads from.
    SharedGetImg().Init(PackOf(2));
    UIState.LogOn = true;  // lazy loads and the release are counted while the log is on
    UIState.TextureBytes = 0;
    LoadImageEntry(2);
    ASSERT_TRUE(ResTextures[2].Texture);
    // 2 × 2 texels at 4 bytes each add 16 to TextureBytes.
    EXPECT_EQ(UIState.TextureBytes, 2 * 2 * 4);
    // 12 = 10 + 2 comes from entry 2's frame record and replaces the 7 × 8 size set above.
    EXPECT_EQ(ResTextures[2].Width, 12);
    EXPECT_EQ(ResTextures[2].Height, 20);
    TexturePtr first = ResTextures[2].Texture;
    LoadImageEntry(2);  // never reloaded while it has a texture
    EXPECT_EQ(ResTextures[2].Texture, first);

    // Release subtracts the 16 bytes again and shrinks the table back to slot 0. It also drops the
    // table's reference, leaving first as the only owner.
    ReleaseResTextures();
    EXPECT_EQ(UIState.TextureBytes, 0);
    UIState.LogOn = false;
    EXPECT_EQ(ResTextures.size(), 1u);
    EXPECT_EQ(first.use_count(), 1);
}

TEST_F(ResTablesTest, ImageFileEntryKeepsTheGivenSize) {
    const auto png = dir_ / "w.png";
    ASSERT_TRUE(testing_support::WritePng(png, 2, 1, {0xFFFFFFFFu, 0xFF123456u}));
    // A missing file adds no entry, so the table keeps its single slot 0.
    LoadResFromFile((dir_ / "missing.png").string(), 5, 5);
    EXPECT_EQ(ResTextures.size(), 1u);

    // Each load appends one entry and stores the given size as it is, 0 × 0 included.
    LoadResFromFile(png.string(), 0, 0);
    LoadResFromFile(png.string(), 3, 9);
    ASSERT_EQ(ResTextures.size(), 3u);
    EXPECT_EQ(ResTextures[1].Width, 0);
    EXPECT_EQ(ResTextures[1].Height, 0);
    ASSERT_TRUE(ResTextures[1].Texture);
    EXPECT_EQ(ResTextures[1].Texture->Pixels()[0], 0u);  // opaque white is the colour key
    EXPECT_EQ(ResTextures[1].Texture->Pixels()[1], 0xFF123456u);
    EXPECT_EQ(ResTextures[2].Width, 3);
    EXPECT_EQ(ResTextures[2].Height, 9);

    const std::string junk = Write("junk.png", "not a picture");
    // A file that does not decode throws, yet its entry has already been appended. That entry has
    // a null texture and size 0 × 0 rather than the 1 × 1 passed in.
    EXPECT_ANY_THROW(LoadResFromFile(junk, 1, 1));
    ASSERT_EQ(ResTextures.size(), 4u);  // the entry stays, without a texture or a size
    EXPECT_FALSE(ResTextures[3].Texture);
    EXPECT_EQ(ResTextures[3].Width, 0);
    EXPECT_EQ(ResTextures[3].Height, 0);
}

TEST_F(ResTablesTest, ReadyTexturesReplaceTheTable) {
    auto t = D3DXCreateTexture(UIDevice, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // The texture, width and height vectors are taken slot by slot, and slot 0 may hold a null
    // texture.
    LoadResFromTexture({nullptr, t, t}, {0, 5, 6}, {0, 7, 8});
    ASSERT_EQ(ResTextures.size(), 3u);
    EXPECT_EQ(ResTextures[2].Width, 6);
    EXPECT_EQ(ResTextures[2].Height, 8);
    // A width vector one shorter than the textures throws when slot 2 is reached.
    EXPECT_THROW(LoadResFromTexture({nullptr, t, t}, {0, 5}, {0, 7, 8}), RuntimeError);
    EXPECT_EQ(ResTextures[1].Width, 5);  // set before the missing index
}

TEST_F(ResTablesTest, EmoticonDescription) {
    const std::string xml = Write("face.xml",
                                  "<faces><facenum>4</facenum>"
                                  "<face1 facekey=\"12\" spritewidth=\"32\" spriteheight=\"32\" textwidth=\"96\" "
                                  "textheight=\"64\" speed=\"5\" facepath=\"105\"/>"
                                  "<face2 facekey=\"ab\" spritewidth=\"32\" spriteheight=\"32\" textwidth=\"100\" "
                                  "textheight=\"32\" speed=\" 7.5x\" facepath=\"faces\\1.png\"/>"
                                  "<face3 facekey=\"z\" spritewidth=\"0\" spriteheight=\"32\" textwidth=\"64\" "
                                  "textheight=\"32\"/>"
                                  "<face4 facekey=\"never\" spritewidth=\"8\" spriteheight=\"8\" textwidth=\"8\" "
                                  "textheight=\"8\"/>"
                                  "<channelnum>1</channelnum>"
                                  "<channel1 facekey=\"c\" spritewidth=\"16\" spriteheight=\"16\" textwidth=\"16\" "
                                  "textheight=\"48\" facepath=\"3\"/></faces>");
    // A zero sprite width stops the load at face3; face1 and face2 stay.
    try {
        // Kind 1 reads facenum and face1 to faceN. Frames is textwidth × textheight over
        // spritewidth × spriteheight: face1 gives 96 × 64 / (32 × 32) = 6, and face2 gives 3200 /
        // 1024 = 3. Face3's zero sprite width throws, so face4 is never read.
        LoadKeyWordRes(xml, 1);
        ADD_FAILURE() << "a zero frame width must fail";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrDivisionByZero);
    }
    ASSERT_EQ(FaceTable.size(), 3u);
    struct Want {
        const char* key;
        int16_t frames, speed, resId;
    };
    // Keys get a '/' in front. The speed " 7.5x" reads as 7.5 and rounds to 8, and a facepath that
    // is not a number gives ResId 0.
    const Want want[] = {{"/12", 6, 5, 105}, {"/ab", 3, 8, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(FaceTable[i + 1].Key, want[i].key);
        EXPECT_EQ(FaceTable[i + 1].Frames, want[i].frames);
        EXPECT_EQ(FaceTable[i + 1].Speed, want[i].speed);
        EXPECT_EQ(FaceTable[i + 1].ResId, want[i].resId);
        EXPECT_EQ(FaceTable[i + 1].SpriteWidth, 32);
    }
    EXPECT_EQ(FaceTable[1].TextWidth, 96);
    EXPECT_EQ(FaceTable[1].TextHeight, 64);

    // Kind 2 reads channelnum and channelN and appends after the faces, giving 16 × 48 / (16 × 16)
    // = 3 frames.
    LoadKeyWordRes(xml, 2);
    ASSERT_EQ(FaceTable.size(), 4u);
    EXPECT_EQ(FaceTable[3].Key, "/c");
    EXPECT_EQ(FaceTable[3].Frames, 3);
    EXPECT_EQ(FaceTable[3].ResId, 3);

    LoadKeyWordRes(xml, 3);  // any other kind stores nothing
    // An empty facenum stores nothing either.
    LoadKeyWordRes(Write("empty.xml", "<faces><facenum></facenum></faces>"), 1);
    EXPECT_EQ(FaceTable.size(), 4u);
}

TEST_F(ResTablesTest, NumbersBeyondSixteenBitsFailTheEntry) {
    // A facepath of 40000 is above 32767.
    const std::string path = Write("path.xml",
                                   "<r><facenum>2</facenum>"
                                   "<face1 facekey=\"a\" spritewidth=\"1\" spriteheight=\"1\" textwidth=\"1\" "
                                   "textheight=\"1\"/>"
                                   "<face2 facekey=\"b\" spritewidth=\"1\" spriteheight=\"1\" textwidth=\"1\" "
                                   "textheight=\"1\" facepath=\"40000\"/></r>");
    // 200 × 200 / (1 × 1) = 40000 frames is above 32767.
    const std::string frames = Write("frames.xml",
                                     "<r><facenum>1</facenum>"
                                     "<face1 facekey=\"c\" spritewidth=\"1\" spriteheight=\"1\" textwidth=\"200\" "
                                     "textheight=\"200\"/></r>");
    for (const std::string& xml : {path, frames}) {
        try {
            LoadKeyWordRes(xml, 1);
            ADD_FAILURE() << xml;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow);
        }
    }
    // Entries stored before a failure stay. Face1 of path.xml is kept, and frames.xml fails on its
    // first face, adding nothing.
    ASSERT_EQ(FaceTable.size(), 2u);
    EXPECT_EQ(FaceTable[1].Key, "/a");
}

TEST_F(ResTablesTest, PictureFileAsBitmap) {
    const auto png = dir_ / "p.png";
    ASSERT_TRUE(testing_support::WritePng(png, 3, 2, std::vector<uint32_t>(6, 0xFF00FF00u)));
    // A 3 × 2 PNG decodes to a bitmap of width 3.
    engine::FiBitmap bmp = GetPicDIB(png.string());
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp.Width(), 3);
    // A PNG whose header claims 60000 × 60000 must throw without the resident peak growing by 4096
    // KB or more.
    const std::vector<uint8_t> huge = testing_support::PngClaimingSize(60000, 60000);
    const std::string hugeFile = Write("huge.png", std::string(huge.begin(), huge.end()));
    const long growthKb = testing_support::PeakGrowthKb([&] { EXPECT_THROW(GetPicDIB(hugeFile), RuntimeError); });
    ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
    EXPECT_LT(growthKb, 4096);
    // An unknown extension and a .png that does not decode both fail with kErrInvalidPicture.
    for (const std::string& bad : {Write("x.unknownext", "?"), Write("y.png", "not a png")}) {
        try {
            GetPicDIB(bad);
            ADD_FAILURE() << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrInvalidPicture);
        }
    }
}

}  // namespace
