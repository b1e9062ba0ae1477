// The ten console window settings of tavik.
#include "tavik/driver/console_settings.h"

namespace tavik {

// Answers each window setting with a fixed constant that depends on no state of the run; the font
// family is assigned into the caller's text, while the others are returned.
std::int64_t getStackSize() { return 33554432; }
std::int32_t getMdiMode() { return 0; }
std::int32_t getShowMaximized() { return 0; }
std::int32_t promptSaveOnExit() { return 0; }
std::int32_t getMainWindowWidth() { return 1250; }
std::int32_t getMainWindowHeight() { return 800; }
std::int32_t defaultFontSize() { return 14; }
void defaultFontFamily(textio::Text& family) { family = "Monaco"; }
std::int32_t autoSave() { return 1; }
std::int32_t closeOnProgramFinish() { return 0; }

}  // namespace tavik
