// D3DX texture creation: empty textures, and textures from image files or image
// bytes in memory decoded with FreeImage.
#include "engine/D3D8.h"

#include <FreeImage.h>

#include "engine/ImageFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Throws D3DError carrying the code and the message and does not return.
[[noreturn]] void Fail(HRESULT code, const std::string& what) { throw D3DError(code, what); }

// Only the two 32-bit formats are accepted. D3DFMT_UNKNOWN is allowed only for file loaders, and
// TextureFromDib then picks A8R8G8B8.
bool FormatAccepted(D3DFORMAT f, bool fileLoader) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || (fileLoader && f == D3DFMT_UNKNOWN);
}

// Frees a FreeImage bitmap when it goes out of scope.
struct DibOwner {
    FIBITMAP* dib = nullptr;
    explicit DibOwner(FIBITMAP* d) : dib(d) {}
    ~DibOwner() {
        if (dib) FreeImage_Unload(dib);
    }
    DibOwner(const DibOwner&) = delete;
    DibOwner& operator=(const DibOwner&) = delete;
};

// Makes the texture from a decoded image: given size (crop or pad with
// transparent black), exact colour key, rows top-down.
TexturePtr TextureFromDib(const DevicePtr& device, FIBITMAP* loaded, int32_t width, int32_t height, D3DFORMAT format,
                          int32_t usage, D3DPOOL pool, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    const int32_t iw = static_cast<int32_t>(FreeImage_GetWidth(loaded));
    const int32_t ih = static_cast<int32_t>(FreeImage_GetHeight(loaded));
    if (iw < 1 || ih < 1) Fail(D3DXERR_INVALIDDATA, "empty image");
    // Alpha counts when the image is 32-bit, typed RGBA, or flagged transparent. This sets the
    // reported format and whether texels are forced opaque.
    const bool hasAlpha = FreeImage_GetBPP(loaded) == 32 || FreeImage_GetColorType(loaded) == FIC_RGBALPHA ||
                          FreeImage_IsTransparent(loaded);
    // Describes the decoded image, not the texture, whose size may differ.
    if (srcInfo) {
        *srcInfo = D3DXIMAGE_INFO{};
        srcInfo->Width = iw;
        srcInfo->Height = ih;
        srcInfo->Format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    // The converted copy belongs to img; the caller's bitmap stays with the caller's owner.
    DibOwner img(FreeImage_ConvertTo32Bits(loaded));
    if (!img.dib) Fail(D3DXERR_INVALIDDATA, "image cannot be converted to 32 bits");

    // A width or height of zero or less takes the image's own size.
    const int32_t tw = width > 0 ? width : iw;
    const int32_t th = height > 0 ? height : ih;
    auto tex = std::make_shared<Direct3DTexture8>(device->Context(), tw, th, usage,
                                                  format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : format, pool);
    auto& px = tex->MutablePixels();
    const int32_t cw = std::min(tw, iw), ch = std::min(th, ih);
    for (int32_t y = 0; y < ch; ++y) {
        // FreeImage rows are bottom-up; a 32-bit texel reads as 0xAARRGGBB on little-endian.
        const auto* row = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(img.dib, ih - 1 - y));
        uint32_t* out = px.data() + static_cast<size_t>(y) * tw;
        for (int32_t x = 0; x < cw; ++x) {
            uint32_t c = row[x];
            // Images without alpha become opaque, e.g. 0x00FF0000 becomes 0xFFFF0000, so a colour
            // key with alpha FF can match.
            if (!hasAlpha) c |= 0xFF000000u;
            // The key is compared with all 32 bits, alpha included. Matching texels become 0, and
            // a key of 0 disables keying.
            out[x] = (colorKey != 0 && c == colorKey) ? 0u : c;
        }
    }
    return tex;
}

// Checks shared by both loaders, which, unlike D3DXCreateTexture, accept D3DFMT_UNKNOWN.
void CheckLoaderArgs(const DevicePtr& device, D3DFORMAT format) {
    if (!device) Fail(D3DERR_INVALIDCALL, "texture without a device");
    if (!FormatAccepted(format, true)) Fail(D3DERR_INVALIDCALL, "texture format not supported");
}

}  // namespace

// The level count is ignored, and D3DFMT_UNKNOWN is refused here.
TexturePtr D3DXCreateTexture(const DevicePtr& device, int32_t width, int32_t height, int32_t /*levels*/, int32_t usage,
                             D3DFORMAT format, D3DPOOL pool) {
    if (!device) Fail(D3DERR_INVALIDCALL, "texture without a device");
    if (!FormatAccepted(format, false)) Fail(D3DERR_INVALIDCALL, "texture format not supported");
    return std::make_shared<Direct3DTexture8>(device->Context(), width, height, usage, format, pool);
}

TexturePtr D3DXCreateTextureFromFileEx(const DevicePtr& device, const std::string& path, int32_t width, int32_t height,
                                       int32_t /*mipLevels*/, int32_t usage, D3DFORMAT format, D3DPOOL pool,
                                       int32_t /*filter*/, int32_t /*mipFilter*/, D3DCOLOR colorKey,
                                       D3DXIMAGE_INFO* srcInfo, void* /*palette*/) {
    CheckLoaderArgs(device, format);
    // Release passes the bitmap to dib, which frees it on every exit, including a Fail inside
    // TextureFromDib.
    DibOwner dib(engine::DecodeImageFile(path).Release());
    if (!dib.dib) Fail(D3DXERR_INVALIDDATA, "cannot read " + path);
    return TextureFromDib(device, dib.dib, width, height, format, usage, pool, colorKey, srcInfo);
}

TexturePtr D3DXCreateTextureFromFileInMemoryEx(const DevicePtr& device, const void* data, size_t length, int32_t width,
                                               int32_t height, int32_t /*mipLevels*/, int32_t usage, D3DFORMAT format,
                                               D3DPOOL pool, int32_t /*filter*/, int32_t /*mipFilter*/,
                                               D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, void* /*palette*/) {
    CheckLoaderArgs(device, format);
    // The length must fit the DWORD that FreeImage_OpenMemory takes, and an empty buffer is
    // refused.
    if (!data || length == 0 || length > 0x7FFFFFFFu) Fail(D3DXERR_INVALIDDATA, "no image data");
    FIMEMORY* mem = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(length));
    if (!mem) Fail(D3DXERR_INVALIDDATA, "no image data");
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, 0);
    // TGA has no signature; it is the one format the callers hand over without one.
    if (fif == FIF_UNKNOWN) fif = FIF_TARGA;
    DibOwner dib(engine::DecodeImageMemory(fif, mem, "image data").Release());
    // The stream is closed once decoding has returned, before the result is checked.
    FreeImage_CloseMemory(mem);
    if (!dib.dib) Fail(D3DXERR_INVALIDDATA, "image data cannot be decoded");
    return TextureFromDib(device, dib.dib, width, height, format, usage, pool, colorKey, srcInfo);
}
