// Inner pieces the device, its rasteriser and the sprite share (not for
// callers of the engine).
#pragma once

#include <SDL.h>

#include <cstring>

#include "engine/D3D8.h"
#include "engine/ImageFile.h"

// The renderer a device draws with. Textures hold it weakly: once the device is
// gone the renderer has destroyed their SDL textures itself.
struct RenderContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // off-screen target
    // SDL's software renderer maps texture coordinates 0..1 onto texels
    // 0..w-1 (the others onto 0..w); textures carry one extra column and row
    // so that both come out texel-exact.
    bool software = false;
    // The device whose frame is being held back, and that frame's number.
    Direct3DDevice8* holder = nullptr;
    uint64_t heldFrame = 0;

    void ReadInfo() {
        SDL_RendererInfo info;
        software = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
    }

    ~RenderContext() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// One recorded call of a held-back frame, with everything that decides its pixels.
struct HeldCall {
    enum class Kind : uint8_t { Clear, Primitive, Sprite } kind = Kind::Clear;
    uint32_t flags = 0;  // Clear: its flags; Sprite: which optional arguments were given
    D3DCOLOR color = 0;
    int32_t type = 0, count = 0, stride = 0, fvf = 0;  // Primitive
    int32_t src[4] = {};             // Sprite: source rectangle
    float vectors[7] = {};           // Sprite: scaling, rotation centre, translation, rotation
    uint64_t textureSerial = 0, textureVersion = 0;
    // In the frame's bytes: Clear's rectangles; Primitive's render and stage
    // states (32 + 32 values) followed by its vertices.
    size_t dataBegin = 0, dataSize = 0;
    bool operator==(const HeldCall&) const = default;
};

struct HeldFrame {
    std::vector<HeldCall> calls;
    std::vector<unsigned char> data;
    int32_t outputW = 0, outputH = 0;
    bool operator==(const HeldFrame&) const = default;
};

struct FrameHold {
    HeldFrame current, shown;          // the frame being recorded; the frame on the screen
    std::vector<TexturePtr> textures;  // per call of `current`, kept alive until it is drawn
    bool open = false;                 // BeginScene started `current`
    bool drawnNow = false;             // `current` is drawn as it comes
    bool replaying = false;
    bool shownValid = false;           // `shown` is what the window holds
    int64_t skipped = 0;
};

namespace engine::detail {

// The sprite's drawing itself (D3DXSprite::Draw without holding back).
void DrawSpriteNow(Direct3DDevice8& device, const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
                   const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation, D3DCOLOR color);

[[noreturn]] inline void Fail(HRESULT code, const char* what) { throw D3DError(code, what); }

using engine::kMaxTextureSide;

// Row y of a 32-bit target surface.
inline uint32_t* TargetRow(SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

inline SDL_Color ToSdlColor(D3DCOLOR c) {
    return SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c),
                     static_cast<Uint8>(c >> 24)};
}

}  // namespace engine::detail
