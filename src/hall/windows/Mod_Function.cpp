#include "hall/windows/Mod_Function.h"

#include <FreeImage.h>
#include <gio/gio.h>

#include <memory>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "engine/FiBitmap.h"
#include "engine/ImageFile.h"
#include "hall/windows/Mod_Form.h"

extern "C" {
void hall_pictures_register_resource(void);
}

namespace {

constexpr const char* kModule = "Mod_Function";
constexpr int32_t kErrResourceNotFound = 326;

// The bytes of a compiled-in resource; empty when there is none.
std::shared_ptr<GBytes> ResourceBytes(const std::string& path) {
    static const bool registered = (hall_pictures_register_resource(), true);
    (void)registered;
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    return std::shared_ptr<GBytes>(bytes, [](GBytes* b) {
        if (b) g_bytes_unref(b);
    });
}

// Decodes GIF, JPEG or any format FreeImage knows, by content.
platform::PicturePtr DecodePicture(const void* data, size_t size) {
    FIMEMORY* mem = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size));
    if (!mem) return nullptr;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, static_cast<int>(size));
    engine::FiBitmap loaded = engine::DecodeImageMemory(fif, mem, "resource picture");
    FreeImage_CloseMemory(mem);
    if (!loaded) return nullptr;
    engine::FiBitmap argb(FreeImage_ConvertTo32Bits(loaded.Get()));
    if (!argb) return nullptr;
    auto pic = std::make_shared<platform::Picture>();
    pic->Width = argb.Width();
    pic->Height = argb.Height();
    pic->Argb.resize(static_cast<size_t>(pic->Width) * pic->Height);
    for (int32_t y = 0; y < pic->Height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(argb.Get(), pic->Height - 1 - y);
        for (int32_t x = 0; x < pic->Width; ++x) {
            const BYTE* p = row + x * 4;
            pic->Argb[static_cast<size_t>(y) * pic->Width + x] =
                (uint32_t(p[FI_RGBA_ALPHA]) << 24) | (uint32_t(p[FI_RGBA_RED]) << 16) |
                (uint32_t(p[FI_RGBA_GREEN]) << 8) | uint32_t(p[FI_RGBA_BLUE]);
        }
    }
    return pic;
}

std::shared_ptr<GBytes> ReadResource(int32_t id, std::string_view type) {
    auto bytes = ResourceBytes("/hall/" + std::string(type) + "/" + std::to_string(id));
    if (!bytes.get())
        throw RuntimeError(kErrResourceNotFound, "Resource with identifier '" + std::to_string(id) + "' not found");
    return bytes;
}

platform::PicturePtr Decode(const std::shared_ptr<GBytes>& bytes) {
    gsize size = 0;
    const void* data = bytes.get() ? g_bytes_get_data(bytes.get(), &size) : nullptr;
    platform::PicturePtr pic = data ? DecodePicture(data, size) : nullptr;
    if (!pic) throw RuntimeError(kErrInvalidPicture);
    return pic;
}

}  // namespace

// The exit question window is built with the hall's windows; until then
// there is nothing to show.
void ShowExitQuery(std::string_view) {}

platform::PicturePtr LoadFormPicture(std::string_view name) {
    auto bytes = ResourceBytes("/hall/FORM/" + std::string(name));
    if (!bytes.get()) throw RuntimeError(kErrResourceNotFound, "Resource '" + std::string(name) + "' not found");
    return Decode(bytes);
}

platform::PicturePtr LoadResPicture(int32_t id, std::string_view type) { return Decode(ReadResource(id, type)); }

void SaveFileFromRes(int32_t id, std::string_view type, platform::PictureHolder& target) {
    std::shared_ptr<GBytes> bytes;
    platform::PicturePtr pic;
    TrapStep("SaveFileFromRes", kModule, [&] { bytes = ReadResource(id, type); });
    TrapStep("SaveFileFromRes", kModule, [&] { pic = Decode(bytes); });
    if (pic) target.SetPicture(pic);
}

platform::PicturePtr LogoPicture(int32_t size) {
    if (size != 48 && size != 32 && size != 16) return nullptr;
    static platform::PicturePtr logos[3];
    platform::PicturePtr& logo = logos[size == 48 ? 0 : size == 32 ? 1 : 2];
    if (!logo) logo = Decode(ResourceBytes("/hall/ICON/logo" + std::to_string(size)));
    return logo;
}

std::function<platform::PicturePtr()> LoginFormIcon;

WinVersionInfo FormIconLoad() {
    WinVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    // The query fails: every version field stays 0, which names "Failed" and
    // keeps the login window's own icon for the main window as well.
    info.VersionName = "Failed";
    TrapStep("FormIconLoad", kModule, [] {
        platform::Window& main = MainWindow();
        if (!LoginFormIcon) throw RuntimeError(kErrObjectNotSet);
        main.SetIcon(LoginFormIcon());
    });
    return info;
}
