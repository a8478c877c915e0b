/*
 * Records each device and sprite call of the render pass into a log that a test installs, then
 * makes the real call, so the log keeps the order in which calls were issued. RecordingDevice
 * binds a device reference once, at construction; each of its methods appends a text form built by
 * CallText before forwarding. SpriteDraw instead keeps a structured record and notes how many
 * device calls came before it, so a test can place sprite draws among the device calls. One global
 * pointer serves every recorder.
 */
#include "ui/core/UI_DeviceRecorder.h"

#include <initializer_list>

#include "base/RuntimeError.h"

namespace {

// Shared by every RecordingDevice and SpriteDraw; nullptr means nothing is recorded.
DeviceCallLog* g_log = nullptr;

// The call's text is built only while a log is installed: the render pass
// runs every frame and must not allocate.
template <typename MakeText>
void Record(MakeText&& text) {
    if (g_log) g_log->Calls.push_back(text());
}

// "Name(a,b,...)".
std::string CallText(const char* name, std::initializer_list<int64_t> args) {
    std::string text = name;
    text += '(';
    for (int64_t a : args) {
        // A comma goes in only once an argument has been written, e.g. {27,-1} gives
        // "SetRenderState(27,-1)", and an empty list gives "Name()".
        if (text.back() != '(') text += ',';
        text += std::to_string(a);
    }
    text += ')';
    return text;
}

Direct3DDevice8& Deref(const DevicePtr& device) {
    // device_ is a reference, so a null device has to fail here, before any call could be
    // recorded.
    if (!device) throw RuntimeError(kErrObjectNotSet, "the toolkit has no device");
    return *device;
}

}  // namespace

void InstallDeviceCallLog(DeviceCallLog* log) { g_log = log; }

RecordingDevice::RecordingDevice(const DevicePtr& device) : device_(Deref(device)) {}

void RecordingDevice::BeginScene() {
    Record([] { return std::string("BeginScene()"); });
    device_.BeginScene();
}

void RecordingDevice::EndScene() {
    Record([] { return std::string("EndScene()"); });
    device_.EndScene();
}

void RecordingDevice::SetVertexShader(int32_t fvf) {
    Record([&] { return CallText("SetVertexShader", {fvf}); });
    device_.SetVertexShader(fvf);
}

void RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, int32_t value) {
    Record([&] { return CallText("SetRenderState", {state, value}); });
    device_.SetRenderState(state, value);
}

void RecordingDevice::SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, int32_t value) {
    Record([&] { return CallText("SetTextureStageState", {stage, type, value}); });
    device_.SetTextureStageState(stage, type, value);
}

void RecordingDevice::SetTexture(int32_t stage, const TexturePtr& texture) {
    // Only whether a texture is present goes into the log, not which texture it is.
    Record([&] { return CallText("SetTexture", {stage, texture ? 1 : 0}); });
    device_.SetTexture(stage, texture);
}

void RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, int32_t primitiveCount, const UIVertex* vertices,
                                      int32_t stride) {
    // This reads vertices[0], so while a log is installed a caller must pass at least one vertex.
    Record([&] { return CallText("DrawPrimitiveUP", {type, primitiveCount, vertices[0].Color}); });
    device_.DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

void SpriteDraw(D3DXSprite& sprite, const TexturePtr& texture, const RECT& src, const D3DVECTOR2& scaling,
                const D3DVECTOR2& centre, float rotation, const D3DVECTOR2& translation, D3DCOLOR color) {
    // CallIndex is the count of device calls already logged, e.g. 3 means this draw came after the
    // third call.
    if (g_log) g_log->SpriteDraws.push_back({texture, src, scaling, centre, translation, rotation, color, g_log->Calls.size()});
    sprite.Draw(texture, &src, &scaling, &centre, rotation, &translation, color);
}
