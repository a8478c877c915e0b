// Text box: the box's own emoticon table (sheets from files, memory, ready
// textures, description files or the toolkit's table), key lookup and count.
#include <memory>
#include <optional>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "platform/DataFilePath.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsTextBox.h"

void UI_clsTextBox::AppendSprite(const std::string& key, TexturePtr texture, int16_t iSpriteWidth,
                                 int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                                 int16_t iSpeed) {
    // Appended only once the sheet exists: an entry without key or sheet
    // would match every text.
    FaceInfo f;
    // The entry takes the texture as passed. The key is what FindFaceKey matches against the chat
    // text.
    f.Texture = std::move(texture);
    f.Frames = iFrameCount;
    f.Speed = iSpeed;
    f.SpriteWidth = iSpriteWidth;
    f.SpriteHeight = iSpriteHeight;
    f.TextWidth = iTexWidth;
    f.TextHeight = iTexHeight;
    f.Key = key;
    pictureInfo_.push_back(std::move(f));
}

void UI_clsTextBox::LoadSprite(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                               int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                               int16_t iSpeed, int32_t lngColorKey) {
    TexturePtr t = EnsureD3DX().CreateTextureFromFileEx(UIDevice, path, -1, -1, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                        1, 1, static_cast<D3DCOLOR>(lngColorKey), nullptr, nullptr);
    // A null texture, as for a path that cannot be loaded, raises kErrInvalidPicture before
    // anything is appended.
    if (!t) throw RuntimeError(kErrInvalidPicture);
    AppendSprite(strKeyFace, std::move(t), iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed);
}

void UI_clsTextBox::LoadSpriteRes(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                                  int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                                  int16_t iSpeed, int32_t lngColorKey) {
    // Same as LoadSprite with the same arguments.
    LoadSprite(strKeyFace, path, iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed,
               lngColorKey);
}

void UI_clsTextBox::LoadSpriteFromMemory(const std::string& strKeyFace, const std::vector<uint8_t>& TexArr,
                                         int16_t iSpriteWidth, int16_t iSpriteHeight, int16_t iTexWidth,
                                         int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                                         int32_t lngColorKey) {
    // Unlike the file version, the sheet's width and height are passed as the texture size.
    TexturePtr t = EnsureD3DX().CreateTextureFromFileInMemoryEx(
        UIDevice, TexArr.data(), TexArr.size(), iTexWidth, iTexHeight, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 1,
        static_cast<D3DCOLOR>(lngColorKey), nullptr, nullptr);
    if (!t) throw RuntimeError(kErrInvalidPicture);
    AppendSprite(strKeyFace, std::move(t), iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed);
}

void UI_clsTextBox::LoadSpriteTexture(const std::string& strKeyFace, const TexturePtr& texture,
                                      int16_t iSpriteWidth, int16_t iSpriteHeight, int16_t iTexWidth,
                                      int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed, int32_t) {
    // A missing texture raises kErrObjectNotSet. A given one is added to the memory tally when
    // logged on, and the colour key is not used.
    if (!texture) throw RuntimeError(kErrObjectNotSet);
    if (UIState.LogOn) AddTextureMemory(texture);
    AppendSprite(strKeyFace, texture, iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed);
}

void UI_clsTextBox::LoadKeyWord(const std::string& path, const std::string& strGamePath, int16_t itype) {
    LoadKeyWordFile(path, &strGamePath, itype);
}

void UI_clsTextBox::LoadKeyWordRes(const std::string& path, int16_t itype) { LoadKeyWordFile(path, nullptr, itype); }

// With gamePath each sheet is loaded from gamePath + facepath; without, the
// entry names a toolkit resource by its numeric facepath.
void UI_clsTextBox::LoadKeyWordFile(const std::string& path, const std::string* gamePath, int16_t itype) {
    // One XML reader is made on first use and kept; each call loads the given file into it.
    if (!keyWordXml_) keyWordXml_ = std::make_unique<clsOperXML>();
    keyWordXml_->LoadFiles(path);
    FaceDescriptionNames names;
    // itype selects the node names. A type with no names loads nothing.
    if (!FaceDescriptionNamesOf(itype, names)) return;
    const int16_t n = FaceDescriptionNumber(keyWordXml_->GetNodeValue(names.Count, ""));
    for (int32_t i = 1; i <= n; ++i) {
        std::string facePath;
        FaceInfo f = ReadFaceDescription(*keyWordXml_, names.Entry + std::to_string(i), facePath);
        // A zero frame size gives no frame count: such an entry is left out.
        if (f.SpriteWidth == 0 || f.SpriteHeight == 0) continue;
        // Each division is integral: a 96x64 sheet of 32x32 frames gives 2 * 3 = 6 frames.
        f.Frames = num::CInt(static_cast<double>(f.TextHeight / f.SpriteHeight) * (f.TextWidth / f.SpriteWidth));
        if (gamePath) {
            // A sheet path that leaves the game's folder loads nothing, as a missing file.
            const std::optional<std::string> sheet = platform::DataFilePath(facePath);
            // LoadSprite raises on a sheet that fails to load. That ends the loop, and the entries
            // added before it stay.
            LoadSprite(f.Key, sheet ? *gamePath + *sheet : std::string(), f.SpriteWidth, f.SpriteHeight, f.TextWidth,
                       f.TextHeight, f.Frames, f.Speed, 0x000000FF);
        } else {
            // Entries without a game path are stored as read, with no sheet loaded here.
            pictureInfo_.push_back(std::move(f));
        }
    }
}

void UI_clsTextBox::PictureInfoCopy() {
    if (FaceTable.size() <= 1) return;
    // Slot 0 of FaceTable is skipped. The copies go after the existing entries, so entries loaded
    // earlier win in FindFaceKey.
    pictureInfo_.insert(pictureInfo_.end(), FaceTable.begin() + 1, FaceTable.end());
}

int16_t UI_clsTextBox::FindFaceKey(std::string_view text) const {
    // The first match in table order wins: if "/a" comes before "/ab", the text "/ab" matches
    // "/a". Empty keys never match.
    for (size_t k = 1; k < pictureInfo_.size(); ++k) {
        const std::string& key = pictureInfo_[k].Key;
        if (!key.empty() && text.starts_with(key)) return static_cast<int16_t>(k);
    }
    return 0;
}

int16_t UI_clsTextBox::FaceFrames(int16_t k) const {
    const int16_t frames = At(pictureInfo_, k).Frames;
    // An entry with no frame count still counts as one frame.
    return frames < 1 ? 1 : frames;
}

int16_t UI_clsTextBox::GetTextFaceNum(const std::string& value) const {
    try {
        int32_t count = 0;
        // Counts keys the same way AddMessage places emoticons, but steps over bytes rather than
        // decoded characters. Matches never overlap: "/a/a" with the key "/a" counts 2.
        for (size_t j = 0; j < value.size();) {
            if (value[j] == '/') {
                const int16_t k = FindFaceKey(std::string_view(value).substr(j));
                if (k > 0) {
                    ++count;
                    j += pictureInfo_[k].Key.size();
                    continue;
                }
            }
            ++j;
        }
        return num::CInt(count);
    } catch (const RuntimeError&) {
        return 0;
    }
}
