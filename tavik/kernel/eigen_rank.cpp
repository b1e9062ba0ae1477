// Eigenvalues that htdql cannot tell from zero: components of collinear variables.
#include "tavik/kernel/eigen_rank.h"

#include <cstdint>

#include "textio/io.h"

namespace tavik {

int resolved_eigenvalues(std::span<const float> eigenvalues, int count, int order) {
  if (count <= 0) return 0;
  const float bound = zero_eigenvalue_tolerance(order) * eigenvalues[0];
  int resolved = 0;
  while (resolved < count && eigenvalues[resolved] > bound) ++resolved;
  return resolved;
}

void list_zero_eigenvalues(int list_unit, int left_out, std::string_view variables) {
  if (left_out <= 0) return;
  const std::int32_t count = left_out;
  textio::write(list_unit,
                "(/t10,'Components left out for a zero eigenvalue (collinear ',a,'):',i4)",
                variables, count);
}

}  // namespace tavik
