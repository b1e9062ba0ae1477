// A PostScript plot file: drawn into memory, then written and checked at the end of the cycle.
//
// So a file that cannot be created or written (a full disk) is reported with its reason, and
// an incomplete one is removed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace smoothing {

class PostScriptFile {
 public:
  PostScriptFile() = default;
  ~PostScriptFile();
  PostScriptFile(const PostScriptFile&) = delete;
  PostScriptFile& operator=(const PostScriptFile&) = delete;

  // Creates the file `name` (an existing one is replaced) before anything is drawn, and opens
  // the stream the plot is drawn into. False, with a message, when the file cannot be created.
  bool create(const std::string& name);

  // The stream for PLplot's output: memory, which PLplot may seek back in (it completes the
  // header at the end) and may close. nullptr before create().
  FILE* stream() const { return stream_; }

  // Closes the stream and writes what was drawn into the file. The file is complete when the
  // plot was `drawn` and all its bytes were written and closed; otherwise what it holds is not
  // the plot: a message names it with the reason, and a regular file is removed. True when the
  // file is complete.
  bool finish(bool drawn);

  // The bytes drawn, and whether the drawing closed its stream (for the stream's functions).
  struct Memory {
    std::vector<char> bytes;
    std::size_t pos = 0;
    bool closed = false;
  };

 private:
  void close_stream();

  std::string name_;
  int fd_ = -1;
  Memory memory_;
  FILE* stream_ = nullptr;
};

}  // namespace smoothing
