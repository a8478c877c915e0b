/*
 * Checks how pictures bundled in the program's resources become shared decoded pictures.
 * SaveFileFromRes fills a picture slot by id and type, LoadResPicture returns the decoded picture,
 * and PrefetchResPictures decodes a list ahead of time on a worker. Each test sets the program
 * folder to a fresh temporary directory and the error log to the folder InitLogFolder sets up,
 * with errors trapped, so failures show up as log lines. The tests check decoded sizes, and
 * compare pixels with FreeImage decoding the same bytes. They also check that repeated loads give
 * the same picture object, and that the main window takes the login window's logo as its icon.
 */
#include <FreeImage.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "engine/FiBitmap.h"
#include "engine/ImageFile.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every path under dir, recursively, as a sorted set, so two listings are equal only when no file
// or folder was added or removed.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
    return names;
}

class ResourcePictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is the test's temporary directory, so the before-and-after listings
        // show any file written there.
        strAppPath = dir.str();
        strLogDir.clear();
        std::tm day{};
        day.tm_year = 126, day.tm_mon = 4, day.tm_mday = 10, day.tm_hour = 12;
        // strLogDir is cleared first so InitLogFolder sets it from the fixed day and number;
        // ErrorLog reads log.corvanalog from that folder.
        InitLogFolder(day, 4242);
        bTrapError = true;
    }
    void TearDown() override {
        strAppPath.clear();
        strLogDir.clear();
        bTrapError = false;
    }
    std::string ErrorLog() const { return testing_support::ReadFileBytes(fs::path(strLogDir) / "log.corvanalog"); }
    testing_support::TempDir dir;
};

TEST_F(ResourcePictures, EveryIdDecodesAtItsSize) {
    struct Case {
        int32_t id, width, height;
    } cases[] = {{288, 1024, 728}, {289, 182, 39}, {301, 88, 47}, {302, 88, 47}, {303, 88, 47}, {304, 41, 41},
                 {305, 41, 41},    {307, 55, 24},  {308, 55, 24},  {309, 55, 24},  {310, 55, 24},  {311, 23, 22},
                 {312, 88, 47},    {313, 88, 47},  {314, 23, 22},  {401, 108, 27}, {402, 108, 27}, {403, 108, 27},
                 {404, 27, 27},    {405, 27, 27},  {408, 30, 29},  {409, 24, 23},  {411, 343, 195}, {412, 108, 27},
                 {413, 108, 27},   {414, 108, 27}, {415, 108, 27}, {416, 37, 37},  {417, 37, 37}};
    const auto before = Listing(dir.path());
    for (const Case& c : cases) {
        platform::PictureSlot target;
        // The slot starts empty, so a picture afterwards shows that both the lookup and the
        // decoding worked.
        SaveFileFromRes(c.id, "GIF", target);
        ASSERT_TRUE(target.GetPicture()) << c.id;
        EXPECT_EQ(target.GetPicture()->Width, c.width) << c.id;
        EXPECT_EQ(target.GetPicture()->Height, c.height) << c.id;
    }
    // The tip background is JPEG data under the type GIF, decoded by content.
    GBytes* bytes = g_resources_lookup_data("/hall/GIF/411", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(bytes, nullptr);
    gsize size = 0;
    const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &size));
    // FF D8 FF opens every JPEG stream, so these bytes are not GIF data despite their type.
    EXPECT_TRUE(size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF);
    g_bytes_unref(bytes);
    // Faces with rounded corners keep them transparent.
    const auto face = LoadResPicture(412, "GIF");
    // Pixel returns ARGB, so shifting right by 24 leaves the alpha: fully transparent at the
    // corner, opaque at (54, 13) inside the face.
    EXPECT_EQ(face->Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(face->Pixel(54, 13) >> 24, 0xFFu);
    // Nothing is written to the program folder, and nothing failed.
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ResourcePictures, UnknownResourceKeepsThePictureAndIsLogged) {
    // kept is the picture each slot holds before the failing call; a failed lookup must leave that
    // same pointer in place.
    const auto kept = LoadResPicture(301, "GIF");
    for (auto [id, type] : {std::pair<int32_t, const char*>{999, "GIF"}, {301, "BMP"}}) {
        platform::PictureSlot target;
        target.SetPicture(kept);
        SaveFileFromRes(id, type, target);
        EXPECT_EQ(target.GetPicture(), kept) << id << type;
    }
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(",326,Resource with identifier '999' not foundAt Line0,SaveFileFromRes,Mod_Function"),
              std::string::npos)
        << log;
    // For the BMP case, the test only checks that some line carries the 481 code.
    EXPECT_NE(log.find(",481,"), std::string::npos) << log;
    // Without trapping the failure goes to the caller.
    bTrapError = false;
    platform::PictureSlot target;
    EXPECT_THROW(SaveFileFromRes(999, "GIF", target), RuntimeError);
}

TEST_F(ResourcePictures, EachPictureIsDecodedOnceAndPrefetchingChangesNothingSeen) {
    // Decoded on the worker: the same pixels as decoding the bytes here.
    PrefetchResPictures({"GIF/289", "GIF/411", "GIF/998", "ICON/logo16"});
    const platform::PicturePtr prefetched = LoadResPicture(289, "GIF");  // the worker has registered the bundle
    GBytes* bytes = g_resources_lookup_data("/hall/GIF/289", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(bytes, nullptr);
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    // DecodeImageFile works from a path, so the resource bytes are written to a file in the
    // temporary directory and removed right after decoding.
    const std::string tmp = (dir.path() / "289.gif").string();
    {
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    g_bytes_unref(bytes);
    engine::FiBitmap direct(FreeImage_ConvertTo32Bits(engine::DecodeImageFile(tmp, FIF_GIF).Get()));
    fs::remove(tmp);
    ASSERT_TRUE(direct);
    ASSERT_EQ(prefetched->Width, 182);
    for (int32_t y = 0; y < prefetched->Height; ++y) {
        // FreeImage stores rows bottom-up, so picture row y is scan line Height - 1 - y.
        const BYTE* row = FreeImage_GetScanLine(direct.Get(), prefetched->Height - 1 - y);
        for (int32_t x = 0; x < prefetched->Width; ++x) {
            const BYTE* p = row + x * 4;
            // The FI_RGBA_* offsets pick out each channel whatever the byte order; the channels
            // are packed into the ARGB form that Pixel returns.
            const uint32_t argb = (uint32_t(p[FI_RGBA_ALPHA]) << 24) | (uint32_t(p[FI_RGBA_RED]) << 16) |
                                  (uint32_t(p[FI_RGBA_GREEN]) << 8) | uint32_t(p[FI_RGBA_BLUE]);
            ASSERT_EQ(prefetched->Pixel(x, y), argb) << x << "," << y;
        }
    }
    // Every later use shares the one decoded picture, prefetched or not.
    platform::PictureSlot target;
    // The comparisons are between the picture pointers themselves, so the slot must hold the very
    // object LoadResPicture hands out.
    for (auto [id, type] : {std::pair<int32_t, const char*>{289, "GIF"}, {411, "GIF"}, {314, "GIF"}}) {
        SaveFileFromRes(id, type, target);
        EXPECT_EQ(target.GetPicture(), LoadResPicture(id, type)) << id;
    }
    EXPECT_EQ(LogoPicture(16), LogoPicture(16));
    EXPECT_EQ(LoadFormPicture("frmRegist"), LoadFormPicture("frmRegist"));
    // A prefetched resource that does not exist fails where it is used, as before.
    SaveFileFromRes(998, "GIF", target);
    // 998 does not exist, so the slot keeps the picture left by the loop's last call, id 314.
    EXPECT_EQ(target.GetPicture(), LoadResPicture(314, "GIF"));
    EXPECT_NE(ErrorLog().find(",326,Resource with identifier '998' not found"), std::string::npos) << ErrorLog();
}

TEST_F(ResourcePictures, MainWindowGetsTheLoginWindowsLogo) {
    for (int32_t size : {48, 32, 16}) {
        ASSERT_TRUE(LogoPicture(size));
        EXPECT_EQ(LogoPicture(size)->Width, size);
        EXPECT_EQ(LogoPicture(size)->Height, size);
    }
    // 24 is not one of the logo sizes, so LogoPicture gives null for it.
    EXPECT_EQ(LogoPicture(24), nullptr);
    platform::Window* main = platform::WindowSystem::Get().CreateWindow(platform::WindowOptions{});
    ASSERT_NE(main, nullptr);
    // FormIconLoad finds the main window and the login window's icon through these two hooks,
    // which the test points at a new platform window and at LogoPicture(32).
    MainWindowHook = [main]() -> platform::Window& { return *main; };
    LoginFormIcon = [] { return LogoPicture(32); };
    const WinVersionInfo info = FormIconLoad();
    EXPECT_EQ(info.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(info.dwMajorVersion + info.dwMinorVersion + info.dwBuildNumber + info.dwPlatformId, 0u);
    EXPECT_EQ(info.VersionName, "Failed");
    EXPECT_EQ(main->Icon(), LogoPicture(32));
}

}  // namespace
