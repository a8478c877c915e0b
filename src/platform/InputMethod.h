// The system input method as the toolkit's input-method window uses it:
// where the composition window stands, the keyboard layouts, the conversion
// modes and the composition and candidate buffers.
//
// SDL offers only the composition window's place (SDL_SetTextInputRect); it
// does not tell or switch keyboard layouts, conversion modes or candidate
// lists, so the SDL service answers those as a system without an input method.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class InputMethod {
public:
    virtual ~InputMethod() = default;
    // Puts the composition window of the window's input method at (x, y).
    virtual void SetCompositionWindow(int32_t hWnd, int32_t x, int32_t y) = 0;
    // Whether the active keyboard layout is an input method, and switching to the next one.
    virtual bool ActiveLayoutIsInputMethod() = 0;
    virtual void ActivateNextLayout() = 0;
    // Number of installed keyboard layouts.
    virtual int32_t LayoutCount() = 0;
    // Presses an input-method hot key (17 shape, 18 symbol) for the window.
    virtual void SimulateHotKey(int32_t hWnd, int32_t hotKey) = 0;
    // Conversion and sentence mode bits; false when there is no input context.
    virtual bool ConversionStatus(int32_t hWnd, int32_t& conversion, int32_t& sentence) = 0;
    // The composition (index 8) or result (index 2048) string, code-page-936 bytes.
    virtual std::string CompositionBytes(int32_t hWnd, int32_t index) = 0;
    // The candidate list as the system lays it out: a header of 24 bytes (size,
    // style, count, selection, page start at 16, page size at 20), then one
    // 32-bit offset per candidate, then the zero-ended candidate texts.
    virtual std::vector<uint8_t> CandidateList(int32_t hWnd) = 0;

    static InputMethod& Current();
    static void Install(std::shared_ptr<InputMethod> service);
};

class SdlInputMethod : public InputMethod {
public:
    void SetCompositionWindow(int32_t hWnd, int32_t x, int32_t y) override;
    bool ActiveLayoutIsInputMethod() override { return false; }
    void ActivateNextLayout() override {}
    int32_t LayoutCount() override { return 1; }
    void SimulateHotKey(int32_t, int32_t) override {}
    bool ConversionStatus(int32_t, int32_t&, int32_t&) override { return false; }
    std::string CompositionBytes(int32_t, int32_t) override { return {}; }
    std::vector<uint8_t> CandidateList(int32_t) override { return {}; }
};

// Records the placements and hands out the buffers a test gives it.
class FakeInputMethod : public InputMethod {
public:
    struct Placement {
        int32_t hWnd, X, Y;
    };
    void SetCompositionWindow(int32_t hWnd, int32_t x, int32_t y) override { Placements.push_back({hWnd, x, y}); }
    bool ActiveLayoutIsInputMethod() override { return Layouts.at(ActiveLayout); }
    void ActivateNextLayout() override { ActiveLayout = (ActiveLayout + 1) % Layouts.size(); }
    int32_t LayoutCount() override { return static_cast<int32_t>(Layouts.size()); }
    void SimulateHotKey(int32_t, int32_t hotKey) override { HotKeys.push_back(hotKey); }
    bool ConversionStatus(int32_t, int32_t& conversion, int32_t& sentence) override {
        conversion = Conversion;
        sentence = 0;
        return true;
    }
    std::string CompositionBytes(int32_t, int32_t index) override {
        return index == 8 ? Composition : index == 2048 ? Result : std::string();
    }
    std::vector<uint8_t> CandidateList(int32_t) override { return Candidates; }

    std::vector<Placement> Placements;
    std::vector<bool> Layouts{false};  // true: that layout is an input method
    size_t ActiveLayout = 0;
    std::vector<int32_t> HotKeys;
    int32_t Conversion = 0;
    std::string Composition, Result;
    std::vector<uint8_t> Candidates;
};

}  // namespace platform
