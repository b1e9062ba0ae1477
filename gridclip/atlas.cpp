// Readers of the two atlas files: the grid point coordinates and the yearly reconstructions.
#include "gridclip/atlas.h"

#include <span>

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

void read_atlas_reconstructions(int unit, Atlas& atlas) {
  textio::Text line1(80);
  textio::read(unit, "(a)", line1);  // a title or heading, never data

  const auto n = static_cast<std::size_t>(atlas.n_points());
  std::vector<float> row(n, 0.0f);
  atlas.values.clear();
  atlas.n_years = 0;
  for (;;) {
    std::int32_t year = 0;
    const textio::IoResult r =
        textio::try_read(unit, "(i5,12000f8.3)", year, std::span<float>(row));
    if (r.status == textio::IoStatus::End) break;
    if (r.status == textio::IoStatus::Error) continue;  // a heading or title among the rows
    if (atlas.n_years == kMaxAtlasYears) {
      textio::write(textio::kConsole,
                    "(/1x,'*** More than ',i5,' years in the drought reconstruction file ***')",
                    kMaxAtlasYears);
      textio::stop_failed(" ");
    }
    if (atlas.n_years == 0) atlas.first_year = year;
    atlas.values.insert(atlas.values.end(), row.begin(), row.end());
    ++atlas.n_years;
  }
}

}  // namespace gridclip
