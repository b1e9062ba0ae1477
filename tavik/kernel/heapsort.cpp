// Heapsort (Williams' heap, Floyd's sift-down) of one vector or of a vector with a companion.
#include "tavik/kernel/heapsort.h"

namespace tavik {

namespace {

// One heapsort for both routines: `Carry` moves the companion element along with each move of
// the key. Indices are 1-based as in the textbook heap (children of i are 2i and 2i + 1).
template <class Carry>
void heapsort(int n, float* a0, Carry carry) {
  if (n < 2) return;
  auto a = [a0](int k) -> float& { return a0[k - 1]; };  // a(1..n)
  int l = n / 2 + 1;
  int ir = n;
  for (;;) {
    float rra;
    if (l > 1) {
      --l;
      rra = a(l);
      carry.hold(l);
    } else {
      rra = a(ir);
      carry.hold(ir);
      a(ir) = a(1);
      carry.move(ir, 1);
      --ir;
      if (ir == 1) {
        a(1) = rra;
        carry.place(1);
        return;
      }
    }
    int i = l;
    int j = l + l;
    while (j <= ir) {
      // The right child only when strictly larger; a child moves up only when strictly larger.
      if (j < ir && a(j) < a(j + 1)) ++j;
      if (rra < a(j)) {
        a(i) = a(j);
        carry.move(i, j);
        i = j;
        j += j;
      } else {
        j = ir + 1;
      }
    }
    a(i) = rra;
    carry.place(i);
  }
}

struct NoCarry {
  void hold(int) {}
  void move(int, int) {}
  void place(int) {}
};

struct CarryVector {
  float* b;  // b[k - 1] goes with a(k)
  float rrb = 0.0f;
  void hold(int k) { rrb = b[k - 1]; }
  void move(int to, int from) { b[to - 1] = b[from - 1]; }
  void place(int k) { b[k - 1] = rrb; }
};

}  // namespace

void sort(int n, float* a) { heapsort(n, a, NoCarry{}); }

void sort2(int n, float* a, float* b) { heapsort(n, a, CarryVector{b}); }

}  // namespace tavik
