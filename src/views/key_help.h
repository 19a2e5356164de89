#pragma once

// The keys of the window, as --help and the window's help overlay list them.
inline const char* const keyHelp =
    "  y  the pair is matched correctly     n  it is not\n"
    "  u  take back the previous answer of the row\n"
    "  d  filtered matches (the first view)  f  all matches\n"
    "  k  keypoints    c  the two images alone    m  OpenCV's FLANN matches\n"
    "  ,  darker marks    .  lighter marks    b  black or white marks\n"
    "  o  colour mode: f draws matches the filter passes blue, the others orange\n"
    "  r  RANSAC view: filtered matches its homography explains blue, others orange\n"
    "  e  evidence (counts, RANSAC inliers, ground truth) in the status line\n"
    "  h  this help, shown or hidden\n";
