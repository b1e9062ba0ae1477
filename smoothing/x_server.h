// Bounded waits on an X server: the opening of a display and the watch of a plot window's server.
//
// Each call into Xlib that may wait for the server runs on a thread of its own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

struct _XDisplay;  // Xlib's Display, which only the files that call Xlib see whole

namespace smoothing {

// How long the X server has to answer: when the display is opened, and each time the server of
// an open plot window is asked. A server that accepts the connection and does not answer within
// it (a dead forwarded connection, a stopped server) is taken as one that no longer answers.
inline constexpr std::chrono::seconds kServerAnswerLimit{5};
// How often the server of an open plot window is asked whether it still answers: a user may
// look at a plot as long as the server answers.
inline constexpr std::chrono::seconds kServerAskInterval{5};

// A connection to an X server that answered when it was opened, and the address of that
// server. It is never closed (closing waits for the server): it stays open to ask the server.
struct XConnection {
  _XDisplay* display = nullptr;
  std::string server;  // the peer address of the connection, as bytes; empty if not a socket
};

enum class Opening { Opened, Refused, NoAnswer };

// Opens the display `name`, waiting at most kServerAnswerLimit for its server. An opening
// given up is left to itself: should the server answer after all, its connection stays open
// and unused.
Opening open_x_connection(const std::string& name, XConnection& connection);

struct ServerCall;  // the state a watch shares with the threads of its calls

// Asks the server of a plot window at every kServerAskInterval for an answer (a round trip on
// the asking connection, on a thread of its own) for as long as the window is open. A server
// that does not answer within kServerAnswerLimit has stopped: every connection of the process
// to it is shut for reading, so that Xlib waiting on the window's connection meets its end and
// calls its I/O error handler.
class ServerWatch {
 public:
  explicit ServerWatch(const XConnection& asking);
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // Ends the watch once the window is closed; true when the server stopped answering.
  bool finish();

 private:
  std::shared_ptr<ServerCall> call_;
  std::thread thread_;
};

}  // namespace smoothing
