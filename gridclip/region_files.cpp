// Writers of the region coordinate, series and average files.
#include "gridclip/region_files.h"

#include <span>

#include "textio/io.h"

namespace gridclip {

// Writes a region's coordinate, series and average files in fixed columns. The coordinate file is
// opened, filled and closed in one call, which frees its unit for the series file. The series and
// average files are only opened and headed at first; their lines are added by separate calls, and
// smooth_and_plot closes both units after the average table.
void write_region_header(int unit, std::string_view region_name, const Selection& selection) {
  textio::write(unit, "(1x,'Mean latitude and longitude of region:  ',a,2f8.2)", region_name,
                selection.mean_lat, selection.mean_lon);
}

void write_coordinate_file(int unit, std::string_view file_name, std::string_view region_name,
                           const Selection& selection) {
  textio::open(unit, file_name, textio::OpenStatus::Unknown);
  write_region_header(unit, region_name, selection);
  textio::write(unit, "(a)", "      LON      LAT     GRID");
  for (std::size_t s = 0; s < selection.grid.size(); ++s) {
    textio::write(unit, "(2f9.2,i9)", selection.lon[s], selection.lat[s], selection.grid[s]);
  }
  textio::close(unit);
}

void open_series_file(int unit, std::string_view file_name, std::string_view region_name,
                      const Selection& selection) {
  textio::open(unit, file_name, textio::OpenStatus::Unknown);
  write_region_header(unit, region_name, selection);
  // Five characters and then i8 per grid number match the i5 and f8.3 fields of the series lines,
  // so each number stands over its values.
  textio::write(unit, "(' YEAR',12000(i8))", selection.grid);
}

void write_series_lines(int unit, const RegionalStatistics& stats, const Selection& selection,
                        const std::vector<float>& selected_values) {
  const auto ns = static_cast<std::size_t>(selection.count());
  for (std::size_t m = 0; m < stats.rows.size(); ++m) {
    // The matrix holds all atlas years, so the offset comes from rows[m], not m: if atlas row 0
    // was skipped, m = 0 reads from offset ns.
    const std::span<const float> row(
        selected_values.data() + static_cast<std::size_t>(stats.rows[m]) * ns, ns);
    textio::write(unit, "(i5,12000f8.3)", stats.years[m], row);
  }
}

void open_average_file(int unit, std::string_view file_name, std::string_view region_name,
                       const Selection& selection) {
  textio::open(unit, file_name, textio::OpenStatus::Unknown);
  write_region_header(unit, region_name, selection);
}

void write_average_table(int unit, std::int32_t period, const RegionalStatistics& stats) {
  textio::Text header(80);
  header = " year   ncnt    mean   sigma   sderr    yrmn    yrsg    yrse";
  // These 0-based offsets are the three blanks before yrmn, yrsg and yrse; a period of 20 gives "
  // 20yrmn".
  for (std::size_t column : {37u, 45u, 53u}) {
    textio::write_buffer(std::span<char>(header.data() + column, 3), "(i3)", period);
  }
  textio::write(unit, "(a)", header.sub(0, 59));
  // The smooth columns must already hold one value per used year, even where smoothing failed;
  // smooth_column fills them with the missing value then.
  for (std::size_t m = 0; m < stats.rows.size(); ++m) {
    textio::write(unit, "(i5,i7,18f8.3)", stats.years[m], stats.count[m], stats.mean[m],
                  stats.sigma[m], stats.sderr[m], stats.smooth_mean[m], stats.smooth_sigma[m],
                  stats.smooth_sderr[m]);
  }
}

}  // namespace gridclip
