// Window helpers of the hall: the exit question's entry point and the
// executable's picture resources (button faces, ticks, marks, backgrounds,
// the logo) for the ordinary windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Picture.h"

// Shows the exit question for the kind "ExitRoom".
void ShowExitQuery(std::string_view kind);

// The picture resource of that id and type ("GIF"), decoded by content (GIF
// or JPEG). Raises RuntimeError 326 for an unknown resource and 481 for data
// that is no picture.
platform::PicturePtr LoadResPicture(int32_t id, std::string_view type);

// Puts the picture resource into target's picture. Each step is trapped on
// its own: a failure is logged under "SaveFileFromRes" and the target keeps
// the picture it had.
void SaveFileFromRes(int32_t id, std::string_view type, platform::PictureHolder& target);

// The background picture of an ordinary window drawn for it (resources/FORM/<name>.jpg);
// RuntimeError 326 when there is none.
platform::PicturePtr LoadFormPicture(std::string_view name);

// The program's logo at 48, 32 or 16 pixels; nullptr for another size.
platform::PicturePtr LogoPicture(int32_t size);

// The system version record FormIconLoad returns.
struct WinVersionInfo {
    uint32_t dwOSVersionInfoSize = 0;
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    std::string szCSDVersion;
    std::string VersionName;
};

// The login window's icon, read from below the login layer (filled at start-up).
extern std::function<platform::PicturePtr()> LoginFormIcon;

// Gives the main window the login window's icon. There is no system version
// to ask here, so the record is that of a failed query: size 148, zeros,
// "Failed".
WinVersionInfo FormIconLoad();
