// The input-method window: places the system input method's composition
// window at the focused text box's caret, and keeps the composition string
// and the candidate page for a drawn window of its own (which the hall never
// shows: Render draws nothing). The window-message handlers are the interface
// for a window procedure that forwards input-method messages.
//
// What the system offers beyond the composition window's place (layouts,
// conversion modes, candidate lists) comes through platform::InputMethod; the
// SDL service answers those as a system without an input method.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"

class UI_clsIME : public UIImeBar {
public:
    UI_clsIME();
    ~UI_clsIME() override;

    // Reading a false Visible first switches away from input-method layouts.
    bool GetVisible() override;
    void SetVisible(bool value) override { visible_ = value; }

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // A changed Left or Top moves the composition window there.
    void SetLeft(float value) override;
    void SetTop(float value) override;
    // A changed Width or Height rebuilds the window quad.
    void SetWidth(int32_t value);
    void SetHeight(int32_t value);

    void Create(float left, float top, float width, float height) override;
    // Shows the window with a fresh image while there is a composition.
    void DrawIME();
    void Render() override {}
    void DisableIME();
    void EnableIME() { ImeState = true; }
    void NextIME();
    void SharpIME(int32_t hwnd);
    void SymbolIME(int32_t hwnd);
    bool GetIMEState() const { return ImeState; }
    std::string GetIMEStr() const { return {}; }
    const std::string& GetIMECompStr() const { return CompositionText; }
    const std::string& GetIMEresultStr() const { return ResultText; }
    bool IfIMESharp() const { return SharpFlag; }
    bool IfIMESymbol() const { return SymbolFlag; }
    std::string GetCurCandString() const { return {}; }

    bool OnWM_INPUTLANGCHANGEREQUEST();
    bool OnWM_INPUTLANGCHANGE(int32_t hwnd);
    bool OnWM_IME_NOTIFY(int32_t hwnd, int32_t wParam);
    bool OnWM_IME_COMPOSITION(int32_t hwnd, int32_t lParam);
    // Fills CandidateList with "1.", "2.", ... and the candidates of the page.
    int32_t GetCandidateString(int32_t hwnd);

    void Delete() override { ClearList(); }
    void ClearList();

    bool ImeState = false;
    std::string CompositionText;  // the composition and "|"
    std::string ResultText;
    bool SharpFlag = false;
    bool SymbolFlag = false;

    // ---- read-only views (tests) ----
    const std::vector<std::string>& CandidateList() const { return candidateList_; }
    int32_t TextWidthMax() const { return textWidthMax_; }
    const TexturePtr& ImeTexture() const { return imeTexture_; }
    const UIVertex* WindowVertices() const { return windowVertices_; }

private:
    void ImeTextToTexture();
    void PlaceCompositionWindow(int32_t x, int32_t y);
    void ReadConversionStatus(int32_t hwnd);
    void BuildWindowVertices(int32_t width);

    std::vector<std::string> candidateList_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t textWidthMax_ = 0;
    UIVertex windowVertices_[4];
    TexturePtr imeTexture_;
};
