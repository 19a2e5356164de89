/*
 * Runs parallelLoop under varied sizes, stripes and thread counts, beside a loop that another
 * thread already has running, and on a background thread that must pause for foreground work. The
 * threads signal each other through atomics, and short sleeps stretch the stripes so that overlaps
 * can be observed.
 */
#include "parallel/parallel_loop.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_thread_count.h"

namespace {

struct LoopCase {
  int size;
  int stripes;
  int threads;  // OpenCV's; -1 for its default
};

class EveryIndexOnce : public ::testing::TestWithParam<LoopCase> {};

TEST_P(EveryIndexOnce, WhateverTheStripesAndThreads) {
  const LoopCase loop = GetParam();
  const ScopedThreadCount threads(loop.threads);
  // Parts may run on several threads, hence atomic counters; a skipped index would stay at 0 and
  // overlapping parts would count 2.
  std::vector<std::atomic<int>> visits(loop.size);
  parallelLoop(cv::Range(0, loop.size), loop.stripes, [&](const cv::Range& part) {
    for (int i = part.start; i < part.end; ++i) ++visits[i];
  });
  for (int i = 0; i < loop.size; ++i) ASSERT_EQ(visits[i], 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(ParallelLoop, EveryIndexOnce,
                         ::testing::Values(LoopCase{0, 4, -1}, LoopCase{1, 1, -1}, LoopCase{1, 8, -1},
                                           LoopCase{7, 3, -1}, LoopCase{1000, 1000, -1}, LoopCase{1000, 1, -1},
                                           LoopCase{1000, 5000, -1}, LoopCase{999, 100, 1}, LoopCase{10, 10, 2}));

// Keeps a plain OpenCV loop running, as OpenCV's own functions run theirs,
// until released.
class OtherThreadsLoop {
 public:
  // Returns only once a loop body is running, so the caller's own loop surely begins beside this
  // one.
  OtherThreadsLoop()
      : thread([this] {
          cv::parallel_for_(cv::Range(0, 2), [this](const cv::Range&) {
            running = true;
            while (!released) std::this_thread::yield();
          }, 2);
        }) {
    while (!running) std::this_thread::yield();
  }
  void release() { released = true; }
  // Releases first, since the join would wait forever on bodies still spinning if a test ended
  // early.
  ~OtherThreadsLoop() {
    release();
    thread.join();
  }

 private:
  std::atomic<bool> running{false};
  std::atomic<bool> released{false};
  // Declared last, so that both flags are initialised before the thread that uses them starts.
  std::thread thread;
};

TEST(ParallelLoop, BegunBesideAnotherThreadsLoopItTakesTheProcessorsOnceThatEnds) {
  if (cv::getNumThreads() < 2) GTEST_SKIP() << "OpenCV runs one thread here";
  OtherThreadsLoop other;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> stripes{0};
  parallelLoop(cv::Range(0, 200), 200, [&](const cv::Range& part) {
    for (int i = part.start; i < part.end; ++i) {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      // The other loop ends once this one has begun beside it.
      if (stripes++ == 0) other.release();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_EQ(stripes, 200);
  EXPECT_GT(threads.size(), 1u) << "the loop ran on its own thread alone";
}

TEST(ForegroundWork, BackgroundLoopsBeginNoPartWhileItLives) {
  constexpr int stripeCount = 400;
  std::atomic<int> done{0};
  std::atomic<bool> begun{false};
  std::thread background([&] {
    const BackgroundThread givesWay;
    parallelLoop(cv::Range(0, stripeCount), stripeCount, [&](const cv::Range& part) {
      for (int i = part.start; i < part.end; ++i) {
        begun = true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++done;
      }
    });
  });
  while (!begun) std::this_thread::yield();
  int whileForeground = 0;
  {
    const ForegroundWork first;
    // Read after the guard is constructed: the count can hold still only if parts already begun
    // have finished by then.
    whileForeground = done;
    // Long enough for up to 250 stripes of 200 microseconds on one thread, so a loop that kept
    // going would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(done, whileForeground) << "a background loop went on beside foreground work";
  }
  // Joined outside the guard's scope, because the background loop cannot finish while foreground
  // work lives.
  background.join();
  EXPECT_LT(whileForeground, stripeCount) << "the background loop ended before the foreground work began";
  EXPECT_EQ(done, stripeCount);
}

}  // namespace
