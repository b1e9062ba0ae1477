// Components without variance: the rank of a correlation matrix, decided in 8 bytes.
#include "tavik/kernel/eigen_rank.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "textio/io.h"

namespace tavik {

namespace {

// The mean of x[0..n-1] and the sum of the squares of the deviations from it, in 8 bytes.
struct Centred {
  double mean;
  double squares;
};
template <class T>
Centred centred(const T* x, std::size_t n) {
  double sum = 0.0;
  for (std::size_t t = 0; t < n; ++t) sum += x[t];
  const double mean = sum / static_cast<double>(n);
  double squares = 0.0;
  for (std::size_t t = 0; t < n; ++t) squares += (x[t] - mean) * (x[t] - mean);
  return {mean, squares};
}

}  // namespace

int resolved_components(MatrixView<const float> data, int first_row, int n_rows,
                        std::span<const std::int32_t> columns, MatrixView<const float> vectors,
                        int count) {
  if (count <= 0 || n_rows <= 0) return 0;
  const std::size_t rows = static_cast<std::size_t>(n_rows);
  // Scores of the components on the standardised variables (rows x count), and the variance
  // that the variables without variance add to each component.
  std::vector<double> scores(rows * static_cast<std::size_t>(count), 0.0);
  std::vector<double> constant_part(static_cast<std::size_t>(count), 0.0);
  std::vector<double> z(rows);
  for (std::size_t q = 0; q < columns.size(); ++q) {
    const float* x = data.col(columns[q] - 1) + first_row;
    const auto [mean, squares] = centred(x, rows);
    const int row = static_cast<int>(q);
    if (squares == 0.0) {  // all values equal: the mean is exact
      for (int l = 0; l < count; ++l)
        constant_part[l] += static_cast<double>(vectors(row, l)) * vectors(row, l);
      continue;
    }
    const double sd = std::sqrt(squares / static_cast<double>(rows));
    for (std::size_t t = 0; t < rows; ++t) z[t] = (x[t] - mean) / sd;
    for (int l = 0; l < count; ++l) {
      const double w = vectors(row, l);
      double* s = scores.data() + static_cast<std::size_t>(l) * rows;
      for (std::size_t t = 0; t < rows; ++t) s[t] += w * z[t];
    }
  }
  std::vector<double> variance(static_cast<std::size_t>(count));
  for (int l = 0; l < count; ++l) {
    const Centred s = centred(scores.data() + static_cast<std::size_t>(l) * rows, rows);
    variance[l] = s.squares / static_cast<double>(rows) + constant_part[l];
  }
  const double largest = *std::max_element(variance.begin(), variance.end());
  const double bound = kZeroComponentTolerance * largest;
  int resolved = 0;
  while (resolved < count && variance[resolved] > bound) ++resolved;
  return resolved;
}

void list_zero_components(int list_unit, int left_out, std::string_view variables) {
  if (left_out <= 0) return;
  const std::int32_t count = left_out;
  textio::write(list_unit,
                "(/t10,'Components left out as zero within the precision of the data (',a,"
                "'):',i4)",
                variables, count);
}

}  // namespace tavik
