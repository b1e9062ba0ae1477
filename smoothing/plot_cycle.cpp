// The plot adapter: runs one PLplot cycle for a described plot. The only file that includes
// PLplot (and Xlib, to check the display and to survive a lost window).
//
// No plot problem ends a run: PLplot's error exit, a lost X connection and "Q" in the plot
// window come back here (a longjmp to the start of the cycle, taken through PLplot's and
// Xlib's C frames only), the stream is ended or abandoned, and the run goes on. No X server
// holds a run up: the display is opened with a bounded wait, and while a plot window is open
// its server is asked at intervals whether it still answers. A PostScript file is drawn into
// memory and written by this file, so that a file that cannot be created or written (a full
// disk) is reported with its reason, and a file left incomplete is removed.
#include "smoothing/plot_cycle.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <plplot.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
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
std::atomic<bool> guard_active = false;
pthread_t guard_thread;  // the thread of the guarded call, while guard_active
char guard_message[256] = "";

// Whether the calling thread is inside a guarded call: only it may return there.
bool in_guarded_call() {
  return guard_active.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), guard_thread);
}

// PLplot's error exit (plexit): called before PLplot ends the process, it returns to the
// guarded call instead.
int on_plplot_exit(const char* message) {
  if (!in_guarded_call()) return 1;
  std::snprintf(guard_message, sizeof guard_message, "%s", message != nullptr ? message : "");
  std::longjmp(guard_point, kPlplotExit);
}

// Xlib's fatal I/O error (the window killed, the display gone, a server that stopped answering
// shut out): Xlib ends the process when this returns, so it returns to the guarded call
// instead. Another thread that meets the error (a waiting check of the server, the window
// device's own event thread) stays here for good: its connection is dead, and the plot
// cycle's thread meets the error too and goes on.
int on_x_connection_lost(Display* /*display*/) {
  if (!in_guarded_call()) {
    for (;;) ::pause();
  }
  std::snprintf(guard_message, sizeof guard_message, "the connection to the X display was lost");
  std::longjmp(guard_point, kXConnectionLost);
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
  guard_thread = pthread_self();
  guard_active.store(true, std::memory_order_release);
  const int outcome = setjmp(guard_point);
  if (outcome == 0) step(arg);
  guard_active.store(false, std::memory_order_release);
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

// ---- Bounded waits on the X server ----

// How long the X server has to answer: when the display is opened, and each time the server of
// an open plot window is asked. A server that accepts the connection and does not answer within
// it (a dead forwarded connection, a stopped server) is taken as one that no longer answers.
constexpr std::chrono::seconds kServerAnswerLimit{5};
// How often the server of an open plot window is asked whether it still answers: a user may
// look at a plot as long as the server answers.
constexpr std::chrono::seconds kServerAskInterval{5};

// A call into Xlib that may wait for the server forever runs on a thread of its own, and the run
// waits for it a bounded time on a condition variable. A call that does not return in time is
// left to itself: its thread waits in Xlib (until the server answers, or until the process
// ends), holds only its shared state, and keeps nothing from exiting. The thread inherits the
// blocked interrupt signals, so an interrupt is still taken by the watcher thread.
struct ServerCall {
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;           // the plot window is closed: the watch ends
  bool shut = false;           // the server did not answer: its connections were shut
  unsigned long asked = 0;     // calls started
  unsigned long answered = 0;  // calls that returned
  Display* opened = nullptr;   // what an opening returned
};

enum class Opening { Opened, Refused, NoAnswer };

// Connections left open and unused: openings given up (their display, should the server answer
// after all) and the checked connections of displays that DISPLAY named before. They are kept
// here until the process ends rather than closed, since closing one waits for its server.
std::vector<std::shared_ptr<ServerCall>> given_up_openings;
std::vector<Display*> earlier_displays;

// Opens the display `name`, waiting at most kServerAnswerLimit for its server.
Opening open_display(const std::string& name, Display*& display) {
  auto call = std::make_shared<ServerCall>();
  try {
    std::thread([call, name] {
      Display* d = XOpenDisplay(name.c_str());
      const std::lock_guard lock(call->m);
      call->opened = d;
      ++call->answered;
      call->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return Opening::Refused;  // no thread to wait on: the display is not tried
  }
  std::unique_lock lock(call->m);
  if (!call->cv.wait_for(lock, kServerAnswerLimit, [&] { return call->answered > 0; })) {
    given_up_openings.push_back(call);  // a display opened later stays open and unused
    return Opening::NoAnswer;
  }
  display = call->opened;
  return display != nullptr ? Opening::Opened : Opening::Refused;
}

// The address of the peer of a connected socket, as bytes; empty for anything else.
std::string peer_of(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  return std::string(reinterpret_cast<const char*>(&address), size);
}

// Shuts for reading every connection of the process to the server at `peer`, except `keep`:
// Xlib waiting on one of them reads the end of the connection and calls its I/O error handler,
// which takes the plot cycle's thread back to its start. The window device's connection is
// PLplot's own, so it is found among the open descriptors by the server it leads to.
void shut_connections_to(const std::string& peer, int keep) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd != keep && peer_of(fd) == peer) ::shutdown(fd, SHUT_RD);
  }
}

// The connection on which the display was checked, kept open to ask the server while a plot
// window is open; and the server it leads to.
Display* asking_display = nullptr;
std::string server_peer;

// Asks the server of a plot window at every kServerAskInterval for an answer (a round trip on
// the asking connection, on a thread of its own) for as long as the window is open. A server that
// does not answer within kServerAnswerLimit has stopped: the window's connection is shut.
class ServerWatch {
 public:
  ServerWatch() : call_(std::make_shared<ServerCall>()) {
    try {
      thread_ = std::thread(watch, call_, asking_display, server_peer);
    } catch (const std::system_error&) {
      // No watch: a stopped server holds the plot until an interrupt.
    }
  }
  ~ServerWatch() { finish(); }
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // Ends the watch once the window is closed; true when the server stopped answering.
  bool finish() {
    {
      const std::lock_guard lock(call_->m);
      call_->stop = true;
    }
    call_->cv.notify_all();
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(call_->m);
    return call_->shut;
  }

 private:
  static void watch(std::shared_ptr<ServerCall> call, Display* asking, std::string peer) {
    std::unique_lock lock(call->m);
    for (;;) {
      if (call->cv.wait_for(lock, kServerAskInterval, [&] { return call->stop; })) return;
      ++call->asked;
      try {
        std::thread([call, asking] {
          XSync(asking, False);
          const std::lock_guard answer_lock(call->m);
          ++call->answered;
          call->cv.notify_all();
        }).detach();
      } catch (const std::system_error&) {
        --call->asked;
        return;
      }
      if (!call->cv.wait_for(lock, kServerAnswerLimit,
                             [&] { return call->stop || call->answered == call->asked; })) {
        if (!peer.empty()) shut_connections_to(peer, ConnectionNumber(asking));
        call->shut = true;
        return;
      }
      if (call->stop) return;
    }
  }

  std::shared_ptr<ServerCall> call_;
  std::thread thread_;
};

// The window device works until it fails once; then the plots of the run go to no device.
// Checked again when DISPLAY names another display (the connections of the one before are left
// open and unused).
enum class Window { Unchecked, Usable, Failed };
Window window_state = Window::Unchecked;
std::string checked_display;

void report(const std::string& text) { textio::write(textio::kConsole, "(/1x,a)", text); }

// The message on the display named in DISPLAY: what happened, and what follows from it.
void report_display(std::string_view what, std::string_view outcome) {
  report("*** The X display \"" + checked_display + "\" named by DISPLAY " + std::string(what) +
         ": " + std::string(outcome) + " ***");
}

// Whether the display named in DISPLAY opens and its server answers (checked once, then
// remembered); otherwise one message names it.
bool window_usable() {
  const char* name = std::getenv("DISPLAY");
  if (checked_display != name) {
    checked_display = name;
    window_state = Window::Unchecked;
    if (asking_display != nullptr) earlier_displays.push_back(asking_display);
    asking_display = nullptr;
  }
  if (window_state == Window::Unchecked) {
    static const bool threads = XInitThreads() != 0;  // Xlib is used from several threads
    Display* d = nullptr;
    const Opening opening = threads ? open_display(checked_display, d) : Opening::Refused;
    if (opening == Opening::Opened) {
      asking_display = d;
      server_peer = peer_of(ConnectionNumber(d));
      XSetIOErrorHandler(on_x_connection_lost);
      window_state = Window::Usable;
    } else {
      window_state = Window::Failed;
      report_display(opening == Opening::NoAnswer ? "does not answer" : "cannot be opened",
                     "the plots are not shown");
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
  std::optional<ServerWatch> watch;
  if (device == kWindowDevice) watch.emplace();
  const Outcome outcome = guarded(draw, &cycle);
  const bool server_stopped = watch && watch->finish();
  const std::string why = guard_message;
  if (outcome == kXConnectionLost || (outcome == kPlplotExit && guarded(end_stream, nullptr))) {
    abandon_stream();
  }
  // PLplot's exit without a message is the plot window's own way out ("Q"): the plot ends.
  const bool failed = outcome == kXConnectionLost || (outcome == kPlplotExit && !why.empty());
  // A server that stopped answering is given up, also when the plot itself was done (the
  // window closed as the server stopped): the later plots go to no device.
  if (server_stopped) {
    window_state = Window::Failed;
    report_display("stopped answering", "the plots are not shown from now on");
  } else if (failed) {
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
