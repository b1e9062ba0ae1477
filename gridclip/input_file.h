// The search for an atlas input file: its default name, or a name asked until the file exists.
#pragma once

#include <string_view>

#include "textio/text.h"

namespace gridclip {

// The length of a file name.
inline constexpr std::size_t kFileNameLength = 80;

// What is said and asked while one atlas file is looked for.
struct InputFileDialogue {
  std::string_view default_name;  // looked for first, next to the program
  std::string_view message;       // format of the console message shown first
  std::string_view question;      // format of the prompt line for another name
  std::string_view stop_text;     // the run's stop text for an answer beginning with "/"
};

// Shows the message and returns the name of an existing file: the default name when such a
// file exists, otherwise the answer to the question, asked until a file of that name exists
// (a typed name that names none is followed by one console line with the reason).
// An answer whose first character is "/" stops the run with the stop text; a name of blanks
// is a fatal I/O error ("Bad file specification").
textio::Text find_input_file(const InputFileDialogue& dialogue);

}  // namespace gridclip
