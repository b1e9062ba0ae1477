// The console window settings that tavik supplies to its console window when it opens.
//
// A terminal has no window: the stack size is honoured (the main program runs on a thread with
// that stack); the other values are kept as the program's own constants for a windowed console.
#pragma once

#include <cstdint>

#include "textio/text.h"

namespace tavik {

// Stack of the computation thread that runs the main program, in bytes (32 MiB).
std::int64_t getStackSize();
// Several document windows (0: no).
std::int32_t getMdiMode();
// Open the window maximised (0: no).
std::int32_t getShowMaximized();
// Ask whether to save the console text when the window closes (0: no).
std::int32_t promptSaveOnExit();
// Window width and height in pixels.
std::int32_t getMainWindowWidth();
std::int32_t getMainWindowHeight();
// Console font size in points.
std::int32_t defaultFontSize();
// Console font family, assigned into `family` (blank-padded to its length).
void defaultFontFamily(textio::Text& family);
// Save the whole console text to the console transcript file when the window closes (1: yes).
std::int32_t autoSave();
// Close the window when the program ends (0: no).
std::int32_t closeOnProgramFinish();

}  // namespace tavik
