// Engine glue: start and end, registrations, picture key, picture list and records.
//
// Sections: picture key and list | start and registrations | pictures
#include "base/mod_RAzozodOz.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/RuntimeError.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// Turns each recorded engine call into its text form, in the order the calls were logged, so a
// test can compare the whole sequence at once.
std::vector<std::string> CallTexts() {
    std::vector<std::string> out;
    for (const auto& c : engine::CallLog()) out.push_back(c.Text());
    return out;
}

// Builds an item for ReadPictureList: when filled a 1 x 1 32-bit bitmap is allocated, otherwise
// the bitmap stays empty; TranX tags the item so the test can tell which items were kept.
engine::PictureItem Item(bool filled, float tranX = 0) {
    engine::PictureItem item;
    if (filled) item.Bitmap.Reset(FreeImage_Allocate(1, 1, 32));
    item.TranX = tranX;
    item.Width = item.Height = 1;
    return item;
}

// ---- picture key and list ------------------------------------------------------------------

TEST(PictureKey, KindAndIdGoIntoTheSixteenBytes) {
    // The key is 16 bytes: a fixed leading byte, the kind in the next byte, the id in four bytes
    // with the high byte first, then zeros. For id -2 the id bytes are FF FF FF FE, its two's
    // complement form.
    EXPECT_EQ(MakePictureKey(2, 1), (std::array<uint8_t, 16>{0x40, 2, 0, 0, 0, 1}));
    EXPECT_EQ(MakePictureKey(255, -2), (std::array<uint8_t, 16>{0x40, 255, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(MakePictureKey(0, 0x01020304), (std::array<uint8_t, 16>{0x40, 0, 1, 2, 3, 4}));
    // Kinds outside 0 to 255 do not fit the one kind byte and throw kErrOverflow.
    for (int32_t kind : {-1, 256}) {
        try {
            MakePictureKey(kind, 1);
            ADD_FAILURE() << kind;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow);
        }
    }
}

TEST(PictureList, NonEmptyItemsInOrderAndCountRules) {
    // A null list gives an empty result.
    EXPECT_TRUE(ReadPictureList(nullptr).empty());

    engine::PictureList list;
    list.Items.push_back(Item(true, 1));
    list.Items.push_back(Item(false, 2));
    list.Items.push_back(Item(true, 3));
    list.Count = 3;
    // Items with an empty bitmap are skipped, so three items give two, in their original order.
    auto items = ReadPictureList(&list);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->TranX, 1);
    EXPECT_EQ(items[1]->TranX, 3);

    list.Count = 2;  // the count decides, not the items held
    EXPECT_EQ(ReadPictureList(&list).size(), 1u);
    list.Count = 0;
    EXPECT_TRUE(ReadPictureList(&list).empty());
    // A negative count reads as nothing rather than failing.
    list.Count = -4;
    EXPECT_TRUE(ReadPictureList(&list).empty());

    // A count above the items held throws kErrSubscript. A count of 1640 is also above the three
    // items held but throws kErrOverflow, so that limit is checked before the items are.
    struct Bad {
        int32_t count;
        int32_t error;
    } bad[] = {{4, kErrSubscript}, {1640, kErrOverflow}};
    for (const auto& b : bad) {
        list.Count = b.count;
        try {
            ReadPictureList(&list);
            ADD_FAILURE() << b.count;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), b.error) << b.count;
        }
    }
}

// The engine started on a hidden main window with a picture store of the test's own.
// ---- start and registrations ---------------------------------------------------------------

class EngineGlueTest : public ::testing::Test {
protected:
    // Points the engine's picture store at the test's temp folder and clears the call log so each
    // test sees only its own calls; the previous root is kept for TearDown.
    void SetUp() override {
        ASSERT_NE(window_.Handle(), 0);
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot((dir_ / "pic").string());
        engine::ClearCallLog();
    }
    // ShutdownEngine runs after every test, and the previous picture root is put back.
    void TearDown() override {
        ShutdownEngine();
        engine::SetPictureRoot(previousRoot_);
    }

    // Starts and finishes engine start-up with the size, flag and log folder the picture tests
    // use.
    void Start() {
        ASSERT_TRUE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
        EndInitEngine();
    }

    // A frame whose pixels tell its rows apart: row y is 0xFF0000yy.
    void WriteFrame(const std::string& name, int w, int h) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = 0xFF000000u | uint32_t(y);
        // The folders under pic are made first, since name may hold subfolders such as 2/9.
        std::filesystem::create_directories((dir_ / "pic" / name).parent_path());
        ASSERT_TRUE(testing_support::WritePng(dir_ / "pic" / name, w, h, px));
    }

    // Picture kind 2, id 9: frames.txt lists a.png with offsets 1 and 2, a gone.png that is never
    // written, and b.png with offsets -3 and 4, so the tests expect the missing frame to be
    // dropped.
    void WriteWalk() {
        WriteFrame("2/9/a.png", 4, 3);
        WriteFrame("2/9/b.png", 2, 5);
        std::ofstream(dir_ / "pic/2/9/frames.txt") << "a.png 1 2\ngone.png\nb.png -3 4\n";
    }

    testing_support::HiddenWindow window_;
    testing_support::TempDir dir_;
    std::string previousRoot_;
};

TEST_F(EngineGlueTest, StartOrderIsRecordedAsTheEngineExpectsIt) {
    // Files ending in mzp, PDP, ptb and cfg, in data or its cfg subfolder, must be registered and
    // notes.txt must not; the order they appear in below is pinned as listed.
    std::filesystem::create_directories(dir_ / "data/cfg");
    for (const char* f : {"data/b.mzp", "data/a.PDP", "data/notes.txt", "data/cfg/x.ptb", "data/cfg/y.cfg"})
        std::ofstream(dir_ / f) << "x";
    const std::string data = (dir_ / "data").string() + "\\";

    AddSourcePath(data + "music/", 7, 0, 0, 0);  // before the start: nothing
    // The flag 1 passed here is logged as -1 in the second place of JE_BeginInitializeEx, and
    // JE_AddDeviceRef follows at once.
    ASSERT_TRUE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
    AddSourceFolder(data);
    AddSourcePath(data + "music/", 7, 0, 0, 0);
    JE_SetNpcTag(0, 17);
    JE_SetCursorTag("攻击", 1, 0);
    JE_SetClickerTag("clicker1", 1, -1);
    JE_InitStarSource(3);
    EXPECT_TRUE(CreateMyFont(1, "screen", 24, 24));
    // The float arguments are logged without decimals, as 867 and 54.
    JE_MinMapInit(867.0f, 54.0f, 124);
    EndInitEngine();
    JE_SetCursorType(1);
    EXPECT_EQ(JE_DeviceWidth(), 1024);
    EXPECT_EQ(JE_DeviceHeight(), 728);
    JE_SetGameStart(-1);

    const std::string h = std::to_string(window_.Handle());
    const std::vector<std::string> expected = {
        "JE_BeginInitializeEx(" + h + ",-1,1024,728,log\\)",
        "JE_AddDeviceRef()",
        "JE_AddSource2FilePath(" + data + "b.mzp,0,0,0,0)",
        "JE_AddSource2FilePath(" + data + "a.PDP,0,0,0,0)",
        "JE_AddSource2FilePath(" + data + "cfg/y.cfg,0,0,0,0)",
        "JE_AddSource2FilePath(" + data + "cfg/x.ptb,0,0,0,0)",
        "JE_AddSource2FilePath(" + data + "music/,7,0,0,0)",
        "JE_SetNpcTag(0,17)",
        "JE_SetCursorTag(攻击,1,0)",
        "JE_SetClickerTag(clicker1,1,-1)",
        "JE_InitStarSource(3)",
        "JE_CreateMyFont(1,screen,24,24)",
        "JE_MinMapInit(867,54,124)",
        "JE_EndInitialize()",
        "JE_SetCursorType(1)",
        "JE_DeviceWidth()",
        "JE_DeviceHeight()",
        "JE_SetGameStart(-1)",
    };
    // The whole sequence must match in order, so adding, dropping or moving any engine call breaks
    // this test.
    EXPECT_EQ(CallTexts(), expected);

    // The device the hall borrows is the engine's; the stand-by texture is 1 x 1.
    EXPECT_EQ(GetEngineDevice(), engine::Device());
    ASSERT_NE(objDefaultTexture, nullptr);
    EXPECT_EQ(objDefaultTexture->Width(), 1);
    EXPECT_EQ(objDefaultTexture->Height(), 1);

    // A second start changes nothing.
    const DevicePtr device = objEngineDevice;
    // The second InitEngine returns false and objEngineDevice stays the same pointer, whatever
    // size and log folder it is given.
    EXPECT_FALSE(InitEngine(window_.Handle(), 800, 600, 1, "other\\"));
    EXPECT_EQ(objEngineDevice, device);

    engine::ClearCallLog();
    // Shutdown logs only JE_EndEngine and clears the device, the stand-by texture and the
    // initialised flag; later registrations log nothing.
    EXPECT_TRUE(ShutdownEngine());
    AddSourcePath(data + "music/", 7, 0, 0, 0);  // after the end: nothing
    EXPECT_EQ(CallTexts(), std::vector<std::string>{"JE_EndEngine()"});
    EXPECT_EQ(objEngineDevice, nullptr);
    EXPECT_EQ(objDefaultTexture, nullptr);
    EXPECT_FALSE(bEngineInitialised);
}

TEST_F(EngineGlueTest, FailedStartIsNotRetried) {
    EXPECT_FALSE(InitEngine(window_.Handle() + 1, 1024, 728, 0, "log\\"));  // no such window
    // The flag is set even though start-up failed, so later InitEngine calls return false without
    // trying again.
    EXPECT_TRUE(bEngineInitialised);
    EXPECT_EQ(CallTexts()[0], "JE_BeginInitializeEx(" + std::to_string(window_.Handle() + 1) + ",0,1024,728,log\\)");
    EXPECT_FALSE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
    EXPECT_EQ(objEngineDevice, nullptr);
    // EndInitEngine after a failed start makes no stand-by texture.
    EndInitEngine();
    EXPECT_EQ(objDefaultTexture, nullptr);
}

TEST(AddSourceFolder, SingleFilesByTheirEnding) {
    engine::ClearCallLog();
    // Single files are registered only when they end in mzp or pdp, in any letter case; a bare
    // mzp, a zip file and an empty path register nothing.
    for (const char* path : {"data\\pack.MZP", "pack.pdp", "pack.zip", "mzp", ""}) AddSourceFolder(path);
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"JE_AddSource2FilePath(data\\pack.MZP,0,0,0,0)",
                                                     "JE_AddSource2FilePath(pack.pdp,0,0,0,0)"}));

    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "d/cfg");
    std::ofstream(dir / "d/one.mzp") << "x";
    std::ofstream(dir / "d/cfg/two.sdc") << "x";
    // A folder given with either separator has its files registered, those in subfolders included;
    // sdc is also an ending that registers.
    for (const char* sep : {"/", "\\"}) {
        engine::ClearCallLog();
        const std::string folder = (dir / "d").string() + sep;
        AddSourceFolder(folder);
        EXPECT_EQ(CallTexts(), (std::vector<std::string>{"JE_AddSource2FilePath(" + folder + "one.mzp,0,0,0,0)",
                                                         "JE_AddSource2FilePath(" + folder + "cfg/two.sdc,0,0,0,0)"}))
            << sep;
    }
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(EngineGlueTest, UnknownPictureGivesTheStandByFrame) {
    Start();
    // Kind 2, id 12345 has no folder in the store, so one stand-by frame comes back: the 1 x 1
    // default texture with zero offsets and unit size.
    EnginePicture pic = GetPicture(2, 12345);
    ASSERT_EQ(pic.FrameCount, 1);
    ASSERT_EQ(pic.Textures.size(), 1u);
    EXPECT_EQ(pic.Textures[0], objDefaultTexture);
    EXPECT_EQ(pic.Textures[0]->Width(), 1);
    EXPECT_EQ(pic.Textures[0]->Height(), 1);
    EXPECT_EQ(pic.TranX, std::vector<float>{0});
    EXPECT_EQ(pic.TranY, std::vector<float>{0});
    EXPECT_EQ(pic.Width, std::vector<float>{1});
    EXPECT_EQ(pic.Height, std::vector<float>{1});
    EXPECT_TRUE(pic.Bitmaps.empty());

    // The raw form gives one empty bitmap for that frame and leaves textures and sizes empty.
    EnginePicture raw = GetPictureRaw(2, 12345);
    EXPECT_EQ(raw.FrameCount, 1);
    ASSERT_EQ(raw.Bitmaps.size(), 1u);
    EXPECT_FALSE(raw.Bitmaps[0]);
    EXPECT_TRUE(raw.Textures.empty());
    EXPECT_TRUE(raw.Width.empty());
}

TEST_F(EngineGlueTest, MultiFramePictureGetsOneFilledTexturePerFrame) {
    Start();
    WriteWalk();
    engine::ClearCallLog();
    EnginePicture pic = GetPicture(2, 9);
    // The engine picture is requested once and released once per GetPicture call.
    EXPECT_EQ(CallTexts(), (std::vector<std::string>{"JE_GetPicture(2,9)", "JE_ReleasePicture()"}));
    ASSERT_EQ(pic.FrameCount, 2);  // the missing frame is skipped
    EXPECT_EQ(pic.TranX, (std::vector<float>{1, -3}));
    EXPECT_EQ(pic.TranY, (std::vector<float>{2, 4}));
    EXPECT_EQ(pic.Width, (std::vector<float>{4, 2}));
    EXPECT_EQ(pic.Height, (std::vector<float>{3, 5}));
    ASSERT_EQ(pic.Textures.size(), 2u);
    const auto& t = pic.Textures[1];
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, pic.Textures[0]);
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 5);
    EXPECT_FALSE(t->IsLocked());
    // Column 1 of every row holds that row's colour, so the texture kept the bitmap's rows in
    // their order.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(t->Pixels()[size_t(y) * 2 + 1], 0xFF000000u | uint32_t(y)) << y;

    // Every request makes new textures.
    EnginePicture again = GetPicture(2, 9);
    EXPECT_NE(again.Textures[0], pic.Textures[0]);
}

TEST_F(EngineGlueTest, AFrameListOverTheLimitIsRefused) {
    Start();
    WriteFrame("2/10/a.png", 2, 2);
    {
        std::ofstream list(dir_ / "pic/2/10/frames.txt");
        // kMaxPictureItems + 1 entries, one over the limit; GetPicture and GetPictureRaw must each
        // refuse with kErrOverflow.
        for (int i = 0; i <= engine::kMaxPictureItems; ++i) list << "a.png\n";
    }
    for (bool raw : {false, true}) {
        try {
            raw ? GetPictureRaw(2, 10) : GetPicture(2, 10);
            ADD_FAILURE() << raw;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow) << raw;
        }
    }
}

TEST_F(EngineGlueTest, FrameWithoutATextureBecomesTheStandByFrame) {
    WriteWalk();
    // No device yet: no texture can be made for any frame.
    EnginePicture pic = GetPicture(2, 9);
    // Both listed frames still count, each with the stand-by size and zero offsets.
    EXPECT_EQ(pic.FrameCount, 2);
    EXPECT_EQ(pic.Width, (std::vector<float>{1, 1}));
    EXPECT_EQ(pic.TranX, (std::vector<float>{0, 0}));
}

TEST_F(EngineGlueTest, RawPictureHandsTheBitmapsToTheCaller) {
    WriteWalk();
    engine::ClearCallLog();
    EnginePicture raw = GetPictureRaw(2, 9);
    ASSERT_EQ(raw.FrameCount, 2);
    ASSERT_EQ(raw.Bitmaps.size(), 2u);
    EXPECT_EQ(raw.Bitmaps[0].Width(), 4);
    EXPECT_EQ(raw.Bitmaps[1].Height(), 5);
    // Without a started engine no textures are made; the raw call fills Bitmaps and keeps one null
    // texture per frame.
    EXPECT_EQ(raw.Textures, (std::vector<TexturePtr>{nullptr, nullptr}));
    EXPECT_EQ(raw.TranX, (std::vector<float>{1, -3}));
    EXPECT_EQ(raw.Height, (std::vector<float>{3, 5}));

    // The caller may take a bitmap over and unload it itself.
    FIBITMAP* taken = raw.Bitmaps[0].Release();
    EXPECT_EQ(FreeImage_GetBPP(taken), 32u);
    // After Release the bitmap belongs to the caller, so the test must unload it.
    FreeImage_Unload(taken);
}

}  // namespace
