// A FUSE file system served by the test until it is held (see hung_mount.h).
#include "hung_mount.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace harness {

namespace fs = std::filesystem;

namespace {

// Large enough for any request the kernel sends with the max_write of the reply to INIT.
constexpr std::size_t kMaxWrite = 128 * 1024;
constexpr std::size_t kRequestBuffer = kMaxWrite + 64 * 1024;
// How long the kernel may keep names and attributes (seconds): the files never change.
constexpr std::uint64_t kValid = 3600;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<HungMount> HungMount::start(std::map<std::string, std::string> files,
                                            std::string& why_not) {
  const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) {
    why_not = system_error("FUSE cannot be used here: /dev/fuse cannot be opened");
    return nullptr;
  }
  std::string base = (fs::temp_directory_path() / "hungmount-XXXXXX").string();
  if (::mkdtemp(base.data()) == nullptr) {
    why_not = system_error("cannot create a temporary folder");
    ::close(device);
    return nullptr;
  }
  // The mount point lies one folder down, so that a listing of the temporary folder does not
  // look at it.
  const fs::path folder = fs::path(base) / "mnt";
  fs::create_directory(folder);
  const std::string options = "fd=" + std::to_string(device) +
                              ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                              ",group_id=" + std::to_string(::getgid()) + ",allow_other";
  if (::mount("hungmount", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_not = system_error("FUSE cannot be used here: a FUSE file system cannot be mounted");
    ::close(device);
    fs::remove_all(base);
    return nullptr;
  }
  std::unique_ptr<HungMount> hung(new HungMount(std::move(files), device, base));
  // A file opened and closed while the server answers, so that the kernel learns that the files
  // need no flush at their close (see FUSE_FLUSH below).
  // Its release is sent after the close, in the background: it is awaited, so that no request of
  // the test's own waits in the queue once the server is held.
  if (!hung->files_.empty()) {
    const int file = ::open(hung->path(hung->files_.begin()->first).c_str(), O_RDONLY | O_CLOEXEC);
    if (file >= 0 && ::close(file) == 0) {
      const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (hung->releases_.load() == 0 && std::chrono::steady_clock::now() < by)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return hung;
}

HungMount::HungMount(std::map<std::string, std::string> files, int device, fs::path base)
    : files_(std::move(files)), device_(device), base_(std::move(base)), folder_(base_ / "mnt") {
  if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error(system_error("pipe"));
  server_ = std::thread([this] { serve(); });
}

HungMount::~HungMount() {
  hold();
  // Closing the connection's last descriptor aborts it: every request fails at once.
  ::umount2(folder_.c_str(), MNT_DETACH);
  ::close(device_);
  ::close(stop_[0]);
  ::close(stop_[1]);
  std::error_code ec;
  fs::remove_all(base_, ec);
}

void HungMount::hold() {
  if (!server_.joinable()) return;
  const char stop = 's';
  if (::write(stop_[1], &stop, 1) != 1) std::abort();
  server_.join();
}

bool HungMount::wait_for_request(std::chrono::milliseconds timeout) const {
  pollfd waiting{device_, POLLIN, 0};
  return ::poll(&waiting, 1, static_cast<int>(timeout.count())) == 1 &&
         (waiting.revents & POLLIN) != 0;
}

void HungMount::serve() {
  std::vector<char> request(kRequestBuffer);
  for (;;) {
    pollfd fds[2] = {{device_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;  // held: nothing more is read
    const ssize_t n = ::read(device_, request.data(), request.size());
    if (n < 0) {
      if (errno == EINTR || errno == ENOENT) continue;  // a request withdrawn meanwhile
      return;                                           // unmounted
    }
    answer(request.data(), static_cast<std::size_t>(n));
  }
}

void HungMount::reply(std::uint64_t unique, int error, const void* payload,
                      std::size_t size) const {
  std::vector<char> out(sizeof(fuse_out_header) + (error == 0 ? size : 0));
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(out.size());
  header.error = -error;
  header.unique = unique;
  std::memcpy(out.data(), &header, sizeof header);
  if (error == 0 && size > 0) std::memcpy(out.data() + sizeof header, payload, size);
  // A request withdrawn meanwhile (its caller ended) makes the write fail: nothing to do.
  if (::write(device_, out.data(), out.size()) < 0) {
  }
}

void HungMount::answer(const char* request, std::size_t size) {
  fuse_in_header in{};
  if (size < sizeof in) return;
  std::memcpy(&in, request, sizeof in);
  const char* body = request + sizeof in;
  // Node 1 is the folder, node 2 + i the i-th file.
  const auto attributes = [this](std::uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = 1;
    attr.uid = ::getuid();
    attr.gid = ::getgid();
    attr.blksize = 4096;
    if (node == FUSE_ROOT_ID) {
      attr.mode = S_IFDIR | 0755;
      attr.nlink = 2;
    } else {
      auto file = files_.begin();
      std::advance(file, static_cast<long>(node - 2));
      attr.mode = S_IFREG | 0644;
      attr.size = file->second.size();
      attr.blocks = (attr.size + 511) / 512;
    }
    return attr;
  };
  const auto file_of = [this](std::uint64_t node) -> const std::string* {
    if (node < 2 || node - 2 >= files_.size()) return nullptr;
    auto file = files_.begin();
    std::advance(file, static_cast<long>(node - 2));
    return &file->second;
  };
  switch (in.opcode) {
    case FUSE_INIT: {
      fuse_init_in init{};
      std::memcpy(&init, body, std::min(sizeof init, size - sizeof in));
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
      out.max_readahead = init.max_readahead;
      out.max_write = kMaxWrite;
      out.time_gran = 1;
      return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_LOOKUP: {
      const std::string name(body);
      const auto file = files_.find(name);
      if (in.nodeid != FUSE_ROOT_ID || file == files_.end()) return reply(in.unique, ENOENT, {}, 0);
      fuse_entry_out out{};
      out.nodeid = 2 + static_cast<std::uint64_t>(std::distance(files_.begin(), file));
      out.generation = 1;
      out.entry_valid = kValid;
      out.attr_valid = kValid;
      out.attr = attributes(out.nodeid);
      return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_GETATTR: {
      if (in.nodeid != FUSE_ROOT_ID && file_of(in.nodeid) == nullptr)
        return reply(in.unique, ENOENT, {}, 0);
      fuse_attr_out out{};
      out.attr_valid = kValid;
      out.attr = attributes(in.nodeid);
      return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_OPEN: {
      fuse_open_out out{};
      out.fh = in.nodeid;
      // Every read goes to the server, none is answered from the page cache.
      out.open_flags = FOPEN_DIRECT_IO;
      return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_READ: {
      fuse_read_in read{};
      std::memcpy(&read, body, std::min(sizeof read, size - sizeof in));
      const std::string* file = file_of(in.nodeid);
      if (file == nullptr) return reply(in.unique, EBADF, {}, 0);
      const std::size_t from = std::min<std::size_t>(read.offset, file->size());
      const std::size_t count = std::min<std::size_t>(read.size, file->size() - from);
      return reply(in.unique, 0, file->data() + from, count);
    }
    case FUSE_FLUSH:
      // No flush is needed: the kernel sends none from then on, so that a process that closes a
      // file of the mount (or ends) while it is held does not wait, as on a network mount where
      // a file read needs nothing written back at its close.
      return reply(in.unique, ENOSYS, {}, 0);
    case FUSE_RELEASE:
      reply(in.unique, 0, {}, 0);
      ++releases_;
      return;
    case FUSE_ACCESS:
    case FUSE_FSYNC:
      return reply(in.unique, 0, {}, 0);
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return;  // no answer is expected
    case FUSE_SETATTR:
    case FUSE_WRITE:
    case FUSE_CREATE:
    case FUSE_MKNOD:
    case FUSE_MKDIR:
    case FUSE_UNLINK:
    case FUSE_RMDIR:
    case FUSE_RENAME:
    case FUSE_RENAME2:
    case FUSE_LINK:
    case FUSE_SYMLINK:
      return reply(in.unique, EROFS, {}, 0);
    default:
      return reply(in.unique, ENOSYS, {}, 0);
  }
}

}  // namespace harness
