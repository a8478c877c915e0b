// Picture tests: the control fixture with a fake clock, and the sprite draws
// and device calls of one frame of a picture.
#pragma once

#include <memory>
#include <vector>

#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/core/UI_DeviceRecorder.h"

class PictureFixture : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        platform::Clock::Install(clock_);
        engine::ClearCallLog();
    }
    void TearDown() override {
        platform::Clock::Install(nullptr);
        ControlFixture::TearDown();
    }

    // One frame of the picture, recorded.
    static DeviceCallLog Frame(UI_clsPicture& p, bool bSkip = false) {
        ScopedDeviceCallLog log;
        DrawFrame([&] { p.Render(bSkip); });
        return log.Log;
    }

    // A shown picture of a solid w x h texture at (left, top).
    static void Place(UI_clsPicture& p, int w, int h, float left, float top, uint32_t argb = 0xFF2080C0u) {
        p.LoadFromTexture(Solid(w, h, argb), w, h);
        p.Left(left);
        p.Top(top);
    }

    std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>(5000);
};
