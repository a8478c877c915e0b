// The resource texture table and the emoticon table, with their loaders.
//
// ResTextures holds textures that controls address by resource index (from
// 1; element 0 stays empty); it is filled as a whole from an image pack, from
// ready textures or entry by entry from image files, and entry by entry on
// first use from the open pack (LoadImageEntry). FaceTable holds the
// descriptions of emoticon sprite sheets (or channel icons) read from their
// description XML; it only grows.
//
// The loaders are the toolkit root's members; UI_clsInit forwards to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "ui/core/UI_modFuns.h"

struct FaceInfo {
    int16_t TextWidth = 0;     // width of the whole sheet
    int16_t TextHeight = 0;    // height of the sheet
    int16_t SpriteWidth = 0;   // width of one frame
    int16_t SpriteHeight = 0;  // height of one frame
    int16_t Frames = 0;        // (TextHeight \ SpriteHeight) × (TextWidth \ SpriteWidth)
    int16_t Speed = 0;
    int32_t ColorKey = 0;
    TexturePtr Texture;
    std::string Key;    // "/" and the face key: the text standing for the emoticon
    int16_t ResId = 0;  // resource index when the face path is a number, else 0
    int64_t LastStep = 0;  // clock of the last frame step (speech bubbles), 0 after loading
};

extern std::vector<TextureInfo> ResTextures;
extern std::vector<FaceInfo> FaceTable;

// Both tables to their empty element 0 alone (the root's InitDX).
void ResetResTables();
// Releases every ResTextures texture from index 1 (reported to the
// texture-memory accounting while UIState.LogOn is on), then leaves element 0
// alone. FaceTable holds no textures and is left alone.
void ReleaseResTextures();

// Makes sure ResTextures(index) has its texture, loading it from the shared
// pack reader with index as the key; on success Width and Height become the
// frame's size. An index above the table does nothing; one below 0 raises 9.
void LoadImageEntry(int32_t index);

// ---- loaders -----------------------------------------------------------------------------

// Opens the pack in the shared reader (which keeps it open for later lazy
// loads) and fills ResTextures 1..count from the entries with keys 1..count.
// A missing file does nothing; a damaged header raises.
void LoadResFromAct(const std::string& actFile);
// Appends one entry whose texture is made from an image file (opaque white
// becomes transparent); Width and Height are exactly the arguments. A missing
// file does nothing; when no texture can be made the entry stays without one
// and the failure is raised.
void LoadResFromFile(const std::string& FileName, int32_t width, int32_t height);
// Replaces ResTextures by the given textures and sizes (element 0 of the
// arrays unused). Size arrays shorter than the texture array raise 9 at the
// first missing index, with the entries before it set.
void LoadResFromTexture(const std::vector<TexturePtr>& TextureArr, const std::vector<int32_t>& TextureWidth,
                        const std::vector<int32_t>& TextureHeight);
// Appends the entries of an emoticon (itype 1: "facenum", "face<i>") or
// channel-icon (itype 2: "channelnum", "channel<i>") description to
// FaceTable. A zero frame size (11) or a number beyond 16 bits (6) ends the
// load at that entry; the entries before it stay.
void LoadKeyWordRes(const std::string& strIniPath, int16_t itype);

// ---- emoticon descriptions ---------------------------------------------------------------

class clsOperXML;

// The element names of a description: itype 1 "facenum" and "face<i>", itype
// 2 "channelnum" and "channel<i>". False for any other itype.
struct FaceDescriptionNames {
    std::string Count, Entry;
};
bool FaceDescriptionNamesOf(int16_t itype, FaceDescriptionNames& names);
// A number of a description: its leading number to the nearest 16-bit
// integer (0 without one; overflow raises 6).
int16_t FaceDescriptionNumber(const std::string& text);
// The entry of one element: Key "/" + facekey, the four sizes, Speed and, for
// a numeric facepath, ResId. Frames stays 0; facePath gets the facepath text.
FaceInfo ReadFaceDescription(const clsOperXML& xml, const std::string& element, std::string& facePath);

// ---- image services ------------------------------------------------------------------------

// An image file as a bitmap the caller owns; format from the file name.
// Raises 481 when it cannot be read.
engine::FiBitmap GetPicDIB(const std::string& path);
// A texture of the bitmap (which stays the caller's) and its size.
TexturePtr Handle2Texture(FIBITMAP* bitmap, int32_t& width, int32_t& height);
// Width and height of a text in the engine font of that family and size.
int16_t GetStringTextureWidth(const std::string& text, const std::string& fontName, int16_t fontSize);
int16_t GetStringTextureHeight(const std::string& text, const std::string& fontName, int16_t fontSize);
