// The search for an atlas input file by name.
#include "gridclip/input_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "tavik/input/blank.h"
#include "textio/io.h"

namespace gridclip {

namespace {

// The inquiry by name: does a file of that name (trailing blanks dropped) exist?
bool file_exists(const textio::Text& name) {
  if (name.is_blank()) {
    throw textio::FatalIoError(" *** Fatal I/O error in INQUIRE: Bad file specification");
  }
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(name.trimmed())), ec);
}

}  // namespace

textio::Text find_input_file(const InputFileDialogue& dialogue) {
  textio::Text name(kFileNameLength);
  tavik::blank(name);
  name = dialogue.default_name;
  textio::write(textio::kConsole, dialogue.message);
  while (!file_exists(name)) {
    tavik::blank(name);
    // A name over 80 characters is asked again; "/" in column 1 stops whatever follows it.
    textio::ask_fitting(dialogue.question, name, "/");
    if (name[0] == '/') textio::stop(dialogue.stop_text);
  }
  return name;
}

}  // namespace gridclip
