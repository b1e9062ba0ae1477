// Listing of cross: means and standard deviations, the correlation matrix in blocks of ten.
#include "tavik/kernel/cross_listing.h"

namespace tavik {

// EARLY-LAND: the lines are written once the text layer is on main.
void cross_listing(MatrixView<const float>, std::span<const float>, std::span<const float>, int,
                   int, int, int) {}

}  // namespace tavik
