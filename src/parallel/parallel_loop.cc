#include "parallel/parallel_loop.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// A background loop's part: a couple of stripes per thread, and at most
// about 1/partsPerLoop of the loop, so that a part ends within milliseconds.
constexpr int stripesPerThread = 2;
constexpr int partsPerLoop = 64;

std::mutex turnMutex;
std::condition_variable turnChanged;
int foregroundWorks = 0;   // alive
int backgroundParts = 0;  // running
thread_local bool inBackground = false;

// A background loop's turn to run one part: it waits while foreground work
// is alive.
class BackgroundTurn {
 public:
  BackgroundTurn() {
    std::unique_lock<std::mutex> lock(turnMutex);
    turnChanged.wait(lock, [] { return foregroundWorks == 0; });
    ++backgroundParts;
  }
  ~BackgroundTurn() {
    {
      const std::lock_guard<std::mutex> lock(turnMutex);
      --backgroundParts;
    }
    turnChanged.notify_all();
  }
  BackgroundTurn(const BackgroundTurn&) = delete;
  BackgroundTurn& operator=(const BackgroundTurn&) = delete;
};

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// Runs part with OpenCV in about stripes stripes of stripeLength; returns
// where the work done ends. When OpenCV runs the part on this thread alone
// (another thread's loop is running, or OpenCV has one thread), only its
// first stripe is done.
int runPart(const cv::Range& part, int stripeLength, const std::function<void(const cv::Range&)>& body) {
  const int stripes = ceilDiv(part.size(), stripeLength);
  if (stripes == 1) {
    body(part);
    return part.end;
  }
  int doneUpTo = part.end;
  cv::parallel_for_(
      part,
      [&](const cv::Range& given) {
        if (given == part) {
          doneUpTo = part.start + stripeLength;
          body(cv::Range(part.start, doneUpTo));
          return;
        }
        body(given);
      },
      stripes);
  return doneUpTo;
}

}  // namespace

void parallelLoop(const cv::Range& range, int stripes, const std::function<void(const cv::Range&)>& body) {
  if (range.empty()) return;
  const int stripeLength = ceilDiv(range.size(), std::clamp(stripes, 1, range.size()));
  const int threads = std::max(1, cv::getNumThreads());
  const int partStripes = inBackground ? std::max(stripesPerThread * threads, ceilDiv(stripes, partsPerLoop))
                                       : ceilDiv(range.size(), stripeLength);
  for (int next = range.start; next < range.end;) {
    const cv::Range part(next, std::min(range.end, next + partStripes * stripeLength));
    if (inBackground) {
      const BackgroundTurn turn;
      next = runPart(part, stripeLength, body);
    } else {
      next = runPart(part, stripeLength, body);
    }
  }
}

ForegroundWork::ForegroundWork() {
  std::unique_lock<std::mutex> lock(turnMutex);
  ++foregroundWorks;
  turnChanged.wait(lock, [] { return backgroundParts == 0; });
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
