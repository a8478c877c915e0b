// Direct3D 8 / D3DX 8 stand-in over SDL2's renderer.
//
// The toolkit draws through a device, managed textures and a D3DX sprite with
// the names and arguments of the 3D interface it was written for. This layer
// keeps those names and maps the few operations it needs onto SDL_Renderer:
//   - textures keep their A8R8G8B8 pixels in memory (rows top-down) and are
//     uploaded to the renderer when drawn after a change;
//   - pre-transformed triangles (DrawPrimitiveUP) and turned sprites go through
//     SDL_RenderGeometry, cut into one piece per texture repeat for wrap
//     addressing; upright one-colour quads and unturned sprites are drawn as
//     texel-exact copies (SDL_RenderCopy), one per repeat; point sampling,
//     source-alpha blending;
//   - on the software renderer, 1:1 copies and turned sprites are written
//     straight into the target's pixels instead (texel × tint, then source
//     alpha over the target, rounded to the nearest level), which spares SDL's
//     general blitter and triangle filler;
//   - texture creation from files and memory uses FreeImage with an exact
//     32-bit colour key and the given size (crop or pad, never scale).
// A device is made on an SDL window, or off-screen on a software renderer
// whose pixels tests read back. On a window the back buffer keeps its size
// and is stretched onto the window's drawing area, whatever size the window
// takes later (as a windowed device presents).
//
// Sections: constants and small types | errors | textures and surfaces |
//           device | sprite | D3DX object and free functions
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_FPoint;

// ---- constants and small types ----------------------------------------------

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086CU);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017CU);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086AU);
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59U);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005U);

// Colour packing of the type library: alpha in the top byte; -1 is opaque white.
constexpr int32_t D3DColorARGB(int a, int r, int g, int b) {
    return static_cast<int32_t>((static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
                                (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF));
}
constexpr int32_t D3DColorRGBA(int r, int g, int b, int a) { return D3DColorARGB(a, r, g, b); }

// The type library's memory copy.
void DXCopyMemory(void* dest, const void* src, size_t bytes);

enum D3DFORMAT : int32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
};

enum D3DPOOL : int32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };

enum D3DRESOURCETYPE : int32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3 };

enum D3DRENDERSTATETYPE : int32_t {
    D3DRS_SHADEMODE = 9,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_ALPHABLENDENABLE = 27,
};

enum D3DSHADEMODE : int32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };

enum D3DBLEND : int32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTCOLOR = 9,
};

enum D3DTEXTURESTAGESTATETYPE : int32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
};

enum D3DTEXTUREOP : int32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

enum D3DTA : int32_t { D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2 };

enum D3DTEXTUREADDRESS : int32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };

enum D3DPRIMITIVETYPE : int32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Vertex format bits (pre-transformed vertices only).
constexpr int32_t D3DFVF_XYZRHW = 0x004;
constexpr int32_t D3DFVF_DIFFUSE = 0x040;
constexpr int32_t D3DFVF_SPECULAR = 0x080;
constexpr int32_t D3DFVF_TEX1 = 0x100;
// 0x1C4: position + rhw, diffuse, specular, one texture coordinate pair (32 bytes).
constexpr int32_t D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

constexpr uint32_t D3DCLEAR_TARGET = 1;

constexpr int32_t D3DX_DEFAULT = -1;
constexpr int32_t D3DX_FILTER_NONE = 1;

// One vertex of format 0x1C4, fields in the device's order.
struct D3DTLVERTEX {
    float sx = 0, sy = 0, sz = 0, rhw = 1;
    D3DCOLOR color = 0xFFFFFFFFu;
    D3DCOLOR specular = 0;
    float tu = 0, tv = 0;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct D3DVECTOR2 {
    float x = 0, y = 0;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
    int32_t Usage = 0;
    D3DPOOL Pool = D3DPOOL_MANAGED;
    int32_t Size = 0;  // bytes of the level
    int32_t Width = 0;
    int32_t Height = 0;
};

struct D3DLOCKED_RECT {
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

struct D3DXIMAGE_INFO {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Depth = 1;
    int32_t MipLevels = 1;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

// 2D transforms of D3DX (row vectors, as the library multiplies them).
struct D3DXMATRIX {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DVECTOR2* D3DXVec2TransformCoord(D3DVECTOR2* out, const D3DVECTOR2* v, const D3DXMATRIX* m);
D3DVECTOR2* D3DXVec2Add(D3DVECTOR2* out, const D3DVECTOR2* a, const D3DVECTOR2* b);

// ---- errors -----------------------------------------------------------------

// A failing device or D3DX call; carries the result code the call would return.
class D3DError : public std::runtime_error {
public:
    D3DError(HRESULT code, const std::string& what) : std::runtime_error(what), code_(code) {}
    HRESULT Code() const { return code_; }

private:
    HRESULT code_;
};

// ---- textures and surfaces --------------------------------------------------

class Direct3DDevice8;
class Direct3DSurface8;
struct RenderContext;  // the SDL renderer a device and its textures share
struct FrameHold;      // a device's held-back frame and the frame it showed last

// A managed texture: one level of A8R8G8B8 texels kept in memory.
class Direct3DTexture8 : public std::enable_shared_from_this<Direct3DTexture8> {
public:
    // Made by the D3DX functions below; width and height are 1..16384.
    Direct3DTexture8(std::weak_ptr<RenderContext> ctx, int32_t width, int32_t height, int32_t usage, D3DFORMAT format,
                     D3DPOOL pool);
    ~Direct3DTexture8();
    Direct3DTexture8(const Direct3DTexture8&) = delete;
    Direct3DTexture8& operator=(const Direct3DTexture8&) = delete;

    // Only level 0 exists; asking for a deeper level fails.
    int32_t GetLevelCount() const { return 1; }
    void GetLevelDesc(int32_t level, D3DSURFACE_DESC& desc) const;
    std::shared_ptr<Direct3DSurface8> GetSurfaceLevel(int32_t level);
    // rect null locks the whole level; flags are accepted and ignored.
    void LockRect(int32_t level, D3DLOCKED_RECT& locked, const RECT* rect, int32_t flags);
    void UnlockRect(int32_t level);

    // Direct access for this layer and tests (rows top-down, 0xAARRGGBB).
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    std::vector<uint32_t>& MutablePixels();  // marks the texture changed
    bool IsLocked() const { return locked_; }
    // True when the texture was made for the device drawing with ctx.
    bool BelongsTo(const std::shared_ptr<RenderContext>& ctx) const { return ctx && ctx_.lock() == ctx; }
    // Tells textures apart across frames: a number no other texture of this run
    // has, and a count of the changes of its texels.
    uint64_t Serial() const { return serial_; }
    uint64_t Version() const { return version_; }
    // Marks the texture as drawn by the held-back frame `frame` (see
    // Direct3DDevice8::SetSkipUnchangedFrames).
    void HeldBy(uint64_t frame) { heldFrame_ = frame; }

    // The renderer's copy, uploaded first when the texels changed; null when
    // the texture belongs to another device or the upload failed.
    SDL_Texture* Upload(const std::shared_ptr<RenderContext>& ctx);

private:
    std::weak_ptr<RenderContext> ctx_;
    int32_t width_, height_, usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    // Before the texels change: a held-back frame that draws this texture is
    // drawn first, with the texels it was given.
    void BeforeChange();

    std::vector<uint32_t> pixels_;
    bool locked_ = false;
    bool dirty_ = true;
    SDL_Texture* sdl_ = nullptr;
    uint64_t serial_ = 0, version_ = 0, heldFrame_ = 0;
};

// Level 0 of a texture seen as a surface.
class Direct3DSurface8 {
public:
    explicit Direct3DSurface8(std::shared_ptr<Direct3DTexture8> owner) : owner_(std::move(owner)) {}
    void GetDesc(D3DSURFACE_DESC& desc) const { owner_->GetLevelDesc(0, desc); }
    void LockRect(D3DLOCKED_RECT& locked, const RECT* rect, int32_t flags) { owner_->LockRect(0, locked, rect, flags); }
    void UnlockRect() { owner_->UnlockRect(0); }
    const std::shared_ptr<Direct3DTexture8>& Texture() const { return owner_; }

private:
    std::shared_ptr<Direct3DTexture8> owner_;
};

using TexturePtr = std::shared_ptr<Direct3DTexture8>;

// ---- device -----------------------------------------------------------------

class Direct3DDevice8 {
public:
    // A device drawing into an SDL window (its renderer presents to the window)
    // with a width × height back buffer; 0 takes the window's present size.
    // Both makers return null when no renderer can be made.
    static std::shared_ptr<Direct3DDevice8> CreateWindowed(SDL_Window* window, int32_t width = 0,
                                                           int32_t height = 0);
    // An off-screen device: a width × height ARGB target on a software renderer.
    static std::shared_ptr<Direct3DDevice8> CreateOffscreen(int32_t width, int32_t height);
    ~Direct3DDevice8();
    Direct3DDevice8(const Direct3DDevice8&) = delete;
    Direct3DDevice8& operator=(const Direct3DDevice8&) = delete;

    // Fits the back buffer to the window's present size first.
    void BeginScene();
    void EndScene();
    // Unchanged frames (the hall's main window): while on, the drawing between
    // BeginScene and Present is held back and recorded; Present draws and shows
    // it only when it differs from the frame shown last (its calls, states and
    // the texels of its textures), or when that frame was lost. Reading the
    // target, or changing a texture the held frame draws, draws the frame at
    // once.
    void SetSkipUnchangedFrames(bool on);
    // The window lost its contents: the next Present draws and shows.
    void InvalidateFrame();
    int64_t FramesSkipped() const;
    // Fills the target (or the given rectangles) with colour; z and stencil are ignored.
    void Clear(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z, int32_t stencil);
    // Shows the frame (windowed) and writes it as PNG while the frame-dump switch is on.
    void Present(const RECT* src, const RECT* dest, int32_t destWindow, const void* dirtyRegion);
    HRESULT TestCooperativeLevel() const { return D3D_OK; }

    void SetRenderState(D3DRENDERSTATETYPE state, int32_t value);
    int32_t GetRenderState(D3DRENDERSTATETYPE state) const;
    void SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, int32_t value);
    int32_t GetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
    void SetTexture(int32_t stage, TexturePtr texture);
    TexturePtr GetTexture(int32_t stage) const;
    // The vertex format of the following DrawPrimitiveUP calls.
    void SetVertexShader(int32_t fvf);
    int32_t GetVertexShader() const { return fvf_; }

    // Draws pre-transformed vertices from memory. Triangle types use the stage-0
    // texture (or the vertex colours alone when none is set); line and point
    // types draw in the first vertex's colour.
    void DrawPrimitiveUP(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices, int32_t stride);

    // The back buffer's size.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The pixels shown, as 0xAARRGGBB, rows top-down: the back buffer off-screen,
    // the window's drawing area (the back buffer stretched) on a window.
    void OutputSize(int32_t& width, int32_t& height) const;
    std::vector<uint32_t> ReadPixels() const;
    uint32_t ReadPixel(int32_t x, int32_t y) const;
    // Writes the current target as a PNG file; false when it cannot be written.
    bool SaveFramePng(const std::string& path) const;
    // Frame-dump switch: while a path is set, every Present writes the frame there.
    // HALL_FRAME_PNG in the environment sets it when the device is made.
    void SetFrameDumpPath(std::string path) { dumpPath_ = std::move(path); }

    // For this layer: the renderer textures are uploaded to and drawn with.
    const std::shared_ptr<RenderContext>& Context() const { return ctx_; }
    // Draws indexed triangles (positions in pixels, texture coordinates 0..1)
    // with an SDL blend mode; texture null draws the vertex colours.
    void DrawGeometry(Direct3DTexture8* texture, const SDL_Vertex* vertices, int count, const int* indices,
                      int indexCount, int sdlBlendMode);
    // Copies a texel rectangle to a pixel rectangle, turned by angle degrees
    // (clockwise) about centre (relative to dst), tinted; texel-exact at 1:1.
    void CopyTexture(Direct3DTexture8* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                     const SDL_FPoint* centre, int sdlFlip, D3DCOLOR tint, int sdlBlendMode);
    // Draws one triangle; texture coordinates outside 0..1 follow the address
    // modes. halfPixel: attributes are taken at the pixel's corner, as the
    // device samples pre-transformed vertices (false: at its centre).
    void DrawTriangle(const D3DTLVERTEX (&tri)[3], Direct3DTexture8* texture, int sdlBlendMode, bool halfPixel,
                      int32_t addressU, int32_t addressV);

    // Inverse map of a turned sprite: the texel coordinate seen at target point
    // (X, Y) is (u0 + ux X + uy Y, v0 + vx X + vy Y).
    struct TexelMap {
        double u0, ux, uy, v0, vx, vy;
    };
    // Draws the texels [part.x, part.x + part.w) × [part.y, part.y + part.h) of
    // texture wherever map sends a pixel centre inside bounds onto them, tinted
    // and alpha-blended, straight into a software target. False (nothing drawn)
    // when the target cannot be written directly; the caller then draws it.
    bool DrawMappedSprite(Direct3DTexture8* texture, const SDL_Rect& part, const TexelMap& map,
                          const SDL_FRect& bounds, D3DCOLOR tint);

    // The engine's own sprite hands its draws over while a frame is held back.
    bool Holding() const;
    void HoldSprite(const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
                    const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation, D3DCOLOR color);
    // Draws what the held frame recorded so far; the rest of the frame is drawn as it comes.
    void DrawHeldCalls();

private:
    Direct3DDevice8() = default;
    void ClearNow(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color);
    // Checks a DrawPrimitiveUP call; gives its vertex count.
    int32_t CheckPrimitive(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices, int32_t stride) const;
    void DrawPrimitiveNow(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices, int32_t stride);
    void OpenHeldFrame();
    // Closes the held frame at Present; true when it must be shown.
    bool FinishHeldFrame();
    // Scales drawing from the back buffer onto the window's present size.
    void FitToWindow();
    // The target's pixels when this layer may write them itself (software
    // renderer drawing to its own surface without viewport, clip or scale);
    // pending renderer commands are run first. Null otherwise.
    SDL_Surface* DirectTarget();
    bool CopyDirect(Direct3DTexture8* texture, const SDL_Rect& src, const SDL_FRect& dst, D3DCOLOR tint,
                    int blendMode);
    int CurrentBlendMode() const;
    bool DrawAlignedQuad(const D3DTLVERTEX (&v)[4], Direct3DTexture8* texture, int blendMode);

    std::shared_ptr<RenderContext> ctx_;
    int32_t width_ = 0, height_ = 0;
    bool inScene_ = false;
    int32_t fvf_ = 0;
    int32_t renderStates_[32] = {};
    int32_t stageStates_[32] = {};
    TexturePtr texture_;
    std::string dumpPath_;
    std::unique_ptr<FrameHold> hold_;  // set while unchanged frames are skipped
};

using DevicePtr = std::shared_ptr<Direct3DDevice8>;

// ---- sprite -------------------------------------------------------------------

// The D3DX sprite: draws a rectangle of a texture scaled about its top-left
// corner, turned about a centre, moved, and tinted; always alpha-blended.
class D3DXSprite {
public:
    explicit D3DXSprite(DevicePtr device) : device_(std::move(device)) {}
    void Begin() { begun_ = true; }
    void End() { begun_ = false; }
    // srcRect null draws the whole texture; a source rectangle reaching past the
    // texture is clipped to it (the visible part stays where it would have been).
    // scaling null is (1, 1), rotationCenter and translation null are (0, 0);
    // rotation in radians, clockwise on the screen for positive values.
    void Draw(const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
              const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation, D3DCOLOR color);
    void OnLostDevice() {}
    void OnResetDevice() {}
    const DevicePtr& Device() const { return device_; }

private:
    DevicePtr device_;
    bool begun_ = false;
};

using SpritePtr = std::shared_ptr<D3DXSprite>;

// ---- D3DX object and free functions ----------------------------------------------

// Textures are made at exactly the size asked (no power-of-two rounding).
// levels, usage and filters are accepted; only level 0 exists. The format must
// be A8R8G8B8 or X8R8G8B8 (or unknown for the file loaders); texels are always
// kept as A8R8G8B8.
TexturePtr D3DXCreateTexture(const DevicePtr& device, int32_t width, int32_t height, int32_t levels, int32_t usage,
                             D3DFORMAT format, D3DPOOL pool);

// width/height D3DX_DEFAULT (or 0) take the image's size; any other size crops
// the image or pads it with transparent black, never scales. Texels equal to
// colorKey (exact 32-bit ARGB, 0 = no key) become transparent black.
TexturePtr D3DXCreateTextureFromFileEx(const DevicePtr& device, const std::string& path, int32_t width, int32_t height,
                                       int32_t mipLevels, int32_t usage, D3DFORMAT format, D3DPOOL pool, int32_t filter,
                                       int32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                       void* palette);
TexturePtr D3DXCreateTextureFromFileInMemoryEx(const DevicePtr& device, const void* data, size_t length, int32_t width,
                                               int32_t height, int32_t mipLevels, int32_t usage, D3DFORMAT format,
                                               D3DPOOL pool, int32_t filter, int32_t mipFilter, D3DCOLOR colorKey,
                                               D3DXIMAGE_INFO* srcInfo, void* palette);
SpritePtr D3DXCreateSprite(const DevicePtr& device);

// The D3DX8 object the toolkit holds; its members forward to the functions above.
class D3DX8 {
public:
    SpritePtr CreateSprite(const DevicePtr& device) { return D3DXCreateSprite(device); }
    TexturePtr CreateTexture(const DevicePtr& device, int32_t width, int32_t height, int32_t levels, int32_t usage,
                             D3DFORMAT format, D3DPOOL pool) {
        return D3DXCreateTexture(device, width, height, levels, usage, format, pool);
    }
    TexturePtr CreateTextureFromFileEx(const DevicePtr& device, const std::string& path, int32_t width, int32_t height,
                                       int32_t mipLevels, int32_t usage, D3DFORMAT format, D3DPOOL pool,
                                       int32_t filter, int32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                       void* palette) {
        return D3DXCreateTextureFromFileEx(device, path, width, height, mipLevels, usage, format, pool, filter,
                                           mipFilter, colorKey, srcInfo, palette);
    }
    TexturePtr CreateTextureFromFileInMemoryEx(const DevicePtr& device, const void* data, size_t length,
                                               int32_t width, int32_t height, int32_t mipLevels, int32_t usage,
                                               D3DFORMAT format, D3DPOOL pool, int32_t filter, int32_t mipFilter,
                                               D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, void* palette) {
        return D3DXCreateTextureFromFileInMemoryEx(device, data, length, width, height, mipLevels, usage, format, pool,
                                                   filter, mipFilter, colorKey, srcInfo, palette);
    }
};

using D3DX8Ptr = std::shared_ptr<D3DX8>;
