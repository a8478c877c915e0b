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

    void ReadInfo() {
        SDL_RendererInfo info;
        software = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
    }

    ~RenderContext() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

namespace engine::detail {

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
