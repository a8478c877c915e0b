// A decoded picture: 0xAARRGGBB pixels, rows top-down, straight alpha.
// Shared and never changed once made; a drawing layer may keep what it
// builds from the pixels (a surface) in Cache, once per picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct Picture {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Argb;
    uint32_t Pixel(int32_t x, int32_t y) const { return Argb.at(static_cast<size_t>(y) * Width + x); }
    mutable std::shared_ptr<void> Cache;
};

using PicturePtr = std::shared_ptr<const Picture>;

// Anything that shows one picture (a window's background, an image control).
class PictureHolder {
public:
    virtual ~PictureHolder() = default;
    virtual void SetPicture(PicturePtr picture) = 0;
    virtual PicturePtr GetPicture() const = 0;
};

// A holder that only keeps its picture (a control whose window is not built yet).
class PictureSlot : public PictureHolder {
public:
    void SetPicture(PicturePtr picture) override { picture_ = std::move(picture); }
    PicturePtr GetPicture() const override { return picture_; }

private:
    PicturePtr picture_;
};

}  // namespace platform
