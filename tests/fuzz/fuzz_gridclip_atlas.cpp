// Fuzz target: gridclip's atlas readers, the grid point coordinates and then the yearly
// reconstructions.
//
// Input: two parts separated by a line "=====": the atlas coordinates file and the atlas
// reconstruction file. A program stop or a fatal I/O error is a normal end; an atlas read
// whole holds one value per grid point and year.
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "gridclip/atlas.h"
#include "textio/io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = fuzz::split_parts(input, 2);
  fuzz::enter_clean_folder();
  fuzz::write_file("xy", parts[0]);
  fuzz::write_file("recon", parts[1]);
  fuzz::run_with_console("", [] {
    constexpr int kAtlasUnit = 20;
    gridclip::Atlas atlas;
    textio::open(kAtlasUnit, "xy", textio::OpenStatus::Old);
    gridclip::read_atlas_coordinates(kAtlasUnit, atlas);
    textio::close(kAtlasUnit);
    textio::open(kAtlasUnit, "recon", textio::OpenStatus::Old);
    gridclip::read_atlas_reconstructions(kAtlasUnit, "recon", atlas);
    const std::size_t cells =
        static_cast<std::size_t>(atlas.n_years) * static_cast<std::size_t>(atlas.n_points());
    if (atlas.lon.size() != atlas.lat.size() || atlas.values.size() != cells ||
        atlas.n_points() > gridclip::kMaxGridPoints || atlas.n_years > gridclip::kMaxAtlasYears)
      std::abort();
  });
  return 0;
}
