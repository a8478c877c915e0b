/*
 * Keeps two global tables: resource textures addressed by index from 1, and emoticon or
 * channel-icon face descriptions. It fills them from an image pack, single image files, ready
 * textures or description XML. Both tables begin with one empty element 0, which reset and release
 * restore. The pack and texture-array loaders replace the texture table whole, while file loads
 * and face loads append to their table. LoadImageEntry fills one texture entry on demand through
 * the shared pack reader that LoadResFromAct opens. The image services wrap FreeImage decoding and
 * font measuring.
 */
#include "ui/core/UI_modResTables.h"

#include <FreeImage.h>

#include <filesystem>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/clsOperXML.h"
#include "engine/ImageFile.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"

// Element 0 exists from the start, so the first real entry is always index 1.
std::vector<TextureInfo> ResTextures(1);
std::vector<FaceInfo> FaceTable(1);

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    // An empty path is rejected outright, and the error_code overload turns a filesystem failure
    // into "missing" instead of an exception.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A number of a description: its leading number taken to the nearest 16-bit
// integer (overflow raises 6).
int16_t Number16(const std::string& text) { return num::CInt(num::Val(text)); }

}  // namespace

// ---- tables ----------------------------------------------------------------------------

void ResetResTables() {
    // Only drops the vectors' references; unlike ReleaseResTextures it does not report anything to
    // the texture-memory accounting.
    ResTextures.assign(1, TextureInfo{});
    FaceTable.assign(1, FaceInfo{});
}

void ReleaseResTextures() {
    // Starts at 1 because element 0 is the empty placeholder; the memory is reported before reset
    // while the pointer still holds the texture.
    for (size_t i = 1; i < ResTextures.size(); ++i) {
        if (UIState.LogOn) SubTextureMemory(ResTextures[i].Texture);
        ResTextures[i].Texture.reset();
    }
    ResTextures.assign(1, TextureInfo{});
}

void LoadImageEntry(int32_t index) {
    // With 5 entries, index 5 or above returns quietly, but a negative index passes this check and
    // reaches At, which raises.
    if (index >= 0 && static_cast<size_t>(index) >= ResTextures.size()) return;
    TextureInfo& entry = At(ResTextures, index);
    // An entry that already has a texture is kept, so repeated calls load it once.
    if (entry.Texture) return;
    int32_t tranX = 0, tranY = 0;
    entry.Texture = SharedGetImg().GetImgData_Ex(index, entry.Width, entry.Height, tranX, tranY);
    if (UIState.LogOn) AddTextureMemory(entry.Texture);
}

// ---- loaders ---------------------------------------------------------------------------

void LoadResFromAct(const std::string& actFile) {
    // A missing pack leaves the current table untouched.
    if (!FileExists(actFile)) return;
    UI_clsGetImg& reader = SharedGetImg();
    const int32_t count = reader.Init(actFile);
    // Sized count plus one for element 0; for example, a count of 3 gives 4 entries with keys
    // 1..3.
    ResTextures.assign(static_cast<size_t>(count) + 1, TextureInfo{});
    for (int32_t i = 1; i <= count; ++i) {
        TextureInfo& entry = ResTextures[static_cast<size_t>(i)];
        int32_t tranX = 0, tranY = 0;
        entry.Texture = reader.GetImgData_Ex(i, entry.Width, entry.Height, tranX, tranY);
    }
}

void LoadResFromFile(const std::string& FileName, int32_t width, int32_t height) {
    if (!FileExists(FileName)) return;
    ResTextures.emplace_back();
    const size_t at = ResTextures.size() - 1;
    // The size is stored once the texture exists; a failed load leaves it 0.
    ResTextures[at].Texture =
        EnsureD3DX().CreateTextureFromFileEx(UIDevice, FileName, width, height, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFFFFFFu, nullptr, nullptr);
    ResTextures[at].Width = width;
    ResTextures[at].Height = height;
}

void LoadResFromTexture(const std::vector<TexturePtr>& TextureArr, const std::vector<int32_t>& TextureWidth,
                        const std::vector<int32_t>& TextureHeight) {
    // Element 0 of the input is ignored; an empty array leaves only element 0, and 3 textures copy
    // indices 1 and 2.
    const size_t last = TextureArr.empty() ? 0 : TextureArr.size() - 1;
    ResTextures.assign(last + 1, TextureInfo{});
    for (size_t i = 1; i <= last; ++i) {
        ResTextures[i].Texture = TextureArr[i];
        ResTextures[i].Width = At(TextureWidth, static_cast<long long>(i));
        ResTextures[i].Height = At(TextureHeight, static_cast<long long>(i));
    }
}

bool FaceDescriptionNamesOf(int16_t itype, FaceDescriptionNames& names) {
    if (itype == 1) names = {"facenum", "face"};
    else if (itype == 2) names = {"channelnum", "channel"};
    else return false;
    return true;
}

int16_t FaceDescriptionNumber(const std::string& text) { return Number16(text); }

FaceInfo ReadFaceDescription(const clsOperXML& xml, const std::string& element, std::string& facePath) {
    auto attr = [&](const char* name) { return xml.GetNodeValue(element, name); };
    FaceInfo face;
    // The leading "/" makes the key the text that stands for the emoticon in messages.
    face.Key = std::string("/").append(attr("facekey"));
    face.SpriteWidth = Number16(attr("spritewidth"));
    face.SpriteHeight = Number16(attr("spriteheight"));
    face.TextWidth = Number16(attr("textwidth"));
    face.TextHeight = Number16(attr("textheight"));
    face.Speed = Number16(attr("speed"));
    facePath = attr("facepath");
    double resId = 0;
    // A facepath that is not a number raises inside CDbl and is caught here. A numeric path such
    // as "12" gives ResId 12.
    try {
        resId = num::CDbl(facePath);
    } catch (const RuntimeError&) {
        resId = 0;  // an image path: not kept
    }
    face.ResId = num::CInt(resId);
    return face;
}

void LoadKeyWordRes(const std::string& strIniPath, int16_t itype) {
    clsOperXML xml;
    // The file is loaded before itype is checked, so an unknown itype still reads it but adds
    // nothing.
    xml.LoadFiles(strIniPath);
    FaceDescriptionNames names;
    if (!FaceDescriptionNamesOf(itype, names)) return;

    const int16_t n = Number16(xml.GetNodeValue(names.Count, ""));
    for (int32_t i = 1; i <= n; ++i) {
        std::string path;
        FaceInfo face = ReadFaceDescription(xml, names.Entry + std::to_string(i), path);
        // Frames comes from whole sprites per column times per row. A 96×64 sheet of 32×32 sprites
        // gives 2 rows × 3 columns = 6. A zero sprite size raises here.
        const int64_t rows = num::IntDiv(face.TextHeight, face.SpriteHeight);
        const int64_t cols = num::IntDiv(face.TextWidth, face.SpriteWidth);
        face.Frames = num::CInt(static_cast<double>(rows * cols));
        // Each entry is appended only after Frames is computed, so a raise leaves no half-built
        // entry.
        FaceTable.push_back(std::move(face));
    }
}

// ---- image services ----------------------------------------------------------------------

engine::FiBitmap GetPicDIB(const std::string& path) {
    // The format is judged from the file name, not the file's content.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) throw RuntimeError(kErrInvalidPicture);
    engine::FiBitmap bmp = engine::DecodeImageFile(path, fif);
    if (!bmp) throw RuntimeError(kErrInvalidPicture);
    return bmp;
}

TexturePtr Handle2Texture(FIBITMAP* bitmap, int32_t& width, int32_t& height) {
    return DibToTexture(bitmap, width, height);
}

int16_t GetStringTextureWidth(const std::string& text, const std::string& fontName, int16_t fontSize) {
    // The measured width goes through CInt, which rounds and raises on a value beyond 16 bits.
    return num::CInt(static_cast<double>(GetTextWidth(text, fontName, fontSize)));
}

int16_t GetStringTextureHeight(const std::string& text, const std::string& fontName, int16_t fontSize) {
    return num::CInt(static_cast<double>(GetTextHeight(text, fontName, fontSize)));
}
