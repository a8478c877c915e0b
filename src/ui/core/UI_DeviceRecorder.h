// The toolkit's device and sprite calls pass through here so that a test can
// record them in order. Without a recorder installed the calls go straight to
// the device or sprite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

// One sprite draw as the toolkit asked for it.
struct SpriteDrawCall {
    TexturePtr Texture;
    RECT Src;
    D3DVECTOR2 Scaling, Centre, Translation;
    float Rotation = 0;
    D3DCOLOR Color = 0;
    size_t CallIndex = 0;  // number of device calls recorded before it
};

struct DeviceCallLog {
    // Device calls as text, e.g. "SetRenderState(27,-1)", "BeginScene()".
    std::vector<std::string> Calls;
    std::vector<SpriteDrawCall> SpriteDraws;
};

// Installs a log (nullptr stops recording). Recording does not replace the
// real call: it is made afterwards on the device or sprite.
void InstallDeviceCallLog(DeviceCallLog* log);

class ScopedDeviceCallLog {
public:
    ScopedDeviceCallLog() { InstallDeviceCallLog(&Log); }
    ~ScopedDeviceCallLog() { InstallDeviceCallLog(nullptr); }
    ScopedDeviceCallLog(const ScopedDeviceCallLog&) = delete;
    ScopedDeviceCallLog& operator=(const ScopedDeviceCallLog&) = delete;
    DeviceCallLog Log;
};

// The device calls of the render pass on a device; a missing device raises
// error 91 (object not set) before anything is recorded.
class RecordingDevice {
public:
    explicit RecordingDevice(const DevicePtr& device);
    void BeginScene();
    void EndScene();
    void SetVertexShader(int32_t fvf);
    void SetRenderState(D3DRENDERSTATETYPE state, int32_t value);
    void SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, int32_t value);
    // Recorded as "SetTexture(stage,1)" with a texture, "SetTexture(stage,0)" without.
    void SetTexture(int32_t stage, const TexturePtr& texture);
    // Recorded as "DrawPrimitiveUP(type,count,colour of the first vertex)".
    void DrawPrimitiveUP(D3DPRIMITIVETYPE type, int32_t primitiveCount, const UIVertex* vertices, int32_t stride);

private:
    Direct3DDevice8& device_;
};

// The sprite's Draw, recorded first.
void SpriteDraw(D3DXSprite& sprite, const TexturePtr& texture, const RECT& src, const D3DVECTOR2& scaling,
                const D3DVECTOR2& centre, float rotation, const D3DVECTOR2& translation, D3DCOLOR color);
