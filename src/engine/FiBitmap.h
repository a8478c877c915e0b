// Move-only owner of a FreeImage bitmap: unloads it when dropped.
//
// Where ownership passes to someone else, Release() hands the raw handle over
// explicitly; Get() lends it without giving it away.
#pragma once

#include <FreeImage.h>

#include <utility>

namespace engine {

class FiBitmap {
public:
    FiBitmap() = default;
    explicit FiBitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~FiBitmap() { Reset(); }

    FiBitmap(FiBitmap&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}
    FiBitmap& operator=(FiBitmap&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.bitmap_, nullptr));
        return *this;
    }
    FiBitmap(const FiBitmap&) = delete;
    FiBitmap& operator=(const FiBitmap&) = delete;

    FIBITMAP* Get() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }

    // Gives up ownership; the caller must unload the bitmap.
    [[nodiscard]] FIBITMAP* Release() { return std::exchange(bitmap_, nullptr); }

    void Reset(FIBITMAP* bitmap = nullptr) {
        if (bitmap_ != nullptr && bitmap_ != bitmap) FreeImage_Unload(bitmap_);
        bitmap_ = bitmap;
    }

    int Width() const { return bitmap_ ? static_cast<int>(FreeImage_GetWidth(bitmap_)) : 0; }
    int Height() const { return bitmap_ ? static_cast<int>(FreeImage_GetHeight(bitmap_)) : 0; }

private:
    FIBITMAP* bitmap_ = nullptr;
};

}  // namespace engine
