// The top of every program: the run, its stop or fatal I/O error, and the closing of units.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <exception>
#include <optional>
#include <string>

#include "textio/console.h"
#include "textio/io.h"
#include "textio/io_lock.h"

namespace textio {

namespace {

std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The working directory becomes the folder that holds the program, so that relative file
// names are found next to it. Left unchanged when that folder cannot be found.
void change_to_program_folder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string folder;
  if (n > 0) {
    folder = folder_of(std::string(buf, static_cast<std::size_t>(n)));
  } else if (argv0 != nullptr) {
    folder = folder_of(argv0);
  }
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    // Nothing to do: the program then looks for its files in the current folder.
  }
}

// Shows a stop or error text on the console as a line of its own.
void console_line(const std::string& text) {
  const detail::IoLock lock(detail::io_mutex());
  detail::Console& c = detail::console();
  c.start_line();
  c.line(text);
}

}  // namespace

void prepare_console() {
  // A standard descriptor that is closed gets /dev/null opened the other way round (read-only
  // for an output, write-only for standard input): it is taken, so no file of the run lands on
  // it, and its use fails as on a closed descriptor (EBADF). Taken in order, so each open gets
  // the lowest free descriptor, which is the one to fill.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    // Without /dev/null, the root folder: neither read nor written through a descriptor.
    if (held < 0) held = ::open("/", O_RDONLY | O_DIRECTORY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
  // A console pipe whose reader has gone makes writes fail with EPIPE instead of ending the
  // program: the console then cannot be written, and the run writes its files.
  ::signal(SIGPIPE, SIG_IGN);
}

int run_program(const char* argv0, const RunOptions& options, const std::function<void()>& body) {
  prepare_console();
  watch_interrupts();
  detail::mark_run_started();
  if (options.chdir_to_program) change_to_program_folder(argv0);
  int status = kExitDone;
  std::optional<ProgramStop> stop;
  try {
    body();
  } catch (const ProgramStop& s) {
    stop = s;
    status = s.kind == StopKind::Failed ? kExitStoppedEarly : kExitDone;
  } catch (const FatalIoError& e) {
    console_line(e.what());
    status = kExitFatalIo;
  } catch (const std::exception& e) {
    console_line(std::string(" *** The run ended on an internal error: ") + e.what());
    status = kExitInternal;
  }
  {
    // The end of the run under the unit lock, so that an interrupt finds it either going on
    // (and closes its units) or over: its files closed, its stop text shown and its status
    // settled, which an interrupt from then on ends the process with.
    const detail::IoLock lock(detail::io_mutex());
    // The units are closed before the stop text is shown: a write that fails at the close is
    // reported, and a stop text that says the job was done is not shown after it.
    try {
      close_all();
    } catch (const FatalIoError& e) {
      console_line(e.what());
      status = kExitFatalIo;
    }
    if (stop && !stop->text.empty() && stop->text != " " &&
        (status != kExitFatalIo || stop->kind == StopKind::Failed)) {
      console_line(stop->text);
    }
    detail::console().flush();
    detail::mark_run_finished(status);
  }
  if (options.press_return_at_end) {
    console_line("Press RETURN to quit the program.");
    std::string_view ignored;
    try {
      detail::console().next(ignored);  // end of input here simply ends the program
    } catch (const FatalIoError&) {
      // So does a line too long to take: the run is over.
    }
  }
  flush_all();
  return detail::status_with_console(status);
}

}  // namespace textio
