// `openit`: the file-open dialogue of untabber.
#include "untabber/openit.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tavik/input/blank.h"
#include "textio/io.h"

namespace untabber {

namespace {

namespace fs = std::filesystem;

// Files this routine has connected, by unit. Opening a file that is still open on another
// unit (the input named again as the output) would truncate it before it is read.
std::vector<std::pair<int, fs::path>>& opened_files() {
  static std::vector<std::pair<int, fs::path>> files;
  return files;
}

bool open_on_another_unit(const std::string& file, int unit) {
  for (const auto& [other_unit, path] : opened_files()) {
    std::error_code ec;
    if (other_unit != unit && textio::is_open(other_unit) && fs::equivalent(path, file, ec)) {
      return true;
    }
  }
  return false;
}

void remember(int unit, const std::string& file) {
  std::error_code ec;
  fs::path path = fs::absolute(file, ec);
  std::erase_if(opened_files(), [unit](const auto& e) { return e.first == unit; });
  opened_files().emplace_back(unit, ec ? fs::path(file) : path);
}

}  // namespace

void openit(textio::Text& name, char status_letter, int unit) {
  tavik::blank(name);
  textio::OpenStatus status;
  switch (std::toupper(static_cast<unsigned char>(status_letter))) {
    case 'O':
      status = textio::OpenStatus::Old;
      break;
    case 'N':
      status = textio::OpenStatus::New;
      break;
    case 'U':
      status = textio::OpenStatus::Unknown;
      break;
    case 'S':
      status = textio::OpenStatus::Scratch;
      break;
    default:
      textio::write(textio::kConsole, "(/T2,'*** INCORRECT FILE TYPE ***'/)");
      textio::pause(" ");
      textio::stop_failed(" ");
  }

  for (;;) {
    // A name longer than 40 characters is refused and asked again; "/" in column 1 ends the
    // run whatever follows it.
    textio::ask_fitting("(1X,'File name (/ to exit)',T45,'==> ',$)", name, "/");
    if (name[0] == '/') textio::stop(" ");
    const std::string file(name.trimmed());

    if (open_on_another_unit(file, unit)) {
      textio::write(textio::kConsole,
                    "(/1X,'*** FILE IS ALREADY OPEN: INPUT AND OUTPUT MUST BE ',"
                    "'DIFFERENT FILES. TRY AGAIN OR BAILOUT ***')");
      continue;
    }
    if (status == textio::OpenStatus::Old || status == textio::OpenStatus::Scratch) {
      const textio::IoResult opened = textio::try_open(unit, file, status);
      if (opened.ok()) break;
      // The system's reason (a missing file, a FIFO or device where a regular file is read)
      // follows the refusal, so the user knows what to change.
      textio::write(textio::kConsole,
                    "(/1X,'*** FILE CANNOT BE OPENED. TRY AGAIN OR BAILOUT',' ***')");
      textio::write(textio::kConsole, "(1x,'*** ',a,' ***')", opened.message);
      continue;
    }
    textio::open(unit, file, status);  // no error branch: a failure ends the run
    break;
  }
  remember(unit, std::string(name.trimmed()));
}

}  // namespace untabber
