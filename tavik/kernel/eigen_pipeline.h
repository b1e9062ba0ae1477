// Rotation batches handed from the QL iterations (one thread) to the threads that apply them
// to the panels of eigenvectors, without any meeting of all threads.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "tavik/kernel/eigen_rotations.h"

namespace tavik::eigen_rotations {

// A ring of batch slots between one producer, the thread that runs the QL iterations, and
// every thread of the team. A panel takes the batches in the order they were made, one
// thread at a time, and any thread may take any panel that has batches waiting (its own
// first), so a thread that lags holds back only the panel it works on. A slot is filled
// again once every panel has taken its batch. Threads with nothing to do sleep
// (std::atomic wait), they do not spin.
class RotationPipeline {
 public:
  // The panels of an n x n matrix of eigenvectors; `threads`: the team that calls work().
  RotationPipeline(const Panels& panels, int n, int threads);

  // Producer: an empty batch to fill. Until its slot is free the producer applies waiting
  // batches itself (or sleeps while others do).
  RotationBatch& next_batch();
  // Producer: the batch from next_batch() is complete (an empty one is dropped).
  void publish();
  // Producer: no more batches.
  void finish();
  // Every thread of the team (the producer after finish()): applies batches until every
  // panel has taken every batch or is being finished by another thread.
  void work(int thread);
  // Producer: the batch being filled has reached its size on a whole wave (checked after
  // each sweep).
  bool full() const {
    const std::size_t n_sweeps = current_->sweeps.size();
    return n_sweeps % kWave == 0 && (current_->c.size() >= rotations_ || n_sweeps >= sweeps_);
  }

 private:
  struct alignas(64) PanelState {
    std::atomic<int> applied{0};   // batches taken
    std::atomic<bool> claimed{false};
  };
  struct alignas(64) Slot {
    RotationBatch batch;
    std::atomic<int> pending{0};  // panels that have not taken it yet
  };

  // Claims one panel with batches waiting, from `start` on, and applies them; false when
  // there is none to claim.
  bool advance_one(int start);
  // Applies the waiting batches to claimed panel p and releases it; false if there were none.
  bool drain(int p);

  const Panels& panels_;
  const std::size_t rotations_;
  const std::size_t sweeps_;
  const int threads_;
  const int n_slots_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<PanelState[]> state_;
  // Twice the number of batches published, plus 1 once the producer has finished.
  std::atomic<int> published_{0};
  int produced_ = 0;  // producer's own count
  RotationBatch* current_ = nullptr;
};

}  // namespace tavik::eigen_rotations
