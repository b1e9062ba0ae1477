// Listing of cross: means and standard deviations, the correlation matrix in blocks of ten.
#include "tavik/kernel/cross_listing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "textio/io.h"

namespace tavik {

void cross_listing(MatrixView<float> corr_matrix, std::span<const float> means,
                   std::span<const float> sds, int print_option, int list_unit, int n_flat,
                   int first_flat) {
  const int m = static_cast<int>(means.size());
  if (print_option == 1 || print_option == 3) {
    textio::write(list_unit, "(/t10,'var      means      standard deviations'/)");
    for (int j = 0; j < m; ++j)
      textio::write(list_unit, "(t10,i3,f11.4,f18.4)", std::int32_t{j + 1}, means[j], sds[j]);
  }
  if (print_option == 2 || print_option == 3) {
    textio::write(list_unit, "(/t10,'correlation matrix')");
    for (int first = 0; first < m; first += 10) {
      const int count = std::min(10, m - first);
      std::vector<std::int32_t> numbers(static_cast<std::size_t>(count));
      for (int c = 0; c < count; ++c) numbers[c] = first + c + 1;
      textio::write(list_unit, "(/t11,10i7/)", numbers);
      for (int i = 0; i < m; ++i)
        textio::write(list_unit, "(t10,i3,10f7.3)", std::int32_t{i + 1},
                      textio::Strided<float>{&corr_matrix(i, first),
                                                   static_cast<std::size_t>(count),
                                                   corr_matrix.ld()});
    }
  }
  // The note is this routine's own addition to the listing: skipped when no listing is
  // connected (callers outside a run).
  if (n_flat > 0 && textio::is_open(list_unit))
    textio::write(list_unit,
                  "(t10,'>> Sbr cross: ',i5,' column(s) with zero standard deviation"
                  " (first: ',i5,'); their correlations set to 0')",
                  std::int32_t{n_flat}, std::int32_t{first_flat + 1});
}

}  // namespace tavik
