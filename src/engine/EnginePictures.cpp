// Engine pictures by kind and id from the picture store, and texture filling.
//
// Store layout (see data/pic/README.md):
//   <root>/<kind>/<id>.png            a picture of one frame, offsets 0, 0
//   <root>/<kind>/<id>/frames.txt     a picture of several frames: one line per
//                                     frame, "<file> [tranX [tranY]]"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/EngineInternal.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "platform/IniProfile.h"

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
    FiBitmap image = engine::DecodeImageFile(file.string());
    if (!image) return {};
    if (FreeImage_GetBPP(image.Get()) == 32 && FreeImage_GetImageType(image.Get()) == FIT_BITMAP) return image;
    // 16-bit grey keeps its high bytes as 8-bit grey first; 32-bit conversion takes no 16-bit grey.
    if (FreeImage_GetImageType(image.Get()) == FIT_UINT16) image.Reset(FreeImage_ConvertTo8Bits(image.Get()));
    if (!image) return {};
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

// A frame file must be a regular file: a FIFO or device named there would
// block the read for good.
bool IsRegularFile(const std::filesystem::path& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<PictureList> LoadFrames(const std::filesystem::path& framesFile) {
    auto list = std::make_unique<PictureList>();
    std::string text, failure;
    if (platform::ReadWholeFile(framesFile.string(), text, &failure) == platform::FileRead::kFailed)
        engine::ReportImageRefusal("cannot read " + framesFile.string() + ": " + failure);
    const std::vector<engine::FrameLine> frames = engine::ParseFrameList(text);
    list->Count = static_cast<int32_t>(std::min<size_t>(frames.size(), INT32_MAX));
    // A list longer than its reader takes is refused there; no frame of it is decoded.
    if (frames.size() > static_cast<size_t>(engine::kMaxPictureItems)) return list;
    for (const engine::FrameLine& frame : frames) {
        const std::filesystem::path file = framesFile.parent_path() / frame.file;
        // A frame whose file is missing, unreadable or not a regular file stays an empty slot.
        FiBitmap bitmap = PlainName(frame.file) && IsRegularFile(file) ? LoadArgb(file) : FiBitmap();
        list->Items.push_back(MakeItem(std::move(bitmap), frame.tranX, frame.tranY));
    }
    return list;
}

std::unique_ptr<PictureList> LoadPicture(int kind, int32_t id) {
    const std::filesystem::path base = std::filesystem::path(Root()) / std::to_string(kind);
    const std::filesystem::path framesFile = base / std::to_string(id) / "frames.txt";
    if (IsRegularFile(framesFile)) return LoadFrames(framesFile);
    const std::filesystem::path single = base / (std::to_string(id) + ".png");
    if (!IsRegularFile(single)) return nullptr;
    auto list = std::make_unique<PictureList>();
    list->Items.push_back(MakeItem(LoadArgb(single), 0, 0));
    list->Count = 1;
    return list;
}

// An offset field: a whole decimal number, else 0.
float OffsetField(std::string_view field) {
    if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return 0;
    return value;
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

std::vector<FrameLine> ParseFrameList(std::string_view text) {
    std::vector<FrameLine> frames;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Fields are separated by blanks (a CR before the LF is one).
        std::vector<std::string_view> fields;
        constexpr std::string_view kBlanks = " \t\r\v\f";
        for (size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos && fields.size() < 3;) {
            const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
            fields.push_back(line.substr(at, end - at));
            at = line.find_first_not_of(kBlanks, end);
        }
        if (fields.empty() || fields[0][0] == '#') continue;
        FrameLine frame;
        frame.file = std::string(fields[0]);
        // Each offset stands alone: one that cannot be read is 0 and leaves the other as it is.
        if (fields.size() > 1) frame.tranX = OffsetField(fields[1]);
        if (fields.size() > 2) frame.tranY = OffsetField(fields[2]);
        frames.push_back(std::move(frame));
    }
    return frames;
}

void SetPictureRoot(std::string path) { Root() = platform::NativePath(path); }
const std::string& PictureRoot() { return Root(); }

}  // namespace engine
