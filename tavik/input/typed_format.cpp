// Whether a read format typed by the user can take a value at all.
#include "tavik/input/typed_format.h"

#include "textio/io.h"

namespace tavik {

bool format_takes_values(std::string_view format, std::string* why) {
  // One blank record read as a real, an integer and a text: a format with a data descriptor
  // takes the item its first descriptor edits (a blank field reads as 0 or blanks); an error
  // for all three is a format that cannot be parsed or has no data descriptor.
  constexpr std::string_view kBlankRecord = " ";
  float real = 0.0f;
  int integer = 0;
  textio::Text text(1);
  const textio::IoResult r = textio::read_buffer(kBlankRecord, format, real);
  if (r.status != textio::IoStatus::Error) return true;
  if (textio::read_buffer(kBlankRecord, format, integer).status != textio::IoStatus::Error)
    return true;
  if (textio::read_buffer(kBlankRecord, format, text).status != textio::IoStatus::Error)
    return true;
  if (why != nullptr) *why = r.message;
  return false;
}

}  // namespace tavik
