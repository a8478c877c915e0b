// Engine pictures by kind and id from the picture store, and texture filling.
//
// Store layout (see data/pic/README.md):
//   <root>/<kind>/<id>.png            a picture of one frame, offsets 0, 0
//   <root>/<kind>/<id>/frames.txt     a picture of several frames: one line per
//                                     frame, "<file> [tranX [tranY]]"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/EngineInternal.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"

using engine::FiBitmap;
using engine::PictureItem;
using engine::PictureList;

namespace {

std::string DefaultRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto folder = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    return (folder / "data" / "pic").string();
}

std::string& Root() {
    static std::string root = DefaultRoot();
    return root;
}

// A 32-bit copy of an image file; empty when it cannot be read.
FiBitmap LoadArgb(const std::filesystem::path& file) {
    const std::string path = file.string();
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return {};
    FiBitmap image = engine::DecodeImageFile(fif, path);
    if (!image) return {};
    if (FreeImage_GetBPP(image.Get()) == 32 && FreeImage_GetImageType(image.Get()) == FIT_BITMAP) return image;
    return FiBitmap(FreeImage_ConvertTo32Bits(image.Get()));
}

PictureItem MakeItem(FiBitmap bitmap, float tranX, float tranY) {
    PictureItem item;
    item.Width = static_cast<float>(bitmap.Width());
    item.Height = static_cast<float>(bitmap.Height());
    item.Bitmap = std::move(bitmap);
    item.TranX = tranX;
    item.TranY = tranY;
    return item;
}

// A frame file named in frames.txt: a plain name inside the picture's folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::unique_ptr<PictureList> LoadPicture(int kind, int32_t id) {
    const std::filesystem::path base = std::filesystem::path(Root()) / std::to_string(kind);
    const std::filesystem::path framesFile = base / std::to_string(id) / "frames.txt";
    std::error_code ec;
    auto list = std::make_unique<PictureList>();
    if (std::filesystem::is_regular_file(framesFile, ec)) {
        std::ifstream in(framesFile);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream fields(line);
            std::string name;
            if (!(fields >> name) || name[0] == '#') continue;
            float tranX = 0, tranY = 0;
            fields >> tranX >> tranY;
            // A frame whose file is missing or unreadable stays an empty slot.
            FiBitmap bitmap = PlainName(name) ? LoadArgb(framesFile.parent_path() / name) : FiBitmap();
            list->Items.push_back(MakeItem(std::move(bitmap), tranX, tranY));
        }
    } else {
        const std::filesystem::path single = base / (std::to_string(id) + ".png");
        if (!std::filesystem::is_regular_file(single, ec)) return nullptr;
        list->Items.push_back(MakeItem(LoadArgb(single), 0, 0));
    }
    list->Count = static_cast<int32_t>(list->Items.size());
    return list;
}

}  // namespace

PictureList* JE_GetPicture(const uint8_t* key) {
    if (key == nullptr || key[0] != 0x40) return nullptr;
    const int kind = key[1];
    const auto id = static_cast<int32_t>((uint32_t(key[2]) << 24) | (uint32_t(key[3]) << 16) |
                                         (uint32_t(key[4]) << 8) | uint32_t(key[5]));
    engine::detail::Record("JE_GetPicture", kind, id);
    return LoadPicture(kind, id).release();
}

void JE_ReleasePicture(PictureList* list) {
    engine::detail::Record("JE_ReleasePicture");
    delete list;
}

int32_t JE_GenerateTexture(FIBITMAP* bitmap, int32_t pitch, void* bits) {
    if (bitmap == nullptr || bits == nullptr) return 0;
    FiBitmap converted;
    FIBITMAP* src = bitmap;
    if (FreeImage_GetBPP(bitmap) != 32 || FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
        converted.Reset(FreeImage_ConvertTo32Bits(bitmap));
        if (!converted) return 0;
        src = converted.Get();
    }
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    if (pitch < w * 4) return 0;
    auto* out = static_cast<uint8_t*>(bits);
    for (int y = 0; y < h; ++y)
        std::memcpy(out + static_cast<ptrdiff_t>(y) * pitch, FreeImage_GetScanLine(src, h - 1 - y), size_t(w) * 4);
    return 1;
}

namespace engine {

void SetPictureRoot(std::string path) { Root() = platform::NativePath(path); }
const std::string& PictureRoot() { return Root(); }

}  // namespace engine
