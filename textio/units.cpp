// The unit table: numbered file units and the console; open, close, rewind, backspace and the
// formatted and free-form transfers on units.
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "textio/capture.h"
#include "textio/cells.h"
#include "textio/console.h"
#include "textio/file_unit.h"
#include "textio/freeform.h"
#include "textio/io.h"
#include "textio/io_lock.h"
#include "textio/record_text.h"
#include "textio/refusal.h"

namespace textio {
namespace detail {

std::recursive_timed_mutex& io_mutex() {
  // Never destroyed: an interrupt may hold it at exit.
  static auto* m = new std::recursive_timed_mutex;
  return *m;
}

namespace {

std::map<int, std::unique_ptr<FileUnit>>& table() {
  static std::map<int, std::unique_ptr<FileUnit>> units;
  return units;
}

FileUnit* find(int unit) {
  auto it = table().find(unit);
  return it == table().end() ? nullptr : it->second.get();
}

std::string unit_name(int unit) {
  if (unit == kConsole) return "the console";
  if (unit == kBufferText) return "a text buffer";
  return "unit " + std::to_string(unit);
}

IoResult not_connected(int unit) {
  return {IoStatus::Error, unit_name(unit) + " is not connected"};
}

// A file name as the program holds it: a blank-padded text, trailing blanks not part of it.
std::string file_name(std::string_view file) { return std::string(trim_blanks(file)); }

std::shared_ptr<const Format> format_of(std::string_view fmt, IoResult& r) {
  std::string error;
  std::shared_ptr<const Format> f = parsed_format(fmt, &error);
  if (!f) r = {IoStatus::Error, "format " + std::string(fmt) + ": " + error};
  return f;
}

// A read that failed in the system (a failing disk, a network mount gone stale) is a fatal I/O
// error of `statement`, even under a guarded read: readers take a guarded read's error for a
// line that does not convert and read on, and the same failing read would come back without end.
void check_read(std::string_view statement, int unit, FileUnit* file) {
  if (file != nullptr && !file->read_error().empty()) {
    IoResult fault{IoStatus::Error, file->read_error()};
    file->clear_errors();
    fatal(statement, unit, fault);
  }
}

// A record too long to deliver is fatal even to a guarded read: a reader that takes unreadable
// lines as titles would pass over it without a word. So is a read that failed (check_read). A
// record that holds a character the reader cannot deliver stops the run.
IoResult after_read(int unit, FileUnit* file, IoResult r) {
  if (file != nullptr && !file->unreadable().what.empty()) {
    const UnreadableCharacter fault = file->unreadable();
    file->clear_errors();
    refuse_line({file->path(), file->record_number(), {}, fault.column}, fault.what);
  }
  if (file != nullptr && !file->too_long().empty()) {
    IoResult fault{IoStatus::Error, file->too_long()};
    file->clear_errors();
    fatal("READ", unit, fault);
  }
  check_read("READ", unit, file);
  if (r.status == IoStatus::End) {
    if (r.message.empty()) r.message = "end of file";
    // End of console input would make every ask-again loop spin: it always ends the run.
    if (unit == kConsole) fatal("READ", kConsole, {IoStatus::End, "end of console input"});
  }
  return r;
}

void check_written(std::string_view statement, int unit, FileUnit* file) {
  if (file != nullptr && !file->write_error().empty()) {
    IoResult r{IoStatus::Error, file->write_error()};
    file->clear_errors();
    fatal(statement, unit, r);
  }
}

// Where a write on `unit` goes (`file` set for a file unit); a unit not connected is a fatal
// I/O error.
RecordSink& write_sink(int unit, FileUnit*& file) {
  file = nullptr;
  if (unit == kConsole) return console();
  file = find(unit);
  if (file == nullptr) fatal("WRITE", unit, not_connected(unit));
  return *file;
}

// The records of a file unit as a checked read takes them: each line is checked under its
// rule before the read sees it, and a line that breaks it stops the run.
// An empty last cell matters only to a free-form read that goes on past it for more values.
// A free-form read of `needed` values has them counted line by line (FreeFormValues).
class CheckedRecords final : public RecordSource {
 public:
  // `format`: the format of a formatted read, whose fields are checked too (see
  // find_field_fault); empty for a free-form or a whole-record read.
  CheckedRecords(FileUnit& file, const ReadOptions& check, bool free_form, std::size_t needed,
                 std::string_view format)
      : file_(file), check_(check), free_form_(free_form), format_(format) {
    values_.needed = values_.left = needed;
    values_.rows = check.rows;
  }
  bool next(std::string_view& record) override {
    // Every field of the record left was read.
    check_fields(true);
    if (!take(record)) return false;
    record_ = record;
    has_record_ = true;
    return true;
  }
  std::span<const TabSpan> tab_spans() const override {
    return filled_ ? std::span<const TabSpan>() : file_.tab_spans();
  }
  bool watches_fields() const override { return !format_.empty(); }
  void took_field(const TakenField& field) override { fields_.push_back(field); }
  // A one-line read needed more values than its line holds.
  bool line_used_up() const { return line_used_up_; }
  // After the transfer: the fields of the last record it took, as far as it read them.
  void finish(const IoResult& r) { check_fields(r.status != IoStatus::Error); }
  // A free-form read that met the end of the file inside its values stops the run.
  void check_end() const {
    if (row_line_ == 0 || values_.left == 0) return;
    refuse({0, "the file ends inside the row that begins on this line: it holds " +
                   std::to_string(values_.needed - values_.left) + " of its " +
                   std::to_string(values_.needed) + " values"},
           row_line_);
  }

 private:
  // The next record, checked under the rule (and filled or blanked as the rule says).
  bool take(std::string_view& record) {
    if (empty_last_cell_) refuse(*empty_last_cell_, empty_last_cell_line_);
    if (check_.one_line && took_line_) {
      line_used_up_ = true;
      return false;
    }
    if (!file_.next(record)) return false;
    filled_ = false;
    if ((check_.cells == CellRule::Values || check_.cells == CellRule::Names) &&
        separators_only(record)) {
      record = {};  // a blank line, whatever its separators
      filled_ = true;
      return true;
    }
    if (check_.cells == CellRule::Names && free_form_) return names(record);
    std::vector<std::size_t> empty_cells;
    const bool fill = free_form_ && !check_.empty_cell.empty();
    const bool count = free_form_ && check_.cells == CellRule::Values;
    const std::size_t left = values_.left;
    if (std::optional<CellFault> fault =
            find_cell_fault(record, file_.tab_spans(), check_.cells, fill ? &empty_cells : nullptr,
                            count ? &values_ : nullptr)) {
      if (!fault->last_cell) refuse(*fault, file_.record_number());
      if (free_form_) {
        empty_last_cell_ = std::move(fault);
        empty_last_cell_line_ = file_.record_number();
      }
    }
    if (left == values_.needed && values_.left < left) row_line_ = file_.record_number();
    if (!empty_cells.empty()) {
      filled_record_ = fill_empty_cells(record, empty_cells, check_.empty_cell);
      record = filled_record_;
      filled_ = true;
    }
    took_line_ = record.find_first_not_of(" \t") != std::string_view::npos;
    return true;
  }

  // A line of names: it must hold a name for each value of the read, and not numbers alone.
  bool names(std::string_view& record) {
    NamesLine line = names_line(record, file_.tab_spans());
    if (line.count == 0) {
      record = {};
      filled_ = true;
      return true;
    }
    const std::string expected =
        std::to_string(values_.needed) + " names are expected, one for each column";
    if (line.numbers_only) {
      refuse({0, "the line holds numbers only where " + expected +
                     " (the table begins with a line of names)"},
             file_.record_number());
    }
    if (line.count < values_.needed) {
      std::string found = "the line holds " + std::to_string(line.count) +
                          (line.count == 1 ? " name where " : " names where ") + expected;
      if (line.slash > 0)
        found += "; the '/' in column " + std::to_string(line.slash) +
                 " ends the names: in a line of names separated by blanks a name holds no '/'";
      refuse({0, found}, file_.record_number());
    }
    filled_record_ = std::move(line.text);
    record = filled_record_;
    filled_ = true;
    took_line_ = true;
    return true;
  }

  [[noreturn]] void refuse(const CellFault& fault, std::int64_t line) const {
    refuse_line({file_.path(), line, {}, fault.column}, fault.what);
  }
  // The fields taken from the record delivered last (see find_field_fault; `read_ok`: the read
  // converted every one of them).
  void check_fields(bool read_ok) {
    if (!has_record_) return;
    has_record_ = false;
    // The record as the read took it (a line of separators alone is blank).
    const std::string_view record = record_;
    const std::span<const TabSpan> tabs = tab_spans();
    const std::optional<CellFault> fault =
        fields_.empty() ? std::nullopt : find_field_fault(record, tabs, fields_, read_ok);
    fields_.clear();
    if (!fault) return;
    std::string hint =
        "Each value must lie whole in one field of the format " + std::string(format_) +
        (has_separators(record, tabs) ? ": write the values in its columns, without TABs or commas"
                                      : "");
    if (!check_.free_form.empty())
      hint += ", or read the file free form (" + std::string(check_.free_form) + ")";
    refuse_line({file_.path(), file_.record_number(), {}, fault->column}, fault->what, {hint});
  }

  FileUnit& file_;
  const ReadOptions& check_;
  const bool free_form_;
  FreeFormValues values_;
  std::int64_t row_line_ = 0;  // the line the free-form read took its first value from
  bool took_line_ = false;
  bool line_used_up_ = false;
  std::optional<CellFault> empty_last_cell_;  // of the line read last
  bool filled_ = false;                       // its empty cells hold check_.empty_cell
  std::string filled_record_;
  std::int64_t empty_last_cell_line_ = 0;
  const std::string_view format_;
  std::string_view record_;  // the record delivered last, while has_record_
  bool has_record_ = false;
  std::vector<TakenField> fields_;  // the fields taken from it
};

// The values a free-form read of `items` takes: one per element.
std::size_t values_of(std::span<const Item> items) {
  std::size_t n = 0;
  for (const Item& item : items) n += item.count;
  return n;
}

// True when a read under `options` takes its lines through CheckedRecords.
bool checks_lines(const ReadOptions& options) {
  return options.cells != CellRule::None || options.one_line;
}

// Runs the read `transfer` on the records of `unit` under `options`: a file unit under the unit
// lock, each of its lines checked when the options ask for it; the console without the lock
// (its wait for a line holds no lock) and unchecked. The notes, which the transfer fills, are
// told where the read began.
template <class Transfer>
IoResult read_with(int unit, const ReadOptions& options, bool free_form, std::size_t needed,
                   const Transfer& transfer, std::string_view format = {}) {
  if (unit == kConsole) return after_read(unit, nullptr, transfer(console()));
  const IoLock lock(io_mutex());
  FileUnit* file = find(unit);
  if (file == nullptr) return not_connected(unit);
  const std::int64_t before = file->record_number();
  IoResult r;
  if (checks_lines(options)) {
    CheckedRecords src(*file, options, free_form, needed, format);
    r = transfer(src);
    src.finish(r);
    if (r.status == IoStatus::End && src.line_used_up())
      r = {IoStatus::Error, "the line holds fewer values than the read needs"};
    if (r.status == IoStatus::End) src.check_end();
  } else {
    r = transfer(*file);
  }
  if (options.notes) options.notes->records_before = before;
  return after_read(unit, file, r);
}

}  // namespace

void refuse_unread(int unit, const IoResult& r) { refuse_line(line_read(unit), r.message); }

void fatal(std::string_view statement, int unit, const IoResult& r) {
  const IoLock lock(io_mutex());
  std::string msg = " *** Fatal I/O error in " + std::string(statement) + " on " + unit_name(unit);
  if (FileUnit* f = find(unit)) {
    msg += " (file '" + f->path() + "'";
    if (statement == "READ") msg += ", line " + std::to_string(f->record_number());
    msg += ")";
  }
  std::string why = r.message;
  if (why.empty()) why = r.status == IoStatus::End ? "end of file" : "error";
  msg += ": " + why;
  throw FatalIoError(msg);
}

void write_items(int unit, std::string_view fmt, std::span<const Item> items) {
  if (Capture* c = active_capture()) return c->write(unit, fmt, items);
  const IoLock lock(io_mutex());
  IoResult r;
  std::shared_ptr<const Format> f = format_of(fmt, r);
  if (!f) fatal("WRITE", unit, r);
  FileUnit* file = nullptr;
  r = format_write(*f, items, write_sink(unit, file));
  if (!r.ok()) fatal("WRITE", unit, r);
  check_written("WRITE", unit, file);
}

IoResult read_items(int unit, std::string_view fmt, const ReadOptions& options,
                    std::span<const Item> items) {
  refuse_while_captured("a read");
  IoResult r;
  std::shared_ptr<const Format> f = format_of(fmt, r);
  if (!f) return r;
  return read_with(
      unit, options, false, 0,
      [&](RecordSource& src) { return format_read(*f, items, src, options.notes); }, fmt);
}

IoResult read_free_items(int unit, const ReadOptions& options, std::span<const Item> items) {
  refuse_while_captured("a read");
  return read_with(unit, options, true, values_of(items),
                   [&](RecordSource& src) { return free_form_read(items, src, options.notes); });
}

namespace {

// Runs `last_writes` (a unit's close or flush) on every file unit; the fatal error text of the
// first unit whose last records could not be written (empty when none).
template <class LastWrites>
std::string on_every_unit(const LastWrites& last_writes) {
  std::string first_error;
  for (const auto& [unit, f] : table()) {
    if (!last_writes(*f) && first_error.empty()) {
      first_error = " *** Fatal I/O error in CLOSE on unit " + std::to_string(unit) + " (file '" +
                    f->path() + "'): " + f->write_error();
    }
  }
  return first_error;
}

}  // namespace

std::string close_every_unit() {
  const std::string first_error = on_every_unit([](FileUnit& f) { return f.close(); });
  table().clear();
  return first_error;
}

std::string flush_every_unit() {
  return on_every_unit([](FileUnit& f) { return f.flush(); });
}

void put_record(int unit, std::string_view record, bool line_end) {
  const IoLock lock(io_mutex());
  FileUnit* file = nullptr;
  write_sink(unit, file).put(record, line_end);
  check_written("WRITE", unit, file);
}

std::vector<int> connected_units() {
  const IoLock lock(io_mutex());
  std::vector<int> units;
  for (const auto& entry : table()) units.push_back(entry.first);
  return units;
}

}  // namespace detail

using detail::FileUnit;

namespace {

// The next record of `src` whole, into `record`.
IoResult take_record(RecordSource& src, std::string& record) {
  std::string_view r;
  if (!src.next(r)) return IoResult{IoStatus::End, {}};
  record.assign(r);
  return IoResult{};
}

}  // namespace

IoResult try_read_record(int unit, const ReadOptions& options, std::string& record) {
  detail::refuse_while_captured("a read");
  return detail::read_with(unit, options, false, 0, [&](RecordSource& src) {
    // The whole record is no value: the notes hold its record only.
    if (options.notes) *options.notes = {};
    IoResult r = take_record(src, record);
    if (options.notes && r.ok()) options.notes->values_before.push_back(0);
    return r;
  });
}

IoResult try_open(int unit, std::string_view file, OpenStatus status) {
  detail::refuse_while_captured("a guarded open");
  const detail::IoLock lock(detail::io_mutex());
  if (unit == kConsole || unit == kBufferText) {
    return {IoStatus::Error, "unit " + std::to_string(unit) + " cannot be connected to a file"};
  }
  std::string path = detail::file_name(file);
  if (status != OpenStatus::Scratch) {
    if (path.empty()) return {IoStatus::Error, "no file name given"};
    struct stat st {};
    if (detail::stat_path(path, st) == 0) {
      for (const auto& [other, f] : detail::table()) {
        if (f->device() != st.st_dev || f->inode() != st.st_ino) continue;
        // The same file on the same unit: already connected, nothing changes.
        if (other == unit) return {};
        return {IoStatus::Error,
                "file '" + path + "' is already connected on unit " + std::to_string(other)};
      }
    }
  }
  if (FileUnit* old = detail::find(unit)) {
    bool closed = old->close();
    std::string why = old->write_error();
    detail::table().erase(unit);
    if (!closed) return {IoStatus::Error, why};
  }
  std::string error;
  std::unique_ptr<FileUnit> f = FileUnit::open(path, status, detail::tab_width_from_env(), error);
  if (!f) return {IoStatus::Error, error};
  detail::table()[unit] = std::move(f);
  return {};
}

void open(int unit, std::string_view file, OpenStatus status) {
  if (Capture* c = detail::active_capture()) return c->open(unit, file, status);
  IoResult r = try_open(unit, file, status);
  if (!r.ok()) detail::fatal("OPEN", unit, r);
}

void close(int unit) {
  if (Capture* c = detail::active_capture()) return c->close(unit);
  const detail::IoLock lock(detail::io_mutex());
  FileUnit* f = detail::find(unit);
  if (f == nullptr) return;
  bool ok = f->close();
  IoResult r{IoStatus::Error, f->write_error()};
  if (!ok) {
    // Name the file in the message, then forget the unit.
    std::string msg = " *** Fatal I/O error in CLOSE on unit " + std::to_string(unit) + " (file '" +
                      f->path() + "'): " + r.message;
    detail::table().erase(unit);
    throw FatalIoError(msg);
  }
  detail::table().erase(unit);
}

void rewind(int unit) {
  const detail::IoLock lock(detail::io_mutex());
  FileUnit* f = detail::find(unit);
  if (f == nullptr) return;
  f->rewind();
  detail::check_written("REWIND", unit, f);
}

void backspace(int unit) {
  const detail::IoLock lock(detail::io_mutex());
  FileUnit* f = detail::find(unit);
  if (f == nullptr) return;
  f->backspace();
  detail::check_written("BACKSPACE", unit, f);
  detail::check_read("BACKSPACE", unit, f);
}

bool is_open(int unit) {
  if (const Capture* c = detail::active_capture()) return c->is_open(unit);
  const detail::IoLock lock(detail::io_mutex());
  return unit == kConsole || detail::find(unit) != nullptr;
}

void set_write_through(int unit) {
  const detail::IoLock lock(detail::io_mutex());
  if (FileUnit* f = detail::find(unit)) f->set_write_through();
}

std::string file_name_of(int unit) {
  const detail::IoLock lock(detail::io_mutex());
  const detail::FileUnit* f = detail::find(unit);
  return f != nullptr ? f->path() : std::string();
}

std::int64_t records_before(int unit) {
  const detail::IoLock lock(detail::io_mutex());
  const detail::FileUnit* f = detail::find(unit);
  return f != nullptr ? f->record_number() : 0;
}

void flush_all() {
  const detail::IoLock lock(detail::io_mutex());
  detail::console().flush();
  for (const auto& [unit, f] : detail::table()) {
    f->flush();
    detail::check_written("WRITE", unit, f.get());
  }
}

void close_all() {
  const detail::IoLock lock(detail::io_mutex());
  detail::console().flush();
  const std::string error = detail::close_every_unit();
  if (!error.empty()) throw FatalIoError(error);
}

void reset_units() {
  const detail::IoLock lock(detail::io_mutex());
  detail::close_every_unit();  // close errors are not reported here
}

}  // namespace textio
