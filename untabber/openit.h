// `openit`: asks for a file name and opens it on a unit with the status a letter gives.
#pragma once

#include "textio/text.h"

namespace untabber {

// Status letters: O old (must exist), N new, U unknown (opened or created), S scratch, in
// either case. Asks "File name (/ to exit)" until the file is open and returns its name in
// `name` (40 characters); "/" as the name stops the program. Another letter stops the program
// with "*** INCORRECT FILE TYPE ***".
void openit(textio::Text& name, char status_letter, int unit);

}  // namespace untabber
