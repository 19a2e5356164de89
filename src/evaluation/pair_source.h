#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/pair_computation.h"
#include "evaluation/session_walk.h"
#include "evidence/ground_truth.h"
#include "features/feature_system.h"
#include "matching/descriptor_index.h"

// Everything the session computes for its pairs, each piece once: the
// images of a landmark, their features and descriptor index under each
// system, every pair's results and the matches of its 'm' view.
//
// The walk asks for them as it reaches each step. With prefetching, a worker
// thread computes ahead of the walk meanwhile, in the walk's order: what the
// pair on screen still lacks, the next pair, the 'm' view of the pair on
// screen, a few pairs further (the first pairs of the next system and
// landmark among them), then the features of the block's other images. A
// step that is not ready when the walk reaches it is waited for; without
// prefetching it is computed then, on the walk's thread. Only one thread
// computes at a time, so no two scale spaces are held at once.
//
// The console lines and warnings of a computation are kept and printed when
// the walk reaches the step, so the console reads the same whoever computed
// it and when. Only the current landmark and the look-ahead are kept.
class PairSource {
 public:
  // paths: the image paths of each landmark of walk, in walk order;
  // groundTruth: the data set's homographies for the pairs' evidence, or
  // none. Both must outlive the source.
  PairSource(const SessionWalk& walk, std::vector<const std::vector<std::string>*> paths,
             const GroundTruth* groundTruth, bool prefetch);
  // Stops the worker after the step it is computing.
  ~PairSource();
  PairSource(const PairSource&) = delete;
  PairSource& operator=(const PairSource&) = delete;

  // The walk is at pair now: the worker plans from there, and what only
  // earlier pairs needed is dropped (the pair an undo returns to is kept).
  void moveTo(const PairPosition& pair);

  // Makes sure of image `image` (row or column number) of pair's landmark
  // and its features under pair's system, printing what loading and
  // computing them printed: the first time the walk reaches them, and again
  // at every later visit while a slot stays empty, which is computed again
  // then. Returns the milliseconds that computation took, 0 when the walk
  // had reached them before.
  double reachImage(const PairPosition& pair, std::size_t image);

  // The two images, as reached, and the system of pair.
  PairInput input(const PairPosition& pair);
  PairResults results(const PairPosition& pair);
  std::vector<cv::DMatch> flannMatches(const PairPosition& pair);

 private:
  enum class State { missing, computing, ready };
  // How far a step is, and its failure once computed.
  struct Progress {
    State state = State::missing;
    std::exception_ptr error;
  };
  // One image, and per system its features' progress, the console lines
  // their computation printed and the index of its descriptors.
  struct ImageSlot {
    ImageFile file;
    bool loaded = false;
    std::string warning;  // for standard error, from loading
    bool warned = false;
    struct Features : Progress {
      std::string console;
      double computeMs = 0;
      std::unique_ptr<DescriptorIndex> index;
      bool reached = false;
    };
    std::array<Features, featureSystemCount> features;
  };
  template <class T>
  struct Cell : Progress {
    T value;
  };
  struct Step {
    enum class Kind { features, results, flannMatches } kind;
    PairPosition pair;
    std::size_t image = 0;  // for features
  };

  // The slot of image of pair's landmark, created when new; under the lock.
  std::shared_ptr<ImageSlot> slot(const PairPosition& pair, std::size_t image);
  Progress& progressOf(const Step& step);
  // Waits for step, or computes it when nobody does; with the lock held.
  void obtain(const Step& step, std::unique_lock<std::mutex>& lock);
  // Computes step, whose state is computing, without the lock; what it
  // needs is ready.
  void compute(const Step& step, std::unique_lock<std::mutex>& lock);
  // The steps step needs first, in order, then step.
  std::vector<Step> withPrerequisites(const Step& step) const;
  // The two images of pair, whose features are ready; under the lock.
  PairInput input(const PairPosition& pair, std::unique_lock<std::mutex>& lock);
  // The worker's next step: what the walk waits for, else the first step
  // missing after the walk's place; under the lock.
  bool nextStep(Step& step);
  void work();

  const SessionWalk& walk;
  const std::vector<const std::vector<std::string>*> paths;
  const GroundTruth* const groundTruth;
  std::array<std::unique_ptr<FeatureSystem>, featureSystemCount> systems;

  std::mutex mutex;
  std::condition_variable changed;  // a state, the walk's place or stopping
  PairPosition place;               // where the walk is
  std::optional<Step> wanted;       // what the walk waits for
  bool stopping = false;
  std::size_t firstKeptLandmark = 0;  // the images of those before are dropped
  std::map<std::string, std::shared_ptr<ImageSlot>> images;  // by path
  std::map<std::size_t, Cell<PairResults>> pairResults;      // by walk ordinal
  std::map<std::size_t, Cell<std::vector<cv::DMatch>>> pairFlannMatches;
  std::thread worker;  // none without prefetching
};

// Whether the environment leaves prefetching on: MATCHJUDGE_PREFETCH=0 turns
// it off, for the tests and benchmarks that compare the two.
bool prefetchFromEnvironment();
