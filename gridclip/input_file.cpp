// The search for an atlas input file by name.
#include "gridclip/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tavik/input/blank.h"
#include "textio/io.h"

namespace gridclip {

namespace {

// The inquiry by name: does a file of that name (trailing blanks dropped) exist? When it does
// not, `why` receives the system's reason.
bool file_exists(const textio::Text& name, std::string& why) {
  if (name.is_blank()) {
    throw textio::FatalIoError(" *** Fatal I/O error in INQUIRE: Bad file specification");
  }
  struct stat st {};
  if (::stat(std::string(name.trimmed()).c_str(), &st) == 0) return true;
  why = std::strerror(errno);
  return false;
}

}  // namespace

textio::Text find_input_file(const InputFileDialogue& dialogue) {
  textio::Text name(kFileNameLength);
  tavik::blank(name);
  name = dialogue.default_name;
  textio::write(textio::kConsole, dialogue.message);
  bool typed = false;
  std::string why;
  while (!file_exists(name, why)) {
    // A typed name is asked for again after the reason; the default name's absence is what
    // the question itself says.
    if (typed) {
      const std::string line = "cannot find file '" + std::string(name.trimmed()) + "': " + why;
      textio::write(textio::kConsole, "(/1x,'*** ',a,' ***')", line);
    }
    tavik::blank(name);
    // A name over 80 characters is asked again; "/" in column 1 stops whatever follows it.
    textio::ask_fitting(dialogue.question, name, "/");
    if (name[0] == '/') textio::stop(dialogue.stop_text);
    typed = true;
  }
  return name;
}

}  // namespace gridclip
