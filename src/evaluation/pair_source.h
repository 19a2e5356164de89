#pragma once

#include <array>
#include <chrono>
#include <cstdint>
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

#include "evaluation/generator_state.h"
#include "evaluation/pair_computation.h"
#include "evaluation/pair_drawing.h"
#include "evaluation/session_walk.h"
#include "evaluation/judged_systems.h"
#include "evaluation/work_ahead.h"
#include "evidence/ground_truth.h"
#include "features/feature_system.h"
#include "matching/descriptor_index.h"

// Everything the session computes for its pairs, each piece once: the
// images of a landmark, their features and descriptor index under each
// system, every pair's results and the matches of its 'm' view.
//
// The walk asks for them as it reaches each step. With prefetching, a worker
// thread computes ahead of the walk meanwhile, in the order of workAhead
// (work_ahead.h), and draws the first views and the 'm' view of the pair on
// screen through the window's PairDrawing (or, while the window shows pairs
// smaller, has it scale the pairs' images to that size). A second thread,
// the indexer, builds the descriptor indexes in the same order as soon as
// their features are there: FLANN grows its trees on one processor (a
// second for the 90,000 SIFT descriptors of a 12 megapixel photograph),
// which beside the worker's next features costs the operator nothing.
//
// The operator never waits behind work done ahead: a step that the walk
// needs and nobody computes yet is computed at once on the walk's thread,
// beside whatever the worker is doing, whose parallel loops give way to it
// (parallel/parallel_loop.h), and a step that the worker is computing is
// waited for. While the walk computes or waits, the worker begins nothing
// new; beyond the walk's pair it begins nothing before that pair is on
// screen, and beyond the next pair nothing before the pair has been on
// screen a quarter of a second. The 'm' view, which the operator may never
// ask for, gives way: while the walk waits for anything else, the worker
// leaves its search between blocks of rows (and goes on from there later)
// and does not start drawing it. The indexer, which takes one processor of
// many, keeps to none of these rules. Only one SIFT scale space is held at
// a time in the process (see sift_system.cc), whichever thread computes.
//
// The console lines and warnings of a computation are kept and printed when
// the walk reaches the step, so the console reads the same whoever computed
// it and when. Only the current landmark and the look-ahead are kept.
class PairSource {
 public:
  // paths: the image paths of each landmark of walk, in walk order;
  // groundTruth: the data set's homographies for the pairs' evidence, or
  // none; drawing: how the window draws a pair's views; systems: what
  // walk's systems are. All must outlive the source. featureMegapixels above
  // 0 computes the built-in systems' features on copies of larger images
  // scaled to that size.
  PairSource(const SessionWalk& walk, std::vector<const std::vector<std::string>*> paths,
             const GroundTruth* groundTruth, const PairDrawing& drawing, bool prefetch,
             double featureMegapixels = 0, const JudgedSystems& systems = builtInSystems());
  // Stops the worker after the step it is computing.
  ~PairSource();
  PairSource(const PairSource&) = delete;
  PairSource& operator=(const PairSource&) = delete;

  // The walk is at pair now: the worker plans from there, and what only
  // earlier pairs needed is dropped (the pair an undo returns to is kept).
  // flannColours: the state of the calling thread's random generator, from
  // which the 'm' view of pair will draw its colours.
  void moveTo(const PairPosition& pair, std::uint64_t flannColours);

  // Makes sure of image `image` (row or column number) of pair's landmark
  // and its features under pair's system, and of their index when it is the
  // pair's column, printing what loading and computing them printed: the
  // first time the walk reaches them, and again at every later visit while
  // a slot stays empty, which is computed again then. Returns the
  // milliseconds that computation took, 0 when the walk had reached them
  // before.
  double reachImage(const PairPosition& pair, std::size_t image);

  // Whether pair's features and results are computed already.
  bool computed(const PairPosition& pair);
  // The two images, as reached, and the system of pair.
  PairInput input(const PairPosition& pair);
  PairResults results(const PairPosition& pair);
  // The walk's pair is on screen now: the operator may be looking at it.
  void shown(const PairPosition& pair);
  // The pairs ahead get their first view drawn with these marks as well,
  // and the pair on screen its 'm' view; a markWeight of 0 draws neither
  // ahead (their matches are still found ahead).
  void drawViewsAheadWith(int drawIntensity, int markWeight);
  // Pair's first view drawn with these marks, or none when it was drawn
  // with others or not at all.
  cv::Mat firstView(const PairPosition& pair, int drawIntensity, int markWeight);
  std::vector<cv::DMatch> flannMatches(const PairPosition& pair);
  // The 'm' view of pair, drawn ahead, when the calling thread's generator
  // is still in the state it was drawn from; the generator is then left as
  // drawing the view would have left it. None otherwise.
  cv::Mat takeFlannView(const PairPosition& pair);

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
    explicit ImageSlot(std::size_t systemCount) : features(systemCount) {
      file.keypoints.resize(systemCount);
      file.descriptors.resize(systemCount);
    }
    ImageFile file;
    std::once_flag loaded;  // whichever thread first needs the image reads it
    std::string warning;  // for standard error, from loading
    bool warned = false;
    struct Features : Progress {
      std::string console;
      double computeMs = 0;
      bool reached = false;
      struct Index : Progress {
        // Shared with the steps that search it: a visit computes an empty
        // slot again, and must not free the index under a search of it.
        std::shared_ptr<const DescriptorIndex> trees;
        double computeMs = 0;
        bool reached = false;
      } index;
    };
    std::vector<Features> features;  // per system of the walk
  };
  template <class T>
  struct Cell : Progress {
    T value;
  };
  // The marks of a drawn first view; a weight of 0 for none.
  struct Marks {
    int drawIntensity = 0;
    int weight = 0;
    bool operator==(const Marks& other) const {
      return drawIntensity == other.drawIntensity && weight == other.weight;
    }
  };
  struct Drawn {
    PairResults results;
    cv::Mat firstView;
    Marks marks;
  };
  struct FlannView {
    std::vector<cv::DMatch> matches;
    int searchedRows = 0;  // of the row image's descriptors, from the first
    ColouredPicture drawn;  // none when not drawn ahead
  };
  using Step = PairStep;

  // The slot of image of pair's landmark, created when new; under the lock.
  std::shared_ptr<ImageSlot> slot(const PairPosition& pair, std::size_t image);
  Progress& progressOf(const Step& step);
  // Waits for step, or computes it when nobody does; with the lock held.
  void obtain(const Step& step, std::unique_lock<std::mutex>& lock);
  // Computes step, whose state is computing, without the lock; what it
  // needs is ready. The worker's 'm' view givesWay to the walk, leaving the
  // step missing.
  void compute(const Step& step, std::unique_lock<std::mutex>& lock, bool givesWay);
  void computeFeatures(const Step& step, std::unique_lock<std::mutex>& lock);
  void computeIndex(const Step& step, std::unique_lock<std::mutex>& lock);
  void computeResults(const Step& step, std::unique_lock<std::mutex>& lock);
  void computeFlannView(const Step& step, std::unique_lock<std::mutex>& lock, bool givesWay);
  // Whether the walk waits for a step other than step; under the lock.
  bool walkWaitsForOtherThan(const Step& step) const;
  // The two images of pair, whose features are ready; under the lock. The
  // source keeps them while the walk is in their landmark.
  PairInput input(const PairPosition& pair, std::unique_lock<std::mutex>& lock);
  // Who computes ahead: the worker every step but indexes, the indexer
  // indexes only.
  enum class Role { worker, indexer };
  // The next step of role: the first one missing in the order of workAhead
  // from the walk's place; under the lock. For the worker, beyond the walk's
  // pair, nothing before that pair is on screen, and beyond the next pair,
  // nothing before it has been on screen for a moment; false then, with
  // wakeAt set to that moment when it is shown already.
  bool nextStep(Role role, Step& step, std::optional<std::chrono::steady_clock::time_point>& wakeAt);
  void work(Role role);

  const SessionWalk& walk;
  const std::vector<const std::vector<std::string>*> paths;
  const GroundTruth* const groundTruth;
  const PairDrawing& drawing;
  // Per system of the walk: a built-in one made here (null for an outside
  // system), and the session's outside one (null for a built-in system).
  std::vector<std::unique_ptr<FeatureSystem>> builtIn;
  std::vector<const ExternalSystem*> externals;

  std::mutex mutex;
  std::condition_variable changed;  // a state, the walk's place or stopping
  PairPosition place;               // where the walk is
  std::optional<Step> wanted;       // what the walk waits for the worker to finish
  bool walkWaits = false;           // the walk computes or waits for a step
  // When the walk's pair went on screen; none while it is being shown.
  std::optional<std::chrono::steady_clock::time_point> shownAt;
  bool stopping = false;
  std::size_t firstKeptLandmark = 0;  // the images of those before are dropped
  std::map<std::string, std::shared_ptr<ImageSlot>> images;  // by path
  Marks viewsAheadMarks;             // for the pairs ahead
  std::map<std::size_t, Cell<Drawn>> pairResults;            // by walk ordinal
  std::uint64_t flannColours = 0;   // for the 'm' view of the walk's pair
  std::map<std::size_t, Cell<FlannView>> pairFlannMatches;
  std::thread worker;   // none without prefetching
  std::thread indexer;  // none without prefetching
};

// Whether the environment leaves prefetching on: MATCHJUDGE_PREFETCH=0 turns
// it off, for the tests and benchmarks that compare the two.
bool prefetchFromEnvironment();
