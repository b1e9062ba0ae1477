// Bounded waits on an X server: each Xlib call that may wait runs on a thread of its own.
#include "smoothing/x_server.h"

#include <X11/Xlib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace smoothing {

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

namespace {

// Openings given up, kept here until the process ends rather than closed: a display that
// opens after all stays open and unused.
std::vector<std::shared_ptr<ServerCall>> given_up_openings;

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

// The watch of one plot window (the body of ServerWatch's thread).
void watch(std::shared_ptr<ServerCall> call, Display* asking, std::string peer) {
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

}  // namespace

Opening open_x_connection(const std::string& name, XConnection& connection) {
  static const bool threads = XInitThreads() != 0;  // Xlib is used from several threads
  if (!threads) return Opening::Refused;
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
    given_up_openings.push_back(call);
    return Opening::NoAnswer;
  }
  if (call->opened == nullptr) return Opening::Refused;
  connection.display = call->opened;
  connection.server = peer_of(ConnectionNumber(call->opened));
  return Opening::Opened;
}

ServerWatch::ServerWatch(const XConnection& asking) : call_(std::make_shared<ServerCall>()) {
  try {
    thread_ = std::thread(watch, call_, asking.display, asking.server);
  } catch (const std::system_error&) {
    // No watch: a stopped server holds the plot until an interrupt.
  }
}

ServerWatch::~ServerWatch() { finish(); }

bool ServerWatch::finish() {
  {
    const std::lock_guard lock(call_->m);
    call_->stop = true;
  }
  call_->cv.notify_all();
  if (thread_.joinable()) thread_.join();
  const std::lock_guard lock(call_->m);
  return call_->shut;
}

}  // namespace smoothing
