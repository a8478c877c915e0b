// Image-pack reader: opens a pack, keeps its index in memory and builds a
// texture from frame 0 of an entry, merging the colour image with its alpha
// image.
//
// The file stays open for the reader's life; every lookup reads the entry
// head, its frame records and frame 0's block again. A damaged entry fails
// on its own: GetImgData_Ex returns no texture, the other entries still load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "ui/core/UI_modActFilenew.h"

class UI_clsGetImg {
public:
    UI_clsGetImg() = default;
    ~UI_clsGetImg() { Delete(); }
    UI_clsGetImg(const UI_clsGetImg&) = delete;
    UI_clsGetImg& operator=(const UI_clsGetImg&) = delete;

    // Opens the pack and reads header and index (zero where the file ends
    // early); returns the entry count. Raises 53 (no such file), 55 (this
    // reader's file is still open), 9 (negative count), 6 (more than 4,077
    // entries). A failed open leaves the reader closed.
    int32_t Init(const std::string& strHeadImgName);
    // Frame 0's whole block of the entry with key, and frame 0's size. False
    // (outputs untouched) when the key is absent; any other failure raises.
    bool GetHeadImgData(int32_t key, std::vector<uint8_t>& ImgData, int32_t& ImgWidth, int32_t& ImgHeight);
    // The texture of frame 0 of the entry with key, or null; never raises.
    // Once the frame block has been split the four outputs are set from the
    // frame record, even when no texture results. The caller owns the texture.
    TexturePtr GetImgData_Ex(int32_t key, int32_t& ImgWidth, int32_t& ImgHeight, int32_t& tranX, int32_t& tranY);
    // A new opaque 32-bit bitmap of one colour; raises 6 when its pitch does
    // not fit 16 bits. Empty when a side is not above 0 and within the texture
    // limit, or it cannot be allocated.
    engine::FiBitmap GenerateImage32_Color(int16_t txtWidth, int16_t txtHeight, uint8_t xRed, uint8_t xGreen,
                                           uint8_t xBlue);
    // Closes the file and empties the index; Init may be called again.
    void Delete();

    const PackHeader& Header() const { return header_; }
    bool IsOpen() const { return file_.IsOpen(); }

private:
    // Splits a frame block into its colour and alpha images (the size argument
    // is not used). Raises 9 when a length field, or an image of non-zero
    // length, starts past the end of the block; an image that starts inside
    // the block but runs past its end is left out.
    void DecodeFrameImages(const std::vector<uint8_t>& block, int32_t size, engine::FiBitmap& colour,
                           engine::FiBitmap& alpha);
    const PackIndexEntry* FindKey(int32_t key) const;
    PackEntryHead ReadFrame0(int32_t key, bool& found);

    PackFile file_;
    PackHeader header_;
};

// The toolkit's shared reader, created on first use.
extern std::unique_ptr<UI_clsGetImg> UIGetImg;
UI_clsGetImg& SharedGetImg();
