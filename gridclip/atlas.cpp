// Readers of the two atlas files: the grid point coordinates and the yearly reconstructions.
#include "gridclip/atlas.h"

#include <cmath>
#include <span>
#include <string>

#include "smoothing/unusable_value.h"
#include "textio/io.h"

namespace gridclip {

void read_atlas_coordinates(int unit, Atlas& atlas) {
  atlas.lon.clear();
  atlas.lat.clear();
  for (;;) {
    float lon = 0.0f;
    float lat = 0.0f;
    const textio::IoResult r = textio::try_read_free(unit, lon, lat);
    if (r.status == textio::IoStatus::End) break;
    if (r.status == textio::IoStatus::Error) continue;  // a heading: the next line is read
    if (atlas.n_points() == kMaxGridPoints) {
      textio::write(textio::kConsole,
                    "(/1x,'*** More than ',i5,' grid points in the XY coordinate file ***')",
                    kMaxGridPoints);
      textio::stop_failed(" ");
    }
    atlas.lon.push_back(lon);
    atlas.lat.push_back(lat);
  }
}

namespace {

// Adds one row to the atlas; more than kMaxAtlasYears rows stop the run with a message.
void add_row(Atlas& atlas, std::span<const float> row) {
  if (atlas.n_years == kMaxAtlasYears) {
    textio::write(textio::kConsole,
                  "(/1x,'*** More than ',i5,' years in the drought reconstruction file ***')",
                  kMaxAtlasYears);
    textio::stop_failed(" ");
  }
  atlas.values.insert(atlas.values.end(), row.begin(), row.end());
  ++atlas.n_years;
}

}  // namespace

void read_atlas_reconstructions(int unit, std::string_view file, Atlas& atlas) {
  textio::Text line1(80);
  textio::read(unit, "(a)", line1);  // a title or heading, never data

  const auto n = static_cast<std::size_t>(atlas.n_points());
  std::vector<float> row(n, 0.0f);
  const std::vector<float> missing_row(n, kAtlasMissing);
  atlas.values.clear();
  atlas.n_years = 0;
  textio::Text year_field(5);
  // Line 1 is record 1; each read below takes one record, data or not.
  for (std::int32_t record = 2;; ++record) {
    // Values stand in fixed columns: a data line with TABs (they slide digits between the
    // columns) is refused, not read.
    const textio::IoResult r =
        textio::try_read_cells(unit, "(a5,12000f8.3)", {.rule = textio::CellRule::FixedColumns},
                               year_field, std::span<float>(row));
    if (r.status == textio::IoStatus::End) break;
    if (r.status == textio::IoStatus::Error) continue;  // a heading or title among the rows
    // The year field as "(i5)" reads it: a line whose year does not convert is no data line
    // either; a blank field reads as 0 in the first row and has no year of its own after it.
    std::int32_t year = 0;
    if (!textio::read_buffer(year_field.view(), "(i5)", year).ok()) continue;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isfinite(row[i])) continue;
      const std::string point = "grid point " + std::to_string(i + 1);
      smoothing::refuse_not_finite({file, record, point}, row[i]);
    }
    if (atlas.n_years == 0) {
      atlas.first_year = year;
    } else if (!year_field.is_blank()) {
      // Each row stands for its own year: years absent from the file (a year that a region
      // file left out) become rows of missing values, so later rows keep their years.
      const std::int32_t next = atlas.first_year + atlas.n_years;
      if (year < next) {
        textio::write(textio::kConsole,
                      "(/1x,'*** ',a,', record ',i0,': year ',i0,' does not follow year ',i0,"
                      "' ***')",
                      file, record, year, next - 1);
        textio::stop_failed(" ");
      }
      for (std::int32_t absent = next; absent < year; ++absent) add_row(atlas, missing_row);
    }
    add_row(atlas, row);
  }
}

}  // namespace gridclip
