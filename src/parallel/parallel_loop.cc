#include "parallel/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How long a loop that OpenCV runs on its own thread alone goes on before
// it offers its stripes to all threads again.
constexpr std::chrono::milliseconds aloneAtMost{2};

std::mutex turnMutex;
std::condition_variable turnChanged;
std::atomic<int> foregroundWorks{0};  // alive
int backgroundRegions = 0;           // background loops inside cv::parallel_for_
thread_local bool inBackground = false;

// A background loop's time inside cv::parallel_for_: begun only while no
// foreground work is alive.
class BackgroundRegion {
 public:
  BackgroundRegion() {
    std::unique_lock<std::mutex> lock(turnMutex);
    turnChanged.wait(lock, [] { return foregroundWorks == 0; });
    ++backgroundRegions;
  }
  ~BackgroundRegion() {
    {
      const std::lock_guard<std::mutex> lock(turnMutex);
      --backgroundRegions;
    }
    turnChanged.notify_all();
  }
  BackgroundRegion(const BackgroundRegion&) = delete;
  BackgroundRegion& operator=(const BackgroundRegion&) = delete;
};

}  // namespace

void parallelLoop(const cv::Range& range, int stripes, const std::function<void(const cv::Range&)>& body) {
  if (range.empty()) return;
  const int count = std::clamp(stripes, 1, range.size());
  const auto stripe = [&](int k) {
    const std::int64_t size = range.size();
    return cv::Range(range.start + static_cast<int>(k * size / count),
                     range.start + static_cast<int>((k + 1) * size / count));
  };
  const bool background = inBackground;
  std::vector<int> pending(count);
  for (int k = 0; k < count; ++k) pending[k] = k;
  while (!pending.empty()) {
    const int n = static_cast<int>(pending.size());
    std::vector<char> done(n, 0);
    std::optional<BackgroundRegion> region;
    if (background) region.emplace();
    cv::parallel_for_(
        cv::Range(0, n),
        [&](const cv::Range& given) {
          // OpenCV hands the whole range to this thread when it runs it
          // alone: beside another thread's loop, or with one thread.
          const bool alone = given.size() == n && n > 1;
          const auto start = std::chrono::steady_clock::now();
          for (int i = given.start; i < given.end; ++i) {
            // A background loop leaves the rest to foreground work.
            if (background && foregroundWorks > 0) return;
            body(stripe(pending[i]));
            done[i] = 1;
            if (alone && std::chrono::steady_clock::now() - start >= aloneAtMost) return;
          }
        },
        n);
    region.reset();
    std::vector<int> left;
    for (int i = 0; i < n; ++i) {
      if (!done[i]) left.push_back(pending[i]);
    }
    pending = std::move(left);
  }
}

ForegroundWork::ForegroundWork() {
  std::unique_lock<std::mutex> lock(turnMutex);
  ++foregroundWorks;
  turnChanged.wait(lock, [] { return backgroundRegions == 0; });
}

ForegroundWork::~ForegroundWork() {
  {
    const std::lock_guard<std::mutex> lock(turnMutex);
    --foregroundWorks;
  }
  turnChanged.notify_all();
}

BackgroundThread::BackgroundThread() { inBackground = true; }

BackgroundThread::~BackgroundThread() { inBackground = false; }
