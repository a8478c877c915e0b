// Window helpers of the hall. For now the exit question's entry point only.
#pragma once

#include <string_view>

// Shows the exit question for the kind "ExitRoom".
void ShowExitQuery(std::string_view kind);
