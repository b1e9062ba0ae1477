// The plot adapter: runs one PLplot cycle for a described plot. The only file that includes
// PLplot (and Xlib, to check the display and to survive a lost window).
//
// No plot problem ends a run: PLplot's error exit, a lost X connection and "Q" in the plot
// window come back here (a longjmp to the start of the cycle, taken through PLplot's and
// Xlib's C frames only), the stream is ended or abandoned, and the run goes on. A PostScript
// file is drawn into memory and written by this file, so that a file that cannot be created
// or written (a full disk) is reported with its reason, and a file left incomplete is removed.
#include "smoothing/plot_cycle.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <plplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/io.h"

namespace smoothing {

namespace {

// The interactive device that stands in for the plot window.
constexpr const char* kWindowDevice = "xwin";
constexpr const char* kNoDevice = "null";

struct StepDrawer {
  void operator()(const SetPen& s) const { plcol0(s.colour); }
  void operator()(const SetWidth& s) const { plwidth(s.width); }
  void operator()(const SetStyle& s) const { pllsty(s.style); }
  void operator()(const SetFont& s) const { plfont(s.font); }
  void operator()(const DrawLabels& s) const {
    pllab(s.x_label.c_str(), s.y_label.c_str(), s.title.c_str());
  }
  void operator()(const DrawCurve& s) const {
    const std::size_t n = std::min(s.x.size(), s.y.size());
    if (n > 0) plline(static_cast<PLINT>(n), s.x.data(), s.y.data());
  }
  void operator()(const DrawSideText& s) const {
    plmtex(s.side.c_str(), s.disp, s.pos, s.just, s.text.c_str());
  }
};

// A range of zero width (one year, a constant series) is widened by one unit either side, so
// that the frame and the curves are drawn instead of PLplot refusing the window.
void widen_if_empty(double& low, double& high) {
  if (low == high) {
    low -= 1.0;
    high += 1.0;
  }
}

// ---- Coming back from PLplot and Xlib ----

// How a guarded call ended.
enum Outcome : int { kDone = 0, kPlplotExit = 1, kXConnectionLost = 2 };

std::jmp_buf guard_point;
bool guard_active = false;
char guard_message[256] = "";

// PLplot's error exit (plexit): called before PLplot ends the process, it returns to the
// guarded call instead.
int on_plplot_exit(const char* message) {
  std::snprintf(guard_message, sizeof guard_message, "%s", message != nullptr ? message : "");
  if (guard_active) std::longjmp(guard_point, kPlplotExit);
  return 1;
}

// Xlib's fatal I/O error (the window killed, the display gone): Xlib ends the process when this
// returns, so it returns to the guarded call instead.
int on_x_connection_lost(Display* /*display*/) {
  std::snprintf(guard_message, sizeof guard_message, "the connection to the X display was lost");
  if (guard_active) std::longjmp(guard_point, kXConnectionLost);
  return 0;
}

// "Q" in the plot window ends only this plot: it lets the window go on, as Return does,
// instead of PLplot's exit.
void on_key(PLGraphicsIn* gin, void* /*data*/, int* exit_event_loop) {
  if (gin->string[0] == 'Q') {
    gin->string[0] = '\0';
    gin->keysym = 0;
    *exit_event_loop = 1;
  }
}

// Runs step(arg) so that an error exit of PLplot or a lost X connection returns here. Nothing
// with a destructor lives in this frame or in the frames that a return skips: `step` calls
// PLplot on prepared data only.
Outcome guarded(void (*step)(const void*), const void* arg) {
  guard_active = true;
  const int outcome = setjmp(guard_point);
  if (outcome == 0) step(arg);
  guard_active = false;
  return static_cast<Outcome>(outcome);
}

// ---- The PostScript file in memory ----

// The bytes PLplot writes through its FILE (it rewinds to complete the header at the end).
struct MemoryFile {
  std::vector<char> bytes;
  std::size_t pos = 0;
  bool closed = false;
};

ssize_t memory_write(void* cookie, const char* buf, std::size_t size) {
  auto* m = static_cast<MemoryFile*>(cookie);
  if (m->bytes.size() < m->pos + size) m->bytes.resize(m->pos + size);
  std::memcpy(m->bytes.data() + m->pos, buf, size);
  m->pos += size;
  return static_cast<ssize_t>(size);
}

int memory_seek(void* cookie, off64_t* offset, int whence) {
  auto* m = static_cast<MemoryFile*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off64_t>(m->pos);
  if (whence == SEEK_END) base = static_cast<off64_t>(m->bytes.size());
  const off64_t to = base + *offset;
  if (to < 0) return -1;
  m->pos = static_cast<std::size_t>(to);
  *offset = to;
  return 0;
}

int memory_close(void* cookie) {
  static_cast<MemoryFile*>(cookie)->closed = true;
  return 0;
}

FILE* open_memory_file(MemoryFile& m) {
  cookie_io_functions_t io{};
  io.write = memory_write;
  io.seek = memory_seek;
  io.close = memory_close;
  return fopencookie(&m, "w+", io);
}

// Writes all of `bytes` to `fd`; false (errno set) when the system refuses.
bool write_all(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Removes the incomplete file `name` that was opened as `opened`, and says so (as the end of a
// message). Only the name that is that file itself is removed, never one that links to it.
std::string remove_incomplete(const std::string& name, const struct stat& opened) {
  struct stat now {};
  if (::lstat(name.c_str(), &now) != 0 || now.st_dev != opened.st_dev ||
      now.st_ino != opened.st_ino) {
    return "";
  }
  if (::unlink(name.c_str()) != 0) {
    return std::string("; the incomplete file could not be removed: ") + std::strerror(errno);
  }
  return "; the incomplete file is removed";
}

// ---- One cycle ----

struct Cycle {
  const PlotDescription* plot;
  const char* device;
  FILE* file;  // the PostScript output, or nullptr
};

// The PLplot stream of the cycles: a stream abandoned after a lost X connection is never used
// again (ending it would talk to the lost display).
PLINT stream_in_use = 0;

void draw(const void* arg) {
  const Cycle& c = *static_cast<const Cycle*>(arg);
  const PlotDescription& plot = *c.plot;
  plsstrm(stream_in_use);
  plsdev(c.device);
  if (c.file != nullptr) plsfile(c.file);
  plscol0(0, 255, 255, 255);
  plscol0(15, 0, 0, 0);
  plscolbg(255, 255, 255);
  plsKeyEH(on_key, nullptr);
  plinit();
  plssub(1, 1);
  plcol0(kPenBlack);
  PlotFrame f = plot.frame;
  widen_if_empty(f.xmin, f.xmax);
  widen_if_empty(f.ymin, f.ymax);
  plenv(f.xmin, f.xmax, f.ymin, f.ymax, f.just, f.axis);
  for (const PlotStep& step : plot.steps) std::visit(StepDrawer{}, step);
  plend1();
}

void end_stream(const void* /*arg*/) { plend1(); }

// A stream left in the middle of its cycle by a lost X connection, or that cannot be ended, is
// left as it is; later cycles use a fresh one (PLplot has 100).
void abandon_stream() {
  if (stream_in_use < 99) ++stream_in_use;
}

// The window device works until it fails once; then the plots of the run go to no device.
// Checked again when DISPLAY names another display.
enum class Window { Unchecked, Usable, Failed };
Window window_state = Window::Unchecked;
std::string checked_display;

void report(const std::string& text) { textio::write(textio::kConsole, "(/1x,a)", text); }

// Whether the display named in DISPLAY opens (checked once, then remembered); otherwise one
// message names it.
bool window_usable() {
  const char* name = std::getenv("DISPLAY");
  if (checked_display != name) {
    checked_display = name;
    window_state = Window::Unchecked;
  }
  if (window_state == Window::Unchecked) {
    Display* d = XOpenDisplay(nullptr);
    if (d != nullptr) {
      XCloseDisplay(d);
      XSetIOErrorHandler(on_x_connection_lost);
      window_state = Window::Usable;
    } else {
      window_state = Window::Failed;
      report("*** The X display \"" + std::string(name) +
             "\" named by DISPLAY cannot be opened: the plots are not shown ***");
    }
  }
  return window_state == Window::Usable;
}

void install_exit_handler() {
  static const bool installed = [] {
    plsexit(on_plplot_exit);
    return true;
  }();
  (void)installed;
}

}  // namespace

std::string plot_device(std::string_view keyword) {
  if (keyword != kScreenDevice) return std::string(keyword);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return kNoDevice;
  return window_usable() ? kWindowDevice : kNoDevice;
}

void run_plot_cycle(const PlotDescription& plot) {
  install_exit_handler();
  const std::string device = plot_device(plot.device);
  const bool to_file = !plot.file_name.empty();

  // A PostScript file is created before anything is drawn, and written from memory after.
  int fd = -1;
  MemoryFile memory;
  FILE* file = nullptr;
  if (to_file) {
    fd = ::open(plot.file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      report("*** The PostScript file " + plot.file_name +
             " cannot be created: " + std::strerror(errno) + " ***");
      return;
    }
    file = open_memory_file(memory);
  }

  const Cycle cycle{&plot, device.c_str(), file};
  const Outcome outcome = guarded(draw, &cycle);
  const std::string why = guard_message;
  if (outcome == kXConnectionLost || (outcome == kPlplotExit && guarded(end_stream, nullptr))) {
    abandon_stream();
  }
  // PLplot's exit without a message is the plot window's own way out ("Q"): the plot ends.
  const bool failed = outcome == kXConnectionLost || (outcome == kPlplotExit && !why.empty());
  if (failed) {
    const bool window = device == kWindowDevice;
    if (window) window_state = Window::Failed;
    report("*** The plot could not be drawn (" + why + ")" +
           (window ? ": the plots are not shown from now on ***" : " ***"));
  }
  if (file != nullptr && !memory.closed) std::fclose(file);
  if (fd < 0) return;

  // The file is complete when the plot was drawn and all its bytes were written and closed;
  // otherwise what the file holds is not the plot, and a regular file is removed.
  struct stat opened {};
  const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  int error = 0;
  if (outcome == kDone && !write_all(fd, memory.bytes)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (outcome == kDone && error == 0) return;
  const std::string reason = outcome == kDone ? std::strerror(error) : "the plot was not drawn";
  report("*** The PostScript file " + plot.file_name + " could not be written: " + reason +
         (regular ? remove_incomplete(plot.file_name, opened) : "") + " ***");
}

}  // namespace smoothing
