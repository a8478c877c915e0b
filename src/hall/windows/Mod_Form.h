// The hall's window table and window manager.
//
// For now: the tables, the window indexes, the layout reader and empty
// per-frame dispatch; building windows from the layout and dispatching their
// input come with the window manager itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsComboBox.h"
#include "ui/controls/UI_clsMenu.h"
#include "platform/WindowSystem.h"
#include "ui/core/UI_clsForm.h"

// One window-table entry. Slot 0 of every control array is a placeholder;
// controls count from 1.
struct FormInfo {
    std::shared_ptr<UI_clsForm> Form = std::make_shared<UI_clsForm>();
    std::vector<std::shared_ptr<UI_clsButton>> Buttons{std::make_shared<UI_clsButton>()};
    std::vector<std::shared_ptr<UI_clsComboBox>> ComboBoxs{std::make_shared<UI_clsComboBox>()};
};

extern std::vector<FormInfo> FormTable;  // entry 0 belongs to no window
extern std::vector<int16_t> FormZOrder;  // window indexes, bottom first
extern int16_t FormCount;
extern std::vector<std::shared_ptr<UI_clsMenu>> MenuTable;  // menus from 1

extern int16_t FormIndexHall, FormIndexExitQuery, FormIndexShop, FormIndexWarehouse, FormIndexPrize,
    FormIndexMsg, FormIndexPiFu, FormIndexReclaim, FormIndexLoadDownQuery, FormIndexBianKuangLeft,
    FormIndexBianKuangTop, FormIndexBianKuangRight, FormIndexBianKuangBottom;

// The main window (frmMain), loaded on first use. Start-up fills the hook;
// the hall reaches the main window through MainWindow(), which raises error
// 91 while the hook is empty.
extern std::function<platform::Window&()> MainWindowHook;
platform::Window& MainWindow();

// The standard base64 decoding of a file's text; "" when the file is missing.
std::string ReadBase64Text(const std::string& path);
// Draws, hit-tests and dispatches every hall window once per frame.
void DispatchUIEvents(int32_t& x, int32_t& y);
