// Rotation batches handed from the QL iterations to the threads that apply them to panels.
#include "tavik/kernel/eigen_pipeline.h"

#include <algorithm>

namespace tavik::eigen_rotations {
namespace {

// One thread alone fills one batch of about 32 full sweeps and applies it panel by panel. A
// team gets a ring of 16 batches of about 16 sweeps: the producer can run some milliseconds
// ahead of a panel whose thread another program has taken the processor from, and a thread
// applies several batches to a panel while it is in its cache.
constexpr int kTeamSlots = 16;
std::size_t batch_rotations(int n, int threads) {
  const std::size_t sweep = static_cast<std::size_t>(n);
  return threads > 1 ? std::max<std::size_t>(2048, 16 * sweep)
                     : std::max<std::size_t>(4096, 32 * sweep);
}
// Sweeps per batch at most (most sweeps are long; this bounds the short ones at the end); a
// whole number of waves.
constexpr std::size_t kMaxSweeps = 128 * kWave;

}  // namespace

RotationPipeline::RotationPipeline(const Panels& panels, int n, int threads)
    : panels_(panels),
      rotations_(batch_rotations(n, threads)),
      sweeps_(kMaxSweeps),
      threads_(std::max(threads, 1)),
      n_slots_(threads > 1 ? kTeamSlots : 1),
      slots_(new Slot[static_cast<std::size_t>(n_slots_)]),
      state_(new PanelState[static_cast<std::size_t>(panels.count())]) {
  // A batch ends on a whole wave, so it may pass its size by kWave - 1 sweeps of at most n
  // rotations each.
  const std::size_t extra = static_cast<std::size_t>(kWave) * static_cast<std::size_t>(n);
  for (int k = 0; k < n_slots_; ++k) slots_[k].batch.reserve(rotations_ + extra, sweeps_);
}

RotationBatch& RotationPipeline::next_batch() {
  Slot& slot = slots_[produced_ % n_slots_];
  for (;;) {
    const int pending = slot.pending.load(std::memory_order_acquire);
    if (pending == 0) break;
    if (advance_one(0)) continue;
    slot.pending.wait(pending, std::memory_order_acquire);
  }
  slot.batch.clear();
  current_ = &slot.batch;
  return slot.batch;
}

void RotationPipeline::publish() {
  if (current_->sweeps.empty()) return;
  current_->seal();
  slots_[produced_ % n_slots_].pending.store(panels_.count(), std::memory_order_relaxed);
  ++produced_;
  published_.store(2 * produced_, std::memory_order_seq_cst);
  published_.notify_all();
}

void RotationPipeline::finish() {
  published_.store(2 * produced_ + 1, std::memory_order_seq_cst);
  published_.notify_all();
}

bool RotationPipeline::drain(int p) {
  PanelState& ps = state_[p];
  float* panel = panels_.panel(p);
  bool any = false;
  for (;;) {
    int a = ps.applied.load(std::memory_order_relaxed);
    const int now = published_.load(std::memory_order_acquire) / 2;
    for (; a < now; ++a) {
      any = true;
      Slot& slot = slots_[a % n_slots_];
      apply(slot.batch, panel);
      ps.applied.store(a + 1, std::memory_order_relaxed);
      if (slot.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) slot.pending.notify_all();
    }
    ps.claimed.store(false, std::memory_order_seq_cst);
    // A batch published after the count above but before the release might have been
    // passed over by a thread that saw the panel still claimed: take it again.
    if (published_.load(std::memory_order_seq_cst) / 2 <= a ||
        ps.claimed.exchange(true, std::memory_order_acquire))
      return any;
  }
}

bool RotationPipeline::advance_one(int start) {
  const int count = published_.load(std::memory_order_acquire) / 2;
  const int n_panels = panels_.count();
  for (int q = 0; q < n_panels; ++q) {
    const int p = (start + q) % n_panels;
    PanelState& ps = state_[p];
    if (ps.applied.load(std::memory_order_relaxed) >= count) continue;
    if (ps.claimed.exchange(true, std::memory_order_acquire)) continue;
    if (drain(p)) return true;
  }
  return false;
}

void RotationPipeline::work(int thread) {
  const int start = static_cast<int>(static_cast<long>(thread % threads_) * panels_.count() /
                                     threads_);
  for (;;) {
    const int state = published_.load(std::memory_order_seq_cst);
    if (advance_one(start)) continue;
    // Finished and nothing left to claim: the panels still claimed are being finished.
    if (state % 2 == 1) return;
    published_.wait(state, std::memory_order_seq_cst);
  }
}

}  // namespace tavik::eigen_rotations
