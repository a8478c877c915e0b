# Writes OUT, a C++ file defining hallserver::kDemoScript as the text of IN.
file(READ "${IN}" text)
string(FIND "${text}" ")script\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing delimiter")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; edit that file instead.\n#include \"hallserver/DemoScript.h\"\n\nnamespace hallserver {\nconst char* const kDemoScript = R\"script(${text})script\";\n}\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
