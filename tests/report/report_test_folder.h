#pragma once

#include "support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

// The landmark file of landmark Tower (images a, b, c) after a run that
// ended before SIFT: its HARRIS and KLT blocks.
inline const std::string towerHarrisAndKlt =
    "HARRIS,a,b,c\n"
    "a,1,0,0,\n"
    "b,0,1,1,\n"
    "c,0,0,1,\n"
    "KLT,a,b,c\n"
    "a,1,1,0,\n"
    "b,1,1,0,\n"
    "c,0,0,1,\n";


#include "report/judgements.h"
#include "report/rater_results.h"

// A matrix written row by row: '1' match, '0' mismatch, '.' not judged.
inline AnswerMatrix answersOf(const std::vector<std::string>& rows) {
  AnswerMatrix answers;
  for (const std::string& row : rows) {
    std::vector<Answer> cells;
    for (char c : row)
      cells.push_back(c == '1' ? Answer::match : c == '0' ? Answer::mismatch : Answer::unjudged);
    answers.push_back(cells);
  }
  return answers;
}

inline RaterResults raterOf(const std::string& name, std::vector<LandmarkJudgements> landmarks) {
  RaterResults rater;
  rater.rater = name;
  rater.folder = "/results/" + name;
  rater.landmarks = std::move(landmarks);
  return rater;
}

// A journal of landmark Tower (images a, b, c in folder tower/) and the
// landmark Yard (images p, q) that was never started: HARRIS complete, then
// KLT interrupted after four answers, one of them taken back and answered
// again.
inline const std::string towerJournal =
    "matchjudge journal 1\n"
    "landmark\tTower\ttower/a.png\ttower/b.png\ttower/c.png\n"
    "landmark\tYard\tyard/p.jpg\tyard/q.jpg\n"
    "judgement\tTower\tHARRIS\ttower/a.png\ttower/a.png\t1\n"
    "judgement\tTower\tHARRIS\ttower/a.png\ttower/b.png\t0\n"
    "judgement\tTower\tHARRIS\ttower/a.png\ttower/c.png\t0\n"
    "judgement\tTower\tHARRIS\ttower/b.png\ttower/a.png\t0\n"
    "judgement\tTower\tHARRIS\ttower/b.png\ttower/b.png\t1\n"
    "judgement\tTower\tHARRIS\ttower/b.png\ttower/c.png\t1\n"
    "judgement\tTower\tHARRIS\ttower/c.png\ttower/a.png\t0\n"
    "judgement\tTower\tHARRIS\ttower/c.png\ttower/b.png\t0\n"
    "judgement\tTower\tHARRIS\ttower/c.png\ttower/c.png\t1\n"
    "judgement\tTower\tKLT\ttower/a.png\ttower/a.png\t1\n"
    "judgement\tTower\tKLT\ttower/a.png\ttower/b.png\t0\n"
    "undo\tTower\tKLT\ttower/a.png\ttower/b.png\n"
    "judgement\tTower\tKLT\ttower/a.png\ttower/b.png\t1\n"
    "judgement\tTower\tKLT\ttower/a.png\ttower/c.png\t0\n"
    "judgement\tTower\tKLT\ttower/b.png\ttower/a.png\t1\n";

// Tower's landmark file as that session leaves it: the HARRIS block only.
inline const std::string towerHarrisOnly = towerHarrisAndKlt.substr(0, towerHarrisAndKlt.find("KLT"));

// evidence.csv of a session over Tower (SIFT) and "Notre-Dame, Paris"
// (HARRIS), with one answer taken back. Columns in the recorded order.
inline const std::string evidenceHeader =
    "landmark,system,row_image,column_image,row_keypoints,column_keypoints,ratio_matches,"
    "filtered_matches,ransac_threshold_px,homography_inliers,fundamental_inliers,gt_correct_1px,"
    "gt_correct_3px,gt_correct_5px,gt_corner_error_px,compute_ms,on_screen_ms,answer,taken_back\r\n";
inline const std::string towerEvidence =
    evidenceHeader +
    "Tower,SIFT,a,a,500,500,100,100,3,100,100,100,100,100,0.000,12.5,800.0,1,0\r\n"  // self-pair
    "Tower,SIFT,a,b,500,480,60,40,3,30,31,10,20,30,4.2,10.0,900.0,1,0\r\n"   // verified
    "Tower,SIFT,b,a,480,500,30,20,3,14,15,2,4,8,9.1,10.0,900.0,1,0\r\n"      // 14 inliers: too few
    "Tower,SIFT,a,c,500,470,50,30,3,15,16,,,,,10.0,900.0,1,1\r\n"            // taken back
    "Tower,SIFT,a,c,500,470,50,30,3,15,16,,,,,10.0,900.0,0,0\r\n"            // 0.5 and 15: verified
    "Tower,SIFT,c,a,470,500,5,0,3,,,0,0,0,,10.0,900.0,0,0\r\n"               // no match, no model
    "Tower,SIFT,b,c,480,470,70,50,3,10,12,5,10,25,30.5,10.0,900.0,0,0\r\n"   // ratio 0.2
    "\"Notre-Dame, Paris\",HARRIS,p,q,400,400,20,16,3,16,16,,,,,1.0,300.0,0,0\r\n";
