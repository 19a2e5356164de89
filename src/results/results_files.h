#pragma once

#include <array>
#include <string>

// The files of a session's results folder, named once for the session that
// writes them and for the report that reads them back.
struct ResultsFiles {
  // Every answer and undo the moment it is given.
  static constexpr const char* journal = "session.journal";
  // The geometric evidence beside every answer, in the folder
  // evidenceFolder: no landmark file ("<landmark>.csv") can take that name,
  // on any file system. Folders of earlier sessions keep it beside the
  // landmark files, where a landmark named evidence would meet it.
  static constexpr const char* evidence = "evidence.csv";
  static constexpr const char* evidenceFolder = "session";
  // A landmark's answers, one block per system: the landmark's name and this.
  static constexpr const char* landmarkExtension = ".csv";

  static std::string landmark(const std::string& landmarkName) { return landmarkName + landmarkExtension; }
};

// The radii, in pixels, within which evidence.csv counts a filtered match
// correct against the ground truth: its columns gt_correct_1px, gt_correct_3px
// and gt_correct_5px.
constexpr std::array<double, 3> correctnessRadiiPx = {1.0, 3.0, 5.0};
