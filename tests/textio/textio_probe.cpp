// A small program on the text layer for whole-program tests of run_program: one command per
// console line.
//   open N NAME | openold N NAME (a data file, to be read) | close N | write N TEXT |
//   many COUNT N TEXT (COUNT records of TEXT on unit N) |
//   trickle COUNT N TEXT (the same, one record a millisecond) |
//   stop TEXT | stopfailed TEXT | stopblank | internal | ask | int | pwd | pause |
//   compute SECONDS (a computation without I/O) | records N (every record of unit N read)
// PROBE_PRESS_RETURN=1 and PROBE_CHDIR=1 set the run options.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "textio/io.h"

int main(int /*argc*/, char** argv) {
  textio::RunOptions options;
  options.press_return_at_end = std::getenv("PROBE_PRESS_RETURN") != nullptr;
  options.chdir_to_program = std::getenv("PROBE_CHDIR") != nullptr;
  return textio::run_program(argv[0], options, [] {
    textio::Text line(200);
    for (;;) {
      textio::read_answer(line);
      std::string cmd(line.trimmed());
      std::size_t sp = cmd.find(' ');
      std::string word = cmd.substr(0, sp);
      std::string arg = sp == std::string::npos ? "" : cmd.substr(sp + 1);
      if (word == "open" || word == "openold") {
        std::size_t s2 = arg.find(' ');
        textio::open(std::stoi(arg.substr(0, s2)), arg.substr(s2 + 1),
                     word == "open" ? textio::OpenStatus::Unknown : textio::OpenStatus::Old);
      } else if (word == "write") {
        std::size_t s2 = arg.find(' ');
        textio::write(std::stoi(arg.substr(0, s2)), "(a)", arg.substr(s2 + 1));
      } else if (word == "stop") {
        textio::stop(arg);
      } else if (word == "compute") {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(arg));
        volatile double x = 0.0;
        while (std::chrono::steady_clock::now() < end) x = x + 1.0;
      } else if (word == "close") {
        textio::close(std::stoi(arg));
      } else if (word == "many" || word == "trickle") {
        std::size_t s2 = arg.find(' ');
        std::size_t s3 = arg.find(' ', s2 + 1);
        const int count = std::stoi(arg.substr(0, s2));
        const int unit = std::stoi(arg.substr(s2 + 1, s3 - s2 - 1));
        for (int i = 0; i < count; ++i) {
          textio::write(unit, "(a)", arg.substr(s3 + 1));
          if (word == "trickle") std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } else if (word == "stopfailed") {
        textio::stop_failed(arg);
      } else if (word == "internal") {
        throw std::logic_error("probe fault");
      } else if (word == "stopblank") {
        textio::stop();
      } else if (word == "ask") {
        textio::write(textio::kConsole, "(/1x,'Number of columns',t45,'==> ',$)");
        std::int32_t n = 0;
        textio::read_free(textio::kConsole, n);
        textio::write(textio::kConsole, "(1x,'got',i6)", n);
      } else if (word == "int") {
        std::int32_t n = 0;
        textio::read(textio::kConsole, "(i4)", n);
      } else if (word == "pwd") {
        textio::write(textio::kConsole, "(a)", std::filesystem::current_path().string());
      } else if (word == "records") {
        std::string record;
        while (textio::try_read_record(std::stoi(arg), record).ok()) {
        }
      } else if (word == "pause") {
        textio::pause(" <ret> to continue");
      }
    }
  });
}
