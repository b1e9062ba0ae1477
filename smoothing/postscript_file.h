// A PostScript plot file: drawn into memory, then written and checked at the end of the cycle.
//
// So a file that cannot be created or written (a full disk) is reported with its reason, and
// an incomplete one is removed. A regular file is written under a temporary name beside it and
// renamed into place once whole: a file of that name stays as it was until then, and an
// interrupt removes the temporary file. An existing file that this user may not write is not
// replaced, and one that a rename would cut from its other links or give another owner, or that
// sits in a folder that takes no new file, is written in place: its earlier bytes are kept
// until the plot is whole, and a failure or an interrupt puts them back.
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

  // Creates the file `name` before anything is drawn (for a regular file, or none yet, its
  // temporary file beside it; an existing file is replaced when the plot is complete, or
  // written in place, see above), and opens the stream the plot is drawn into. False, with a
  // message, when the file cannot be created, or exists and this user may not write it.
  bool create(const std::string& name);

  // The stream for PLplot's output: memory, which PLplot may seek back in (it completes the
  // header at the end) and may close. nullptr before create().
  FILE* stream() const { return stream_; }

  // Closes the stream and writes what was drawn into the file. The file is complete when the
  // plot was `drawn` and all its bytes were written and closed; otherwise what it holds is not
  // the plot: a message names it with the reason, and a regular file is removed (a temporary
  // file, leaving the file it was to replace as it was) or, written in place, holds its earlier
  // bytes again. True when the file is complete and in place.
  bool finish(bool drawn);

  // The bytes drawn, and whether the drawing closed its stream (for the stream's functions).
  struct Memory {
    std::vector<char> bytes;
    std::size_t pos = 0;
    bool closed = false;
  };

 private:
  void close_stream();
  bool open_in_place(const std::string& file);
  bool finish_in_place(bool drawn);

  std::string name_;
  std::string target_;     // the file the temporary file replaces once whole
  std::string temporary_;  // the temporary file being written (empty: none, or written directly)
  bool in_place_ = false;  // an existing regular file written in place, its earlier bytes kept
  int fd_ = -1;
  Memory memory_;
  FILE* stream_ = nullptr;
};

}  // namespace smoothing
