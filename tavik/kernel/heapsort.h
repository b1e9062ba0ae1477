// Ascending heapsorts `sort` and `sort2` (the second carries a companion vector along).
#pragma once

namespace tavik {

// Sorts a[0..n-1] ascending in place (heapsort). Equal values are moved exactly as the
// sift-down below dictates, so the order of ties is reproducible. n < 2 leaves `a` alone.
void sort(int n, float* a);

// Sorts a[0..n-1] ascending and applies the same moves to b[0..n-1].
void sort2(int n, float* a, float* b);

}  // namespace tavik
