/*
 * Glue between the hall and the engine's exported functions. It keeps the started state in four
 * globals: InitEngine makes the D3DX object and takes the device, EndInitEngine adds the 1 x 1
 * stand-by texture, and ShutdownEngine drops all of them. AddSourcePath and AddSourceFolder
 * register resource files. Picture fetches build a 16-byte key, take the engine's list of frames
 * and turn each frame into a texture or a caller-owned bitmap. The list is handed back to the
 * engine when the fetch ends.
 */
#include "base/mod_RAzozodOz.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/DataFilePath.h"

DevicePtr objEngineDevice;
D3DX8Ptr objEngineD3DX;
TexturePtr objDefaultTexture;
bool bEngineInitialised = false;

namespace {

// Gives a picture list back to the engine when the fetch ends, also on a failure.
struct ListReturn {
    void operator()(engine::PictureList* list) const { JE_ReleasePicture(list); }
};
using ListHolder = std::unique_ptr<engine::PictureList, ListReturn>;

// Each char is cast to unsigned char before std::tolower, which is undefined for negative values;
// "A.MZP" matches ".mzp".
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Names of the files in a folder whose names end in the extension (any case), sorted.
std::vector<std::string> MatchingFiles(const std::string& folder, std::string_view ext) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads mean a missing or unreadable folder ends the loop and yields an
    // empty list rather than throwing.
    for (std::filesystem::directory_iterator it(platform::NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (EndsWithNoCase(name, ext)) names.push_back(std::move(name));
    }
    // std::sort compares bytes, so "B.mzp" comes before "a.mzp".
    std::sort(names.begin(), names.end());
    return names;
}

// The offsets and size of one more frame.
void AddFrame(EnginePicture& pic, const engine::PictureItem& item) {
    pic.TranX.push_back(item.TranX);
    pic.TranY.push_back(item.TranY);
    pic.Width.push_back(item.Width);
    pic.Height.push_back(item.Height);
    ++pic.FrameCount;
}

// It pushes onto all five arrays at once, so the stand-by frame keeps them the same length as
// FrameCount.
void AddPlaceholder(EnginePicture& pic) {
    pic.Textures.push_back(objDefaultTexture);
    pic.TranX.push_back(0);
    pic.TranY.push_back(0);
    pic.Width.push_back(1);
    pic.Height.push_back(1);
    ++pic.FrameCount;
}

// A texture size from a frame size, rounded halves to even; 0 when unusable.
int32_t TextureSide(float v) {
    // Halves go to the even side: 2.5 gives 2 and 3.5 gives 4. A width of 0.4 rounds to 0 and
    // 40000 exceeds 32767, so both give 0 and no texture is made.
    const double r = num::RoundHalfEven(v);
    return std::isfinite(r) && r >= 1 && r <= 32767 ? static_cast<int32_t>(r) : 0;
}

// A new texture holding the item's bitmap; empty when it cannot be filled.
// Throws when the texture itself cannot be made.
TexturePtr FrameTexture(const engine::PictureItem& item) {
    const int32_t w = TextureSide(item.Width), h = TextureSide(item.Height);
    // A throw, rather than an empty result, tells GetPicture to put in the stand-by frame.
    if (!objEngineD3DX || w == 0 || h == 0) throw D3DError(D3DERR_INVALIDCALL, "no texture for the frame");
    TexturePtr texture = objEngineD3DX->CreateTexture(objEngineDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    if (!texture) throw D3DError(D3DERR_INVALIDCALL, "no texture for the frame");
    bool filled = false;
    try {
        auto surface = texture->GetSurfaceLevel(0);
        D3DLOCKED_RECT locked;
        surface->LockRect(locked, nullptr, 0);
        // A bitmap larger than the texture would be written past its rows.
        filled = item.Bitmap.Width() <= w && item.Bitmap.Height() <= h &&
                 GenerateTexture(item.Bitmap.Get(), locked.Pitch, locked.pBits);
        surface->UnlockRect();
    } catch (const std::exception&) {
        // A failure while locked leaves the texture locked, so it is unlocked here before the
        // texture is dropped as unfilled.
        if (texture->IsLocked()) texture->UnlockRect(0);
        filled = false;
    }
    return filled ? texture : nullptr;
}

}  // namespace

// Example: kind 3 and id 0x01020304 give 40 03 01 02 03 04 followed by ten zero bytes. A negative
// id goes through its uint32_t form, so -1 gives FF FF FF FF.
std::array<uint8_t, 16> MakePictureKey(int32_t kind, int32_t id) {
    if (kind < 0 || kind > 255) throw RuntimeError(kErrOverflow);
    std::array<uint8_t, 16> key{};
    key[0] = 0x40;
    key[1] = static_cast<uint8_t>(kind);
    const auto u = static_cast<uint32_t>(id);
    key[2] = static_cast<uint8_t>(u >> 24);
    key[3] = static_cast<uint8_t>(u >> 16);
    key[4] = static_cast<uint8_t>(u >> 8);
    key[5] = static_cast<uint8_t>(u);
    return key;
}

// ---- start and end ----------------------------------------------------------------------

bool InitEngine(int32_t hwnd, int16_t width, int16_t height, int32_t mode, std::string_view folder) {
    // The flag is set before the device is asked for, so a start that gets no device still makes
    // later calls return false until ShutdownEngine clears it.
    if (bEngineInitialised) return false;
    bEngineInitialised = true;
    objEngineD3DX = std::make_shared<D3DX8>();
    // Mode 1 passes -1 as windowed; every other mode passes 0.
    objEngineDevice = BeginInitEngine(hwnd, mode == 1 ? -1 : 0, width, height, folder);
    return objEngineDevice != nullptr;
}

DevicePtr BeginInitEngine(int32_t hwnd, int16_t windowed, int16_t width, int16_t height, std::string_view folder) {
    DevicePtr device = JE_BeginInitializeEx(hwnd, windowed, width, height, folder);
    // Each call adds one engine-side device reference, whatever device came back.
    JE_AddDeviceRef();
    return device;
}

void EndInitEngine() {
    JE_EndInitialize();
    if (objEngineDevice)
        objDefaultTexture = objEngineD3DX->CreateTexture(objEngineDevice, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
}

DevicePtr GetEngineDevice() { return objEngineDevice; }

bool ShutdownEngine() {
    objEngineDevice.reset();
    objEngineD3DX.reset();
    bEngineInitialised = false;
    objDefaultTexture.reset();
    // Only an engine result of exactly 1 counts as success.
    return JE_EndEngine() == 1;
}

// ---- registrations ------------------------------------------------------------------------

void AddSourcePath(std::string_view path, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (bEngineInitialised) JE_AddSource2FilePath(path, a, b, c, d);
}

// Unlike AddSourcePath, this registers whether or not bEngineInitialised is set.
void AddSourceFolder(std::string_view path) {
    // Only a trailing separator marks a folder; a folder path without one goes through the
    // extension check below and is registered only if its name ends in .mzp or .pdp.
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        const std::string folder(path);
        for (const char* ext : {".mzp", ".pdp"})
            for (const auto& name : MatchingFiles(folder, ext)) JE_AddSource2FilePath(folder + name, 0, 0, 0, 0);
        const std::string cfg = folder + "cfg/";
        for (const char* ext : {".cfg", ".pte", ".sdc", ".mmc", ".ptb"})
            for (const auto& name : MatchingFiles(cfg, ext)) JE_AddSource2FilePath(cfg + name, 0, 0, 0, 0);
        return;
    }
    if (EndsWithNoCase(path, ".mzp") || EndsWithNoCase(path, ".pdp")) JE_AddSource2FilePath(path, 0, 0, 0, 0);
}

bool CreateMyFont(int32_t id, std::string_view name, int32_t width, int32_t height) {
    return JE_CreateMyFont(id, name, width, height) == 1;
}

bool CreateMyFontEx(std::string_view fontFile, std::string_view name, int32_t width, int32_t height) {
    return JE_CreateMyFontEx(fontFile, name, width, height) == 1;
}

bool ChangeMap(std::string_view path, int32_t a, int32_t b) { return JE_changeMap(path, a, b) == 1; }

bool GenerateTexture(FIBITMAP* bitmap, int32_t pitch, void* bits) {
    return JE_GenerateTexture(bitmap, pitch, bits) == 1;
}

// ---- pictures ------------------------------------------------------------------------------

std::vector<engine::PictureItem*> ReadPictureList(engine::PictureList* list) {
    std::vector<engine::PictureItem*> items;
    // The count is checked against the maximum before the items are checked for emptiness, so an
    // oversized count throws even when there are no items.
    if (list == nullptr || list->Count <= 0) return items;
    if (list->Count > engine::kMaxPictureItems) throw RuntimeError(kErrOverflow);
    if (list->Items.empty()) return items;
    if (static_cast<size_t>(list->Count) > list->Items.size()) throw RuntimeError(kErrSubscript);
    for (int32_t i = 0; i < list->Count; ++i)
        if (list->Items[static_cast<size_t>(i)].Bitmap) items.push_back(&list->Items[static_cast<size_t>(i)]);
    return items;
}

EnginePicture GetPicture(int32_t kind, int32_t id) {
    EnginePicture pic;
    const auto key = MakePictureKey(kind, id);
    {
        // The inner block makes the holder hand the list back before the stand-by check and the
        // return.
        ListHolder list(JE_GetPicture(key.data()));
        for (engine::PictureItem* item : ReadPictureList(list.get())) {
            TexturePtr texture;
            try {
                texture = FrameTexture(*item);
            } catch (const std::exception&) {
                AddPlaceholder(pic);  // the texture could not be made
                continue;
            }
            // A frame whose bitmap could not be copied is dropped completely. If every frame is
            // dropped, FrameCount stays 0 and the stand-by frame is added below.
            if (!texture) continue;  // the bitmap could not be copied: no frame
            pic.Textures.push_back(std::move(texture));
            AddFrame(pic, *item);
        }
    }
    if (pic.FrameCount == 0) AddPlaceholder(pic);
    return pic;
}

EnginePicture GetPictureRaw(int32_t kind, int32_t id) {
    EnginePicture pic;
    const auto key = MakePictureKey(kind, id);
    {
        // The bitmaps pass to the record; the emptied list goes back to the engine.
        ListHolder list(JE_GetPicture(key.data()));
        for (engine::PictureItem* item : ReadPictureList(list.get())) {
            pic.Bitmaps.push_back(std::move(item->Bitmap));
            // A null entry keeps Textures the same length as Bitmaps and the offset arrays.
            pic.Textures.push_back(nullptr);
            AddFrame(pic, *item);
        }
    }
    // Only Bitmaps gets an entry here; Textures and the offset and size arrays stay empty although
    // FrameCount is 1.
    if (pic.FrameCount == 0) {
        pic.FrameCount = 1;
        pic.Bitmaps.emplace_back();
    }
    return pic;
}
