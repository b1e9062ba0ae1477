// Householder tridiagonalisation (tred2's first part).
//
// Every element gets exactly the operations of tred2 (Wilkinson and Reinsch, Handbook for
// Automatic Computation II, 1971) in the same order; what differs is the order in which
// independent elements are visited:
// - both triangles of the active block are kept, so each row can be read as a column, and
//   the rank-two update of step i is made in one pass with the matrix-vector product of
//   step i-1 (row i-1 of the updated block, which that product needs first, is formed
//   beforehand from the same formula);
// - one thread takes a few columns side by side, adding each row's product in column order;
//   a team of threads shares the columns, each thread summing the products of its own
//   columns down them (column c holds row c), so no sum is split between threads;
// - the Householder vectors go to a packed store, each one contiguous.
// Each element and each sum belongs to one thread, so the thread count changes nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "tavik/kernel/eigen_steps.h"
#include "tavik/kernel/kernel_threads.h"
#include "tavik/kernel/vector_clones.h"

namespace tavik::eigen_steps {
namespace {

// The smallest sum of squares worth a Householder step (tred2's tol): 2^-100.
constexpr float kTol = 7.888609e-31f;

// Work of the threaded part between two looks at the load of the machine: the squares of the
// steps' orders add up to this (some 20 milliseconds on one thread; 7 steps at order 3000,
// 60 at order 1000).
constexpr double kSegmentWork = 6.0e7;

// The passes take rows in vectors of kLanes reals; element-wise arithmetic only (no
// contraction, no reordering), so every vector width gives the same bits.
constexpr int kLanes = 16;
// Columns a pass takes side by side: they share the loads and stores of the work vectors, which
// otherwise take more of a processor's time than the matrix itself.
constexpr int kGroup = 4;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float)), aligned(64)));
typedef int LaneIndex __attribute__((vector_size(kLanes * sizeof(int))));

// A column of the matrix from row j on (j a multiple of kLanes: a cache line).
inline Lanes& aligned(float* p) { return *reinterpret_cast<Lanes*>(p); }
// A vector of one of the work vectors, wherever it starts. Copied: a reference to a vector
// type declared with a smaller alignment is taken as fully aligned by some compilers.
// (Through references: a vector of 16 reals returned by value would change the calling
// convention between the instruction sets of the clones.)
inline void load(Lanes& v, const float* p) { std::memcpy(&v, p, sizeof v); }
inline void store(float* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

// Length of a work vector of `len` elements as the passes read it: a whole number of vectors,
// the elements past len zero.
inline int padded(int len) { return (len + kLanes - 1) / kLanes * kLanes; }

// The meeting of a team after every step. A step of the threaded part takes tens of
// microseconds or more and its threads arrive within a few of one another, so a thread that
// arrives first waits on its processor for up to kMeetingSpin (putting a thread to sleep and
// waking it again costs about as much as a step); past that it sleeps, so that a thread that
// lags (another program took its processor) gets the processors back instead of watching the
// others spin. The team has no more threads than free processors (loop_threads).
class StepBarrier {
 public:
  explicit StepBarrier(int size) : size_(size) {}
  void arrive_and_wait() {
    const unsigned phase = phase_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) == size_ - 1) {
      arrived_.store(0, std::memory_order_relaxed);
      phase_.store(phase + 1, std::memory_order_release);
      phase_.notify_all();
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; phase_.load(std::memory_order_acquire) == phase; ++k) {
      if (k % 64 == 0 && std::chrono::steady_clock::now() - start > kMeetingSpin) {
        while (phase_.load(std::memory_order_acquire) == phase)
          phase_.wait(phase, std::memory_order_acquire);
        return;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }

 private:
  static constexpr std::chrono::microseconds kMeetingSpin{50};
  const int size_;
  std::atomic<int> arrived_{0};
  std::atomic<unsigned> phase_{0};
};

// The threads of a parallel region meeting after every step. A team that no thread joined
// is a team of one: the calling thread, whatever region (or task of another region's team)
// it runs in.
class Team {
 public:
  // Called by every thread of the region that htdql starts.
  void join() {
#pragma omp single
    {
      size_ = thread_count();
      barrier_ = std::make_unique<StepBarrier>(size_);
    }
  }
  void sync() {
    if (barrier_) barrier_->arrive_and_wait();
  }
  int size() const { return barrier_ ? size_ : 1; }
  int me() const { return barrier_ ? thread_number() : 0; }

 private:
  int size_ = 1;
  std::unique_ptr<StepBarrier> barrier_;
};

// The sums of a pass on one thread: it adds them for whole vectors of rows, past the rows
// whose sums are used.
float* private_sums(int n) {
  static thread_local std::vector<float> sums;
  const std::size_t size = static_cast<std::size_t>(padded(n));
  if (sums.size() < size) sums.resize(size);
  return sums.data();
}

// One Householder step as the thread sees it: its vector, scalars and e-vector.
struct Step {
  int i = 0;             // the row the step annihilates
  bool active = false;   // false: the sum of squares was not above tol (h = 0)
  float h = 0.0f;
  float off = 0.0f;      // e(i), the off-diagonal element
  std::vector<float> row;  // row i of the current matrix, elements 0..i (i: the diagonal)
  std::vector<float> u;    // Householder vector (row i with a(i,i-1) = f - g), i elements
  std::vector<float> ev;   // tred2's e(j) of the step after hh, i elements
  // (u and ev are padded() with zeros)
};

// Householder vector and scalars of step `st.i` from its row.
void prepare(Step& st) {
  const int i = st.i;
  const int l = i;
  const float* r = st.row.data();
  const float f = r[l - 1];
  float g = 0.0f;
  for (int k = 0; k < l - 1; ++k) g = g + r[k] * r[k];
  st.u.assign(r, r + l);
  st.u.resize(static_cast<std::size_t>(padded(l)), 0.0f);
  if (!(g > kTol)) {
    st.active = false;
    st.off = f;
    st.h = 0.0f;
    return;
  }
  float h = g + f * f;
  g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
  st.off = g;
  h = h - f * g;
  st.u[l - 1] = f - g;
  st.h = h;
  st.active = true;
}

// Writes what step st.i leaves: the Householder vector (packed store), the diagonal,
// column i above the diagonal (the vector divided by h), d(i) and e(i).
void publish(const Square& s, const Step& st, float* d, float* e, float* householder) {
  const int i = st.i;
  std::copy(st.u.begin(), st.u.begin() + i, householder + packed_row(i));
  s(i, i) = st.row[i];
  if (st.active) {
    float* ci = s.col(i);
    for (int j = 0; j < i; ++j) ci[j] = st.u[j] / st.h;
  }
  d[i] = st.h;
  e[i] = st.off;
}

// tred2's e(j) = g_j / h, f, hh and e(j) - hh * a(i,j) from the products g of step st.
void finish_products(Step& st, const float* g) {
  const int l = st.i;
  st.ev.assign(static_cast<std::size_t>(padded(l)), 0.0f);
  float f = 0.0f;
  for (int j = 0; j < l; ++j) {
    st.ev[j] = g[j] / st.h;
    f = f + g[j] * (st.u[j] / st.h);
  }
  const float hh = f / (st.h + st.h);
  for (int j = 0; j < l; ++j) st.ev[j] = st.ev[j] - hh * st.u[j];
}

// Row i-1 of the matrix after step `st` (row i-1 is read down column i-1, its mirror).
void next_row(const Square& s, const Step& st, Step& next) {
  const int r = st.i - 1;
  next.i = r;
  next.row.resize(static_cast<std::size_t>(r) + 1);
  const float* cr = s.col(r);
  if (!st.active) {
    for (int k = 0; k <= r; ++k) next.row[k] = cr[k];
    return;
  }
  const float* u = st.u.data();
  const float* ev = st.ev.data();
  for (int k = 0; k <= r; ++k) next.row[k] = cr[k] - u[r] * ev[k] - ev[r] * u[k];
}

// The rank-two update of one vector of column c of the active block, tred2's
// a(k,j) - u_k e_j - e_k u_j for each element of the lower triangle, k >= j: above the
// diagonal (rows before c) the mirror image of a(c,k), from the diagonal on a(k,c). e and w
// are the vectors of ev and u for the rows of the vector, ec and uc their elements of row c.
// In a vector that holds the diagonal, the lanes `above` marks are above it.
// (The vectors go by reference: a vector returned by value would change the calling
// convention between the instruction sets of the clones.)
[[gnu::always_inline]] inline void update_above(Lanes& a, float uc, float ec, const Lanes& e,
                                                const Lanes& w) {
  a = a - uc * e - ec * w;
}
[[gnu::always_inline]] inline void update_below(Lanes& a, float uc, float ec, const Lanes& e,
                                                const Lanes& w) {
  a = a - w * ec - e * uc;
}
[[gnu::always_inline]] inline void update_across(Lanes& a, float uc, float ec, const Lanes& e,
                                                 const Lanes& w, const LaneIndex& above) {
  Lanes upper = a;
  update_above(upper, uc, ec, e, w);
  update_below(a, uc, ec, e, w);
  a = above ? upper : a;
}

// Columns k..k+C-1 (k a multiple of C, C a divisor of kLanes), rows [0, end): the rank-two
// update of step u (when given) and the next step's products added in column order. The
// columns share the loads of u, ev and g: g_j takes a(j,k) u_k, then a(j,k+1) u_{k+1}, and so
// on, the order of one column at a time.
template <int C>
[[gnu::always_inline]] inline void column_group(const Square& s, int k, int end, const float* u,
                                                const float* ev, const float* un, float* g,
                                                const LaneIndex& lane) {
  float* ak[C];
  float unk[C];
  float uk[C];
  float ek[C];
  for (int c = 0; c < C; ++c) {
    ak[c] = s.col(k + c);
    unk[c] = un ? un[k + c] : 0.0f;
    uk[c] = u ? u[k + c] : 0.0f;
    ek[c] = u ? ev[k + c] : 0.0f;
  }
  if (!u) {
    for (int j = 0; j < end; j += kLanes) {
      Lanes gj;
      load(gj, g + j);
      for (int c = 0; c < C; ++c) gj = gj + aligned(ak[c] + j) * unk[c];
      store(g + j, gj);
    }
    return;
  }
  // Rows [from, to) of the C columns: each vector of a column made over by `update`, then its
  // products added.
  const auto rows = [&](int from, int to, auto update) {
    for (int j = from; j < to; j += kLanes) {
      Lanes e, w, gj{};
      load(e, ev + j);
      load(w, u + j);
      if (un) load(gj, g + j);
      for (int c = 0; c < C; ++c) {
        Lanes& a = aligned(ak[c] + j);
        update(a, c, e, w, j);
        if (un) gj = gj + a * unk[c];
      }
      if (un) store(g + j, gj);
    }
  };
  // The rows above the vector that holds the diagonals of the C columns, that vector, and the
  // rows below it.
  const int diagonal = k - k % kLanes;
  rows(0, diagonal, [&](Lanes& a, int c, const Lanes& e, const Lanes& w, int) {
    update_above(a, uk[c], ek[c], e, w);
  });
  rows(diagonal, diagonal + kLanes, [&](Lanes& a, int c, const Lanes& e, const Lanes& w, int j) {
    update_across(a, uk[c], ek[c], e, w, lane + j < k + c);
  });
  rows(diagonal + kLanes, end, [&](Lanes& a, int c, const Lanes& e, const Lanes& w, int) {
    update_below(a, uk[c], ek[c], e, w);
  });
}

// Columns 0..m-1 of the active block, rows [0, padded(m)), on one thread: the rank-two update
// of step u (when given) and the products g_j = sum_k a(j,k) un_k of the next step (when
// given), each in k order. The rows past the active block that the last vector adds hold
// nothing that is read again (rows of finished steps below the diagonal, or the zero rows past
// n), and u, ev and un are zero there (see padded()), so they keep their values; their sums
// in g are not used.
TAVIK_VECTOR_CLONES void update_and_multiply(const Square& s, int m, const float* u,
                                             const float* ev, const float* un, float* g) {
  const int end = padded(m);
  if (un)
    for (int j = 0; j < end; j += kLanes) store(g + j, Lanes{});
  LaneIndex lane;
  for (int r = 0; r < kLanes; ++r) lane[r] = r;
  int k = 0;
  for (; k + kGroup <= m; k += kGroup) column_group<kGroup>(s, k, end, u, ev, un, g, lane);
  for (; k < m; ++k) column_group<1>(s, k, end, u, ev, un, g, lane);
}

// The 16 vectors x[c] turned about their diagonal: lane r of x[c] goes to lane c of x[r]. Four
// rounds; the round of width b swaps the upper right b x b blocks of the 2b x 2b blocks with
// the lower left ones.
template <int b>
[[gnu::always_inline]] inline void swap_blocks(Lanes (&x)[kLanes]) {
  for (int r = 0; r < kLanes; ++r) {
    if (r & b) continue;
    const Lanes p = x[r];
    const Lanes q = x[r + b];
    if constexpr (b == 8) {
      x[r] = __builtin_shufflevector(p, q, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
      x[r + b] =
          __builtin_shufflevector(p, q, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    } else if constexpr (b == 4) {
      x[r] = __builtin_shufflevector(p, q, 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
      x[r + b] =
          __builtin_shufflevector(p, q, 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    } else if constexpr (b == 2) {
      x[r] = __builtin_shufflevector(p, q, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
      x[r + b] =
          __builtin_shufflevector(p, q, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    } else {
      x[r] = __builtin_shufflevector(p, q, 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30);
      x[r + b] =
          __builtin_shufflevector(p, q, 1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31);
    }
  }
}

[[gnu::always_inline]] inline void transpose(Lanes (&x)[kLanes]) {
  swap_blocks<8>(x);
  swap_blocks<4>(x);
  swap_blocks<2>(x);
  swap_blocks<1>(x);
}

// Columns [c0, c1) of the m columns of the active block (c0 a multiple of kLanes, c1 <= m), rows
// [0, padded(m)): the rank-two update of step u (when given) and the products of the next step
// (when given), each element updated as on one thread. Both triangles are kept,
// so column c holds row c, and the product g_c = sum_{k<m} a(c,k) un_k is summed down
// column c in k order. Sixteen columns are taken side by side, each a long run of memory that
// belongs to one thread: a tile of 16 rows of them is updated, stored, and turned, so that
// lane c of one vector carries the sum of column c, which takes the tile's rows one by one.
TAVIK_VECTOR_CLONES void update_and_multiply_columns(
    const Square& s, int m, int c0, int c1, const float* u, const float* ev, const float* un,
    float* g) {
  const int end = padded(m);
  LaneIndex lane;
  for (int r = 0; r < kLanes; ++r) lane[r] = r;
  for (int j = c0; j < c1; j += kLanes) {
    const int width = std::min(kLanes, c1 - j);
    float* col[kLanes];
    float uk[kLanes];
    float ek[kLanes];
    for (int c = 0; c < kLanes; ++c) {
      col[c] = s.col(j + std::min(c, width - 1));
      uk[c] = u && c < width ? u[j + c] : 0.0f;
      ek[c] = u && c < width ? ev[j + c] : 0.0f;
    }
    Lanes sum{};
    for (int k0 = 0; k0 < end; k0 += kLanes) {
      Lanes x[kLanes];
      if (u) {
        Lanes e, w;
        load(e, ev + k0);
        load(w, u + k0);
        for (int c = 0; c < width; ++c) {
          Lanes& a = aligned(col[c] + k0);
          if (k0 < j)
            update_above(a, uk[c], ek[c], e, w);
          else if (k0 > j)
            update_below(a, uk[c], ek[c], e, w);
          else
            update_across(a, uk[c], ek[c], e, w, lane < c);
          x[c] = a;
        }
      } else {
        for (int c = 0; c < width; ++c) x[c] = aligned(col[c] + k0);
      }
      if (!un) continue;
      for (int c = width; c < kLanes; ++c) x[c] = Lanes{};
      transpose(x);
      const int rows = std::min(kLanes, m - k0);
      for (int r = 0; r < rows; ++r) sum = sum + x[r] * un[k0 + r];
    }
    if (un)
      for (int c = 0; c < width; ++c) g[j + c] = sum[c];
  }
}

// Columns [c0, c1) of m for this thread of the team, in whole groups of kLanes.
std::pair<int, int> my_columns(int m, const Team& team) {
  const int groups = (m + kLanes - 1) / kLanes;
  const int nt = team.size();
  const int t = team.me();
  return {std::min(m, groups * t / nt * kLanes), std::min(m, groups * (t + 1) / nt * kLanes)};
}

// One pass over the m columns of the active block for the team: the update of step u and the
// products of the next step into `products`. A team shares the columns; a thread alone
// takes the rows of every column together, which on one processor runs faster.
void pass(const Square& s, int m, const float* u, const float* ev, const float* un,
          float* products, const Team& team) {
  if (team.size() > 1) {
    const auto [c0, c1] = my_columns(m, team);
    if (c0 < c1) update_and_multiply_columns(s, m, c0, c1, u, ev, un, products);
    return;
  }
  float* own = private_sums(m);
  update_and_multiply(s, m, u, ev, un, own);
  if (un) std::copy(own, own + m, products);
}

// The first step: row n-1 as it stands and the products of its Householder vector.
void first_step(const Square& s, int n, Step& st, std::vector<float>* products, Team& team) {
  st.i = n - 1;
  st.row.assign(s.col(n - 1), s.col(n - 1) + n);
  prepare(st);
  if (st.active)
    pass(s, n - 1, nullptr, nullptr, st.u.data(), products[st.i % 2].data(), team);
  team.sync();
}

// Steps i = from down to `to` (at least 1). On entry `st` is step `from` with its products in
// products[from % 2]; on return, unless step 1 was reached, `st` is step to-1 with its
// products. Every thread of a team runs it with the same data; `writer` publishes.
void reduce_steps(const Square& s, Step& st, int from, int to, std::vector<float>* products,
                  float* d, float* e, float* householder, bool writer, Team& team) {
  Step next;
  for (int i = from; i >= to; --i) {
    if (writer) publish(s, st, d, e, householder);
    if (i == 1) return;
    if (st.active) finish_products(st, products[i % 2].data());
    next_row(s, st, next);
    prepare(next);
    if (st.active || next.active)
      pass(s, i - 1, st.active ? st.u.data() : nullptr, st.active ? st.ev.data() : nullptr,
           next.active ? next.u.data() : nullptr, products[(i - 1) % 2].data(), team);
    team.sync();
    std::swap(st, next);
  }
}

}  // namespace

void householder_reduce(const Square& s, int n, float* d, float* e, float* householder) {
  if (n < 2) return;
  // Both triangles of the matrix: the upper one mirrors the lower one, tile by tile.
  constexpr int kTile = 64;
  const int mirror_threads = loop_threads(static_cast<double>(n), kReductionThreadedFrom + 1);
#pragma omp parallel for schedule(dynamic) num_threads(mirror_threads) if (mirror_threads > 1)
  for (int c0 = 0; c0 < n; c0 += kTile)
    for (int r0 = 0; r0 <= c0; r0 += kTile)
      for (int c = c0; c < std::min(c0 + kTile, n); ++c)
        for (int r = r0; r < std::min({r0 + kTile, c, n}); ++r) s(r, c) = s(c, r);
  std::vector<float> products[2] = {std::vector<float>(n), std::vector<float>(n)};
  // The large steps with a team of threads, each thread following the same steps and sharing
  // the columns of every pass, a segment of steps at a time: each segment takes as many threads
  // as there are free processors when it starts. The small steps after them on one thread.
  Step st;
  Team alone;
  bool started = false;
  int from = n - 1;
  while (from > kReductionThreadedFrom) {
    // The segment: steps from down to `to`, as many as make up kSegmentWork.
    int to = from;
    double work = static_cast<double>(from) * from;
    while (to - 1 > kReductionThreadedFrom && work < kSegmentWork) {
      --to;
      work += static_cast<double>(to) * to;
    }
    const int threads = loop_threads(static_cast<double>(from), kReductionThreadedFrom + 1);
    if (threads > 1) {
      Team team;
#pragma omp parallel num_threads(threads)
      {
        team.join();
        const bool writer = thread_number() == 0;
        Step mine;
        if (started)
          mine = st;
        else
          first_step(s, n, mine, products, team);
        reduce_steps(s, mine, from, to, products, d, e, householder, writer, team);
        // Every thread has taken its copy of st before the meetings of the steps.
        if (writer) st = std::move(mine);
      }
    } else {
      if (!started) first_step(s, n, st, products, alone);
      reduce_steps(s, st, from, to, products, d, e, householder, true, alone);
    }
    started = true;
    from = to - 1;
  }
  if (!started) first_step(s, n, st, products, alone);
  reduce_steps(s, st, from, 1, products, d, e, householder, true, alone);
}

}  // namespace tavik::eigen_steps
