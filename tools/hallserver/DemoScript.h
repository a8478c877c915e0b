// The demo hall's script, scripts/demo.txt, compiled into the program.
#pragma once

namespace hallserver {
extern const char* const kDemoScript;
}
