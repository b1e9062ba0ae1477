// A mount whose server stops answering, as a hard network mount whose server hangs: a FUSE
// file system of a few read-only files, served by one thread of the test until it is held.
// From then on no request is read, so every open, stat or read of it waits in the kernel's
// queue, where only a fatal signal ends the wait.
//
//   std::string why_not;
//   auto mount = harness::HungMount::start({{"data.txt", "1 2 3\n"}}, why_not);
//   if (!mount) GTEST_SKIP() << why_not;
//   ...  // mount->path("data.txt") reads as a file
//   mount->hold();
//   ...  // a program opens or reads mount->path("data.txt")
//   ASSERT_TRUE(mount->wait_for_request());  // it now waits for the server
//
// It speaks the kernel's FUSE protocol itself (no library) and needs /dev/fuse and the right to
// mount (root); start() says why when the machine does not give them.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace harness {

class HungMount {
 public:
  // Mounts the files (name, contents) in a new folder and serves them; nullptr, with the
  // reason in `why_not`, where FUSE cannot be used here.
  static std::unique_ptr<HungMount> start(std::map<std::string, std::string> files,
                                          std::string& why_not);
  // Ends the connection (every request still waiting fails), unmounts and removes the folder.
  ~HungMount();
  HungMount(const HungMount&) = delete;
  HungMount& operator=(const HungMount&) = delete;

  // The path of a file of the mount.
  std::filesystem::path path(std::string_view name) const { return folder_ / name; }
  // From now on no request is answered; returns once the server has stopped.
  void hold();
  // After hold(): true once a request waits in the queue (by `timeout`).
  bool wait_for_request(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  HungMount(std::map<std::string, std::string> files, int device, std::filesystem::path base);
  void serve();
  // Answers one request (`size` bytes at `request`).
  void answer(const char* request, std::size_t size);
  void reply(std::uint64_t unique, int error, const void* payload, std::size_t size) const;

  std::map<std::string, std::string> files_;
  int device_;                    // the connection (/dev/fuse)
  int stop_[2] = {-1, -1};        // a pipe that tells the server to stop
  std::filesystem::path base_;    // a folder of the test's own, holding the mount point
  std::filesystem::path folder_;  // the mount point
  std::thread server_;
  std::atomic<int> releases_{0};  // files released (closed for good) so far
};

}  // namespace harness
