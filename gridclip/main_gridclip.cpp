// gridclip: cuts latitude-longitude regions out of the drought-reconstruction atlas, writes
// each region's grid points, yearly values and yearly average, and plots its mean and sigma.
#include <cstdint>
#include <string>
#include <vector>

#include "gridclip/atlas.h"
#include "gridclip/input_file.h"
#include "gridclip/region.h"
#include "gridclip/region_files.h"
#include "gridclip/region_plots.h"
#include "tavik/input/blank.h"
#include "textio/io.h"

namespace {

using gridclip::Atlas;
using gridclip::RegionBox;
using gridclip::Selection;

// One unit number serves both atlas files in turn, so the coordinates file has to be closed before
// the reconstructions file is opened.
constexpr int kAtlasUnit = 10;
// With the longest suffix used below, "_ALL.txt" (8 characters), a full name of 20 gives 28
// characters, well within the 80 of a file name.
constexpr std::size_t kRegionNameLength = 20;

void welcome() {
  textio::write(textio::kConsole,
                "(/1x,'Welcome to the gridclip program.'"
                "/1x,'It allows you to extract any rectangular'"
                "/1x,'sub-domain of the Velm for regional analysis.'"
                "/1x,'The default input files are as follows:'"
                "/"
                "/1x,'(1) Velm_scPDSI_PM_2012_XY.txt'"
                "/1x,'(2) Velm_AR_JJA_PM_scPDSI_Ensemble.txt'"
                "/"
                "/1x,'File (1) contains the XY coordinates'"
                "/1x,'File (2) contains the Velm scPDSI recons.'"
                "/1x,'If you do not have them, ask Ivo for them.')");
}

// The coordinates must be read first: the reconstruction reader sizes each row by the number of
// grid points already in the atlas, and checks the file's value fields against it.
Atlas read_atlas() {
  Atlas atlas;
  const textio::Text xy_name = gridclip::find_input_file(
      {"Dummy_XY_Coordinates.txt", "(/1x,'Okay, read in the XY coordinates now.')",
       "(/1x,'Input XY coordinate file name',t45,'==> ',$)", "Finding the XY file is a problem."});
  textio::open(kAtlasUnit, xy_name.trimmed(), textio::OpenStatus::Old);
  gridclip::read_atlas_coordinates(kAtlasUnit, atlas);
  textio::write(textio::kConsole, "(1x,'Grid points read in is: ',i5)", atlas.n_points());
  textio::close(kAtlasUnit);

  const textio::Text recon_name = gridclip::find_input_file(
      {"Dummy_Reconstructions.txt", "(/1x,'Okay, read in the drought reconstructions now.')",
       "(/1x,'Input drought file name',t45,'==> ',$)",
       "Finding the Velm recon file is a problem."});
  textio::open(kAtlasUnit, recon_name.trimmed(), textio::OpenStatus::Old);
  gridclip::read_atlas_reconstructions(kAtlasUnit, recon_name.trimmed(), atlas);
  // The last year is inclusive: a first year of 1 and 3 rows print 1, 3 and 3. At least one row
  // exists here, since the reader stops the run when there is none.
  textio::write(textio::kConsole, "(/1x,'Velm scPDSI recons read in: ',3i6)", atlas.first_year,
                atlas.first_year + atlas.n_years - 1, atlas.n_years);
  textio::close(kAtlasUnit);
  return atlas;
}

// The question is itself a format, so its text needs its own quotes, and the closing $ keeps the
// answer on the prompt's line.
float ask_bound(std::string_view question) {
  float value = 0.0f;
  textio::write(textio::kConsole, question);
  textio::read_free(textio::kConsole, value);
  return value;
}

// The answer is one character wide and blanked beforehand; callers treat a blank as a choice of
// its own, the default shown in <> in their question.
char ask_one_character(std::string_view question) {
  textio::Text answer(1);
  tavik::blank(answer);
  textio::write(textio::kConsole, question);
  textio::read_answer(answer);
  return answer[0];
}

// The order of the bounds is not checked here; a reversed box shows up in ask_selection as one
// without grid points. Answering n asks all four bounds again.
RegionBox ask_region_box() {
  for (;;) {
    textio::write(textio::kConsole, "(/1x,'Okay, extract the Velm sub-region now')");
    RegionBox box;
    box.high_lat = ask_bound("(1x,'Enter high lat to keep',t45,'==> ',$)");
    box.low_lat = ask_bound("(1x,'Enter low lat to keep',t45,'==> ',$)");
    box.east_lon = ask_bound("(1x,'Enter east lon to keep',t45,'==> ',$)");
    box.west_lon = ask_bound("(1x,'Enter west lon to keep',t45,'==> ',$)");
    // The echo shows two decimals, while the box keeps the values as read.
    textio::write(textio::kConsole, "(/1x,'Echo: ',4f8.2)", box.high_lat, box.low_lat, box.east_lon,
                  box.west_lon);
    const char okay = ask_one_character("(/1x,'Sub-region coordinates okay? <y>/n',t45,'==> ',$)");
    // Only N or n rejects the box; a blank or another character accepts it.
    if (okay != 'N' && okay != 'n') return box;
  }
}

// The region name: characters 1 to L of the answer, L its last non-blank column.
std::string ask_region_name() {
  textio::Text name(kRegionNameLength);
  for (;;) {
    // Blanked on each round, so that nothing of a refused name is left under the next answer.
    tavik::blank(name);
    textio::write(textio::kConsole,
                  "(1x,'Enter geographic name for your extracted'"
                  "/1x,'region, like Syria, Spain, Central_Europe'"
                  "/1x,'(only a maximum of 20 characters is used)',t45,'==> ',$)");
    textio::read_answer(name);
    // The name becomes part of three file names in the working folder: a "/" would carry
    // them into another folder (or an absolute path), so it is refused.
    if (name.view().find('/') != std::string_view::npos) {
      textio::write(textio::kConsole,
                    "(/1x,'*** A region name cannot contain a / ***'/)");
      continue;
    }
    if (!name.is_blank()) return std::string(name.trimmed());
    textio::write(textio::kConsole,
                  "(/1x,'You did not enter a region name. Please enter something!'/)");
  }
}

// The box and its grid points. A box that holds no grid point (its west bound east of its east
// bound, its low latitude above its high one, or no point inside) makes no region: the console
// says so, no file is written for it, and the box is asked again.
Selection ask_selection(const Atlas& atlas) {
  for (;;) {
    const RegionBox box = ask_region_box();
    Selection selection = gridclip::select_points(atlas, box);
    textio::write(textio::kConsole, "(/1x,'Grid points to extract: ',i5)", selection.count());
    // This is the only way out of the loop, so the caller can count on at least one grid point.
    if (selection.count() > 0) return selection;
    textio::write(textio::kConsole,
                  "(/1x,'*** No grid point lies in this sub-region: no file is written for it "
                  "***')");
  }
}

// One region: box, selection, name, options, statistics, region files, smoothing and plots.
void extract_region(const Atlas& atlas) {
  // The box and the name are settled before any file is opened, so asking again for either leaves
  // no file behind.
  const Selection selection = ask_selection(atlas);
  const std::string region = ask_region_name();

  char frozen = ask_one_character("(/1x,'Extract frozen grid points only? <y>/n',t45,'==> ',$)");
  // A blank means yes here, but no for the normalising question below. A character other than
  // blank, Y or N is passed on as typed.
  if (frozen == ' ' || frozen == 'Y') frozen = 'y';
  if (frozen == 'N') frozen = 'n';
  char normalise = ask_one_character("(/1x,'Normalize mean extracted series? y/<n>',t45,'==> ',$)");
  if (normalise == 'Y') normalise = 'y';
  if (normalise == ' ' || normalise == 'N') normalise = 'n';

  textio::Text file_name(gridclip::kFileNameLength);
  tavik::blank(file_name);
  file_name = region + "_XY.txt";
  textio::write(textio::kConsole, "(/1x,'Regional grid point coordinates saved in file: ',t55,a)",
                file_name.trimmed());
  // The series file below takes the same unit, so the coordinates file has to be finished within
  // this call.
  gridclip::write_coordinate_file(gridclip::kSeriesUnit, file_name.trimmed(), region, selection);

  tavik::blank(file_name);
  file_name = region + "_ALL.txt";
  textio::write(textio::kConsole,
                "(1x,'Regional grid point reconstructions saved in file: ',t55,a)",
                file_name.trimmed());
  gridclip::open_series_file(gridclip::kSeriesUnit, file_name.trimmed(), region, selection);

  // The average file's name has its own variable because smooth_and_plot needs it at the end,
  // while file_name is reused.
  textio::Text average_name(gridclip::kFileNameLength);
  tavik::blank(average_name);
  average_name = region + "_AVG.txt";
  textio::write(textio::kConsole, "(1x,'Regional grid point average data saved in file: ',t55,a)",
                average_name.trimmed());
  gridclip::open_average_file(gridclip::kAverageUnit, average_name.trimmed(), region, selection);
  const std::vector<float> values = gridclip::gather_values(atlas, selection);

  gridclip::RegionalStatistics stats =
      gridclip::yearly_statistics(atlas, selection, values, frozen);
  // The series lines are written before normalise_means changes the statistics in place; the
  // smoothing and plots after it get the normalised means when y was chosen.
  gridclip::write_series_lines(gridclip::kSeriesUnit, stats, selection, values);
  if (normalise == 'y') gridclip::normalise_means(stats);

  gridclip::smooth_and_plot(stats, normalise, average_name);
}

// The atlas is read once and stays constant, so each further region is cut from the same data.
// Only Y or y starts another; a blank ends the run.
void gridclip_main() {
  welcome();
  const Atlas atlas = read_atlas();
  for (;;) {
    extract_region(atlas);
    const char again = ask_one_character("(/1x,'Extract another region now? y/<n>',t45,'==> ',$)");
    if (again != 'Y' && again != 'y') break;
  }
  textio::write(textio::kConsole, "(' ')");
  textio::stop(" End gridclip");
}

}  // namespace

int main(int /*argc*/, char** argv) {
  textio::RunOptions options;
  options.press_return_at_end = true;
  // The default input names carry no folder, so they are found beside the program only when the
  // run works in its folder; argv[0] tells where that is.
  options.chdir_to_program = true;
  return textio::run_program(argv[0], options, gridclip_main);
}
