// The program's view of text I/O: numbered units (the console among them), formatted and
// free-form reads and writes, buffer reads and writes, program stops and fatal I/O errors.
//
// Call sites read like the program's formats:
//   textio::write(6, "(t10,'Title: ',a65)", title);
//   if (textio::try_read(10, "(i4)", year).status != textio::IoStatus::Ok) ...
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "textio/format.h"
#include "textio/items.h"
#include "textio/read_options.h"
#include "textio/text.h"

namespace textio {

// The console unit (terminal input and output). Never unit 6: tavik's listing is unit 6.
inline constexpr int kConsole = -1;
// Stands for the text of a buffer read or write in fatal-error messages (not a unit).
inline constexpr int kBufferText = -2;

// ---- Ends of a run ----

// Exit statuses of every program.
inline constexpr int kExitDone = 0;          // the job is done, or the user chose to end the run
inline constexpr int kExitFatalIo = 1;       // a fatal I/O error
inline constexpr int kExitInternal = 2;      // an internal error
inline constexpr int kExitStoppedEarly = 3;  // a stop that ends the run early on its data, its
                                             // answers or an empty result
                                             // (128 + n: interrupted by signal n)

// How a program stop ends the run.
enum class StopKind {
  Done,    // the run did its job, or the user chose to end it: exit status 0
  Failed,  // the run cannot go on because of its data, its answers or an empty result: 3
};

// A program stop: `text` is shown as a console line unless it is a single blank (or empty).
struct ProgramStop {
  std::string text;
  StopKind kind = StopKind::Done;
};

// A fatal I/O error: an unguarded read, write or open failed (or console input ended).
class FatalIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stop of a run that did its job or that the user ended (exit status 0).
[[noreturn]] void stop(std::string_view text = " ");
// A stop that ends the run early because of its data, its answers or an empty result
// (exit status 3).
[[noreturn]] void stop_failed(std::string_view text = " ");

// ---- Units ----

enum class OpenStatus { Old, New, Unknown, Scratch };

// Opens `file` on `unit`. Unguarded: a failure is a fatal I/O error.
void open(int unit, std::string_view file, OpenStatus status);
// Guarded open: returns Error (with a message) instead of ending the run. Opening a file that
// is already connected on another unit is refused.
IoResult try_open(int unit, std::string_view file, OpenStatus status);
void close(int unit);
void rewind(int unit);
void backspace(int unit);
bool is_open(int unit);
// For messages that say where a value was read: the name of the file connected to `unit`
// (empty when none) and the number of its records before the current position, which is the
// number of the record a read has just taken (0 when none).
std::string file_name_of(int unit);
std::int64_t records_before(int unit);
// A record number as a message shows it (i0 of a 4-byte integer): `record` (records_before, or
// a number counted from it) held to the largest 4-byte integer.
inline std::int32_t shown_record(std::int64_t record) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(record, std::numeric_limits<std::int32_t>::max()));
}
// Every record written on `unit` from now on reaches its file at once (an answer log: a run
// that is killed or crashes still leaves every line written so far).
void set_write_through(int unit);
void flush_all();
void close_all();

// ---- Formatted transfers on units ----

namespace detail {
void write_items(int unit, std::string_view fmt, std::span<const Item> items);
IoResult read_items(int unit, std::string_view fmt, const ReadOptions& options,
                    std::span<const Item> items);
IoResult read_free_items(int unit, const ReadOptions& options, std::span<const Item> items);
IoResult read_buffer_items(std::string_view text, std::string_view fmt, const ReadOptions& options,
                           std::span<const Item> items);
IoResult write_buffer_items(std::span<char> dst, std::string_view fmt, std::span<const Item> items);
[[noreturn]] void fatal(std::string_view statement, int unit, const IoResult& r);
// The stop on a line of a data file that a guarded read could not take (a value that does not
// read, such as "NA" where a number stands): " *** <file>, line <n>: <r.message> ***", exit
// status 3. The unit stands after the line the read failed on, as a failed read leaves it.
[[noreturn]] void refuse_unread(int unit, const IoResult& r);
}  // namespace detail

// What a read can store into (the in_item forms of items.h); a ReadOptions is none.
template <class T>
concept ReadItem = requires(std::remove_reference_t<T>& t) {
  in_item(t);
};

// Formatted write. Unguarded: an error (bad format, value type not fitting) is fatal.
template <class... A>
void write(int unit, std::string_view fmt, const A&... a) {
  const std::array<Item, sizeof...(A)> items{out_item(a)...};
  detail::write_items(unit, fmt, items);
}

// The reads. Each takes its options (read_options.h: the check of the lines, the notes) as an
// optional argument in front of the items:
//   textio::read(unit, "(a)", title);
//   textio::try_read(unit, format, {.cells = textio::CellRule::Values, .notes = &notes}, values);
//   textio::try_read_free(unit, {.cells = textio::CellRule::Values, .one_line = true}, values);
// try_read is guarded (Ok, Error or End), read_err has an error branch but no end branch, and
// read is unguarded.

// Guarded formatted read: Ok, Error or End. On Error the unit stands after the failing record,
// so one backspace() steps back to it.
template <ReadItem... A>
IoResult try_read(int unit, std::string_view fmt, const ReadOptions& options, A&&... a) {
  const std::array<Item, sizeof...(A)> items{in_item(a)...};
  return detail::read_items(unit, fmt, options, items);
}
template <ReadItem... A>
IoResult try_read(int unit, std::string_view fmt, A&&... a) {
  return try_read(unit, fmt, ReadOptions{}, std::forward<A>(a)...);
}

// A read with an error branch but no end branch: returns true when ok, false on error;
// end of file is a fatal I/O error.
template <ReadItem... A>
bool read_err(int unit, std::string_view fmt, const ReadOptions& options, A&&... a) {
  IoResult r = try_read(unit, fmt, options, std::forward<A>(a)...);
  if (r.status == IoStatus::End) detail::fatal("READ", unit, r);
  return r.ok();
}
template <ReadItem... A>
bool read_err(int unit, std::string_view fmt, A&&... a) {
  return read_err(unit, fmt, ReadOptions{}, std::forward<A>(a)...);
}

// Unguarded formatted read: error or end of file is fatal.
template <ReadItem... A>
void read(int unit, std::string_view fmt, const ReadOptions& options, A&&... a) {
  IoResult r = try_read(unit, fmt, options, std::forward<A>(a)...);
  if (!r.ok()) detail::fatal("READ", unit, r);
}
template <ReadItem... A>
void read(int unit, std::string_view fmt, A&&... a) {
  read(unit, fmt, ReadOptions{}, std::forward<A>(a)...);
}

// Free-form (list-directed) read of the items, over as many records as needed.
template <ReadItem... A>
IoResult try_read_free(int unit, const ReadOptions& options, A&&... a) {
  const std::array<Item, sizeof...(A)> items{in_item(a)...};
  return detail::read_free_items(unit, options, items);
}
template <ReadItem... A>
IoResult try_read_free(int unit, A&&... a) {
  return try_read_free(unit, ReadOptions{}, std::forward<A>(a)...);
}
// Unguarded: an error or end of file is fatal, except that a line of a data file (a read whose
// lines are checked) that does not read is a fault of the data: the run stops (exit status 3)
// with the console line " *** <file>, line <n>: <why> ***".
template <ReadItem... A>
void read_free(int unit, const ReadOptions& options, A&&... a) {
  IoResult r = try_read_free(unit, options, std::forward<A>(a)...);
  if (r.status == IoStatus::Error && options.cells != CellRule::None)
    detail::refuse_unread(unit, r);
  if (!r.ok()) detail::fatal("READ", unit, r);
}
template <ReadItem... A>
void read_free(int unit, A&&... a) {
  read_free(unit, ReadOptions{}, std::forward<A>(a)...);
}

// Guarded read of the next record of `unit` whole, however long (carriage return dropped, TABs
// expanded), for checks of what a record holds beyond the fields a format reads. Ok, Error or
// End as for try_read. The options' check applies; the notes hold the record's number (as the
// record of value 0).
IoResult try_read_record(int unit, const ReadOptions& options, std::string& record);
inline IoResult try_read_record(int unit, std::string& record) {
  return try_read_record(unit, ReadOptions{}, record);
}

// Buffer read: converts a text (a typed answer, a label) under a format. Only the options'
// notes apply (a buffer is not checked).
template <ReadItem... A>
IoResult read_buffer(std::string_view text, std::string_view fmt, const ReadOptions& options,
                     A&&... a) {
  const std::array<Item, sizeof...(A)> items{in_item(a)...};
  return detail::read_buffer_items(text, fmt, options, items);
}
template <ReadItem... A>
IoResult read_buffer(std::string_view text, std::string_view fmt, A&&... a) {
  return read_buffer(text, fmt, ReadOptions{}, std::forward<A>(a)...);
}

// Buffer write: writes one record into `dst` (blank-padded to its length). Unguarded.
template <class... A>
void write_buffer(std::span<char> dst, std::string_view fmt, const A&... a) {
  const std::array<Item, sizeof...(A)> items{out_item(a)...};
  IoResult r = detail::write_buffer_items(dst, fmt, items);
  if (!r.ok()) detail::fatal("WRITE", kBufferText, r);
}
template <class... A>
void write_buffer(Text& dst, std::string_view fmt, const A&... a) {
  write_buffer(std::span<char>(dst.data(), dst.size()), fmt, a...);
}

// ---- Console ----

// Reads one console line (whole) into `answer` with "(a)": cut or blank-padded to its length.
// Output is flushed first. End of console input is a fatal I/O error.
void read_answer(Text& answer);

// Reads one console line into `answer` as read_answer does, when the line's text (trailing
// blanks and TABs aside) fits the answer's length. A longer line is refused, not cut: the
// console shows an empty line and " *** The answer is too long: it may have at most N
// characters ***", the answer is left as it was and the result is false, so that the caller
// asks again. A line whose first character is one of `codes` (the first-character codes that
// the caller acts on, such as "/" to stop) is read whatever its length: only that character
// counts.
bool read_fitting_answer(Text& answer, std::string_view codes = {});

// Writes the console format `prompt` and reads the answer with read_fitting_answer until it
// fits: after a refusal the prompt is written again.
void ask_fitting(std::string_view prompt, Text& answer, std::string_view codes = {});

// A prompt line: an optional empty line, the question from column 2 (column 5 for an indented
// follow-up question), blanks up to column 44 and "==> " from column 45, with no line end, so
// the answer is typed on the same line. The question is a value, never part of a format.
enum class PromptIndent { Question, FollowUp };
void prompt_line(std::string_view question, bool empty_line_first = false,
                 PromptIndent indent = PromptIndent::Question);

// A prompt line followed by the read of the answer into `answer` (see read_answer).
void ask(std::string_view question, Text& answer, bool empty_line_first = false,
         PromptIndent indent = PromptIndent::Question);

// A pause line: `text` on one console line, then one entered line is read and discarded.
void pause(std::string_view text);

// Redirects the console (tests): input from `in`, output to `out`. echo: write each line read
// after the prompt, as a terminal would show it. reset_units() closes every unit.
void set_console(std::istream& in, std::ostream& out, bool echo);
void reset_units();

// ---- Running a program ----

struct RunOptions {
  bool press_return_at_end = false;  // "Press RETURN to quit the program." (small programs)
  bool chdir_to_program = false;     // working directory becomes the program's folder
};

// Makes the console safe before the program opens anything: standard input, output and error,
// when closed, are taken by /dev/null opened so that their use still fails as on a closed
// descriptor (no file of the run ever lands on them), and SIGPIPE is ignored, so that a
// console pipe without a reader is a console that cannot be written. run_program does it
// first; a program that does other work before run_program calls it first of all.
void prepare_console();

// Runs `body` with the console on standard input/output, catching a program stop (exit 0, or 3
// for StopKind::Failed) and a fatal I/O error (message on the console, exit 1); every unit is
// flushed and closed on every path. A console whose output could not be written makes a run
// that ended with 0 or 3 end with 1 (its files are still written). `argv0` locates the
// program's folder. Interrupts are watched (see watch_interrupts).
int run_program(const char* argv0, const RunOptions& options, const std::function<void()>& body);

// From the first call on, SIGINT, SIGTERM and SIGHUP (those not ignored at the start) end the
// run cleanly: once the statement under way is done, every unit is flushed (whole records)
// and closed, the console shows " *** The run was interrupted by SIGINT ***" (or SIGTERM,
// SIGHUP) and the process exits with status 128 + the signal number. A statement that waits
// where nothing but the end of the process ends the wait (an open or a read on a network mount
// that does not answer) is given about a second; the process then ends without it, the units'
// buffered records written and the line shown all the same. Once run_program has
// closed the units at the end of the run, a signal ends the process with the run's own status
// and no interrupt line (the job is done). Call it in the program's first thread before any
// other thread is started: the signals are blocked in the calling thread and every thread it
// creates later.
void watch_interrupts();

}  // namespace textio
