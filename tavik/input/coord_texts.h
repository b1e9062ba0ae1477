// The texts of the four coordinate readers: menus, answer lines, listing and console lines.
#pragma once

#include <array>

namespace tavik {

// One menu answer that is noted rather than carried out: "no coordinates" or a header layout.
struct CoordOptionTexts {
  char digit;
  // Interactive: answer line, listing line, second answer line, listing line.
  const char* answer;
  const char* listing;
  const char* format_answer;
  const char* format_listing;
  // Replay: console line, listing line, listing line.
  const char* replay_console;
  const char* replay_listing;
  const char* replay_format_listing;
};

struct CoordTexts {
  const char* menu;  // the menu lines below the heading, ending in the prompt
  char file_digit;   // the last option: read a coordinates file
  int n_options;     // entries of `options` in use ('0' and the header layouts)
  std::array<CoordOptionTexts, 4> options;
  // Interactive, coordinates file.
  const char* name_prompt;
  const char* opened;
  const char* file_answer;
  const char* file_listing;
  const char* free_answer;
  const char* free_listing;
  const char* typed_answer;
  const char* typed_listing;
  const char* typed_count;
  const char* free_count;
  // Replay, coordinates file.
  const char* open_error;
  const char* replay_file_console;
  const char* replay_file_listing;
  const char* replay_free_console;
  const char* replay_free_listing;
  const char* replay_typed_console;
  const char* replay_typed_listing;
  const char* replay_count;
};

extern const CoordTexts kTreeRingCoordTexts;
extern const CoordTexts kClimateCoordTexts;
extern const CoordTexts kSeriesCoordTexts;
extern const CoordTexts kCasewiseCoordTexts;

}  // namespace tavik
