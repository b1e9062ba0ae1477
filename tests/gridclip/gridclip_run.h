// Helpers of the gridclip program tests: a sandbox holding a copy of the program, small
// generated atlases, and the console texts the checks compare with.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace gridclip_test {

// A small atlas: grid point coordinates and one row of values per year.
struct TestAtlas {
  std::vector<std::pair<double, double>> points;  // longitude, latitude
  int first_year = 1900;
  std::vector<std::vector<double>> rows;

  // The coordinates file with a heading line, longitude then latitude.
  std::string coordinates_file() const {
    std::string s = "     LON      LAT\n";
    for (const auto& [lon, lat] : points) {
      char line[64];
      std::snprintf(line, sizeof line, "%8.2f %8.2f\n", lon, lat);
      s += line;
    }
    return s;
  }
  // The reconstruction file: a title line, then "(i5,n f8.3)" rows.
  std::string reconstruction_file() const {
    std::string s = "Test atlas of summer drought\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%5d", first_year + static_cast<int>(k));
      s += cell;
      for (double v : rows[k]) {
        std::snprintf(cell, sizeof cell, "%8.3f", v);
        s += cell;
      }
      s += "\n";
    }
    return s;
  }
};

class Session : public harness::Sandbox {
 public:
  Session() : harness::Sandbox(GRIDCLIP_PATH, harness::CopyProgram::Yes) {}
  // Writes the atlas under the two default names.
  void install(const TestAtlas& atlas) const {
    write_file("Dummy_XY_Coordinates.txt", atlas.coordinates_file());
    write_file("Dummy_Reconstructions.txt", atlas.reconstruction_file());
  }
  harness::RunResult answer(std::initializer_list<std::string_view> lines) const {
    return answer(std::vector<std::string_view>(lines));
  }
  harness::RunResult answer(const std::vector<std::string_view>& lines) const {
    std::string script;
    for (std::string_view l : lines) {
      script += l;
      script += '\n';
    }
    return run(script, std::chrono::seconds(20), {{"DISPLAY", ""}});
  }
};

// A prompt line with its echoed answer: the question from column 2, "==> " from column 45.
inline std::string asked(std::string_view question, std::string_view answer) {
  std::string s = " " + std::string(question);
  s.resize(44, ' ');
  return s + "==> " + std::string(answer) + "\n";
}

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline const std::string kWelcome =
    "\n"
    " Welcome to the gridclip program.\n"
    " It allows you to extract any rectangular\n"
    " sub-domain of the Velm for regional analysis.\n"
    " The default input files are as follows:\n"
    "\n"
    " (1) Velm_scPDSI_PM_2012_XY.txt\n"
    " (2) Velm_AR_JJA_PM_scPDSI_Ensemble.txt\n"
    "\n"
    " File (1) contains the XY coordinates\n"
    " File (2) contains the Velm scPDSI recons.\n"
    " If you do not have them, ask Ivo for them.\n";

inline const std::string kMenu =
    "\n"
    " |************* plot options menu ***************|\n"
    " |-----------------------------------------------|\n"
    " |       [s]ave   <[c]ontinue>   [r]eplot        |\n"
    " |_______________________________________________|\n"
    "\n"
    "  enter option number > ";

inline const std::string kPressReturn = "Press RETURN to quit the program.\n";

// The answers of one region after the box: box okay, name, frozen, normalise, period, the
// first plot's menu, no other period, the second plot's menu.
inline std::vector<std::string_view> region_answers(std::string_view name, std::string_view frozen,
                                                    std::string_view normalise,
                                                    std::string_view period) {
  return {"y", name, frozen, normalise, period, "", "", ""};
}

}  // namespace gridclip_test
