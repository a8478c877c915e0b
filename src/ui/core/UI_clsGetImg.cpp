#include "ui/core/UI_clsGetImg.h"

#include <FreeImage.h>

#include <cstring>

#include "base/RuntimeError.h"
#include "engine/ImageFile.h"
#include "ui/core/UI_clsInit.h"

std::unique_ptr<UI_clsGetImg> UIGetImg;

UI_clsGetImg& SharedGetImg() {
    if (!UIGetImg) UIGetImg = std::make_unique<UI_clsGetImg>();
    return *UIGetImg;
}

namespace {

// A pack image may not declare more than any texture can hold nor more pixels
// than its encoded bytes can stand for under any usual codec (deflate, LZW and
// run lengths stay well below 4096 pixels a byte); such an image is refused
// before its pixels are allocated.
constexpr uint64_t kMaxPixelsPerByte = 4096;

bool PlausibleSize(int64_t w, int64_t h, size_t encodedBytes) {
    return engine::FitsTexture(w, h) && static_cast<uint64_t>(w * h) <= kMaxPixelsPerByte * encodedBytes;
}

// A FreeImage memory stream closed when it goes out of scope.
class MemoryStream {
public:
    MemoryStream(const uint8_t* data, size_t size)
        : mem_(FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) {}
    MemoryStream() : mem_(FreeImage_OpenMemory(nullptr, 0)) {}
    ~MemoryStream() {
        if (mem_) FreeImage_CloseMemory(mem_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    FIMEMORY* Get() const { return mem_; }

private:
    FIMEMORY* mem_;
};

// An image file held in memory, decoded by its content; empty when it is not
// recognised, does not decode, declares an implausible size or is of a format
// whose size cannot be read before decoding.
engine::FiBitmap DecodeImage(const uint8_t* data, size_t size) {
    engine::FiBitmap bmp;
    MemoryStream mem(data, size);
    if (!mem.Get()) return bmp;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem.Get(), 0);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return bmp;
    int64_t w = 0, h = 0;
    if (!engine::ReadImageSize(fif, mem.Get(), w, h) || !PlausibleSize(w, h, size)) return bmp;
    FreeImage_SeekMemory(mem.Get(), 0, SEEK_SET);
    bmp.Reset(FreeImage_LoadFromMemory(fif, mem.Get(), 0));
    if (bmp && !PlausibleSize(bmp.Width(), bmp.Height(), size)) bmp.Reset();
    return bmp;
}

// Merges the alpha image into the colour image and makes a texture of the
// result through an in-memory TGA file; null when any step refuses.
TexturePtr MergeToTexture(const engine::FiBitmap& colour, const engine::FiBitmap& alpha) {
    if (!colour || !alpha) return nullptr;
    engine::FiBitmap merged(FreeImage_ConvertTo32Bits(colour.Get()));
    if (!merged || !FreeImage_SetChannel(merged.Get(), alpha.Get(), FICC_ALPHA)) return nullptr;

    MemoryStream tga;
    if (!tga.Get() || !FreeImage_SaveToMemory(FIF_TARGA, merged.Get(), tga.Get(), 0)) return nullptr;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (!FreeImage_AcquireMemory(tga.Get(), &data, &length)) return nullptr;
    return EnsureD3DX().CreateTextureFromFileInMemoryEx(UIDevice, data, length, 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                        D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                        nullptr, nullptr);
}

int32_t LongAt(const uint8_t* p) { return BytesToLong(p[3], p[2], p[1], p[0]); }

}  // namespace

// ---- opening and closing ----------------------------------------------------------

int32_t UI_clsGetImg::Init(const std::string& strHeadImgName) {
    file_.Open(strHeadImgName);
    try {
        ReadPackHeader(file_, header_, 0);
    } catch (...) {
        file_.Close();
        throw;
    }
    return header_.Count;
}

void UI_clsGetImg::Delete() {
    if (!file_.IsOpen()) return;
    file_.Close();
    header_.Index.clear();
}

// ---- lookups -----------------------------------------------------------------------

const PackIndexEntry* UI_clsGetImg::FindKey(int32_t key) const {
    for (const PackIndexEntry& e : header_.Index)
        if (e.Key == key) return &e;
    return nullptr;
}

PackEntryHead UI_clsGetImg::ReadFrame0(int32_t key, bool& found) {
    PackEntryHead head;
    const PackIndexEntry* entry = file_.IsOpen() ? FindKey(key) : nullptr;
    found = entry != nullptr;
    if (!found) return head;
    ReadPackFrames(file_, entry->Position, head, 0);
    if (head.Frames.empty()) throw RuntimeError(kErrSubscript);
    return head;
}

bool UI_clsGetImg::GetHeadImgData(int32_t key, std::vector<uint8_t>& ImgData, int32_t& ImgWidth,
                                  int32_t& ImgHeight) {
    bool found = false;
    const PackEntryHead head = ReadFrame0(key, found);
    if (!found) return false;
    const PackFrame& f = head.Frames[0];
    if (f.DataSize <= 0) throw RuntimeError(kErrSubscript);
    ImgData = file_.ReadBytes(f.DataPos, f.DataSize);
    ImgWidth = f.Width;
    ImgHeight = f.Height;
    return true;
}

TexturePtr UI_clsGetImg::GetImgData_Ex(int32_t key, int32_t& ImgWidth, int32_t& ImgHeight, int32_t& tranX,
                                       int32_t& tranY) {
    try {
        bool found = false;
        const PackEntryHead head = ReadFrame0(key, found);
        if (!found) return nullptr;
        const PackFrame& f = head.Frames[0];
        if (f.DataSize <= 0) return nullptr;
        const std::vector<uint8_t> block = file_.ReadBytes(f.DataPos, f.DataSize);

        engine::FiBitmap colour, alpha;
        DecodeFrameImages(block, f.DataSize, colour, alpha);
        ImgWidth = f.Width;
        ImgHeight = f.Height;
        tranX = f.TranX;
        tranY = f.TranY;
        return MergeToTexture(colour, alpha);
    } catch (...) {
        return nullptr;
    }
}

void UI_clsGetImg::DecodeFrameImages(const std::vector<uint8_t>& block, int32_t /*size*/, engine::FiBitmap& colour,
                                     engine::FiBitmap& alpha) {
    colour.Reset();
    alpha.Reset();
    const int64_t size = static_cast<int64_t>(block.size());
    if (size < 9) throw RuntimeError(kErrSubscript);
    const int64_t l1 = LongAt(block.data() + 1);
    const int64_t l2 = LongAt(block.data() + 5);
    if (l1 <= 0) return;

    // Image i occupies [start, start + length); it must start inside the
    // block, and one that runs past the block's end is left out.
    auto image = [&](int64_t start, int64_t length) {
        if (start >= size) throw RuntimeError(kErrSubscript);
        if (length > size - start) return engine::FiBitmap();
        return DecodeImage(block.data() + start, static_cast<size_t>(length));
    };
    colour = image(9, l1);
    if (l2 > 0) alpha = image(9 + l1, l2);
}

// ---- plain-colour bitmap --------------------------------------------------------------

engine::FiBitmap UI_clsGetImg::GenerateImage32_Color(int16_t txtWidth, int16_t txtHeight, uint8_t xRed,
                                                     uint8_t xGreen, uint8_t xBlue) {
    // Rows of 32 bits need no padding: the pitch is known before allocating.
    if (txtWidth > 32767 / 4) throw RuntimeError(kErrOverflow);
    if (!engine::FitsTexture(txtWidth, txtHeight)) return engine::FiBitmap();
    engine::FiBitmap bmp(FreeImage_Allocate(txtWidth, txtHeight, 32, 0, 0, 0));
    if (!bmp) return bmp;
    const unsigned pitch = FreeImage_GetPitch(bmp.Get());
    BYTE* bits = FreeImage_GetBits(bmp.Get());
    for (int y = 0; y < txtHeight; ++y) {
        BYTE* p = bits + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < txtWidth; ++x, p += 4) {
            p[0] = xBlue;
            p[1] = xGreen;
            p[2] = xRed;
            p[3] = 255;
        }
    }
    return bmp;
}
