#pragma once

#include <functional>

#include <opencv2/core.hpp>

// Parallel loops for a process in which two threads compute at once: the
// session's walk, which computes what the operator waits for, and the worker
// that computes ahead of it.
//
// OpenCV runs one parallel loop at a time in a process: a cv::parallel_for_
// that begins while another thread's is running runs its whole range on its
// own thread, however long that takes (a FLANN search of a large photograph
// then takes six seconds instead of half a second). parallelLoop runs only a
// couple of milliseconds of stripes alone and then offers the rest to all
// threads again, so that it takes all processors as soon as the other loop
// has ended.
//
// The worker's loops give way: its thread is a BackgroundThread, and while
// any ForegroundWork is alive, its loops begin no new stripe, leave the
// rest of their range for later and go on once the foreground work ends.
// Neither changes what a loop computes: body must compute each index on its
// own, in any order.

// Runs body over range, split into about stripes parts that may run in
// parallel; body may be given any part of range, each index once.
void parallelLoop(const cv::Range& range, int stripes, const std::function<void(const cv::Range&)>& body);

// While alive, the calling thread's work comes first: background loops begin
// no new stripe. Constructed once the stripes they had begun have ended.
class ForegroundWork {
 public:
  ForegroundWork();
  ~ForegroundWork();
  ForegroundWork(const ForegroundWork&) = delete;
  ForegroundWork& operator=(const ForegroundWork&) = delete;
};

// While alive, the calling thread's loops give way to foreground work.
class BackgroundThread {
 public:
  BackgroundThread();
  ~BackgroundThread();
  BackgroundThread(const BackgroundThread&) = delete;
  BackgroundThread& operator=(const BackgroundThread&) = delete;
};
