#pragma once

#include <string>

#include "dataset/file_finder.h"
#include "results/results_recorder.h"

// Checks made before the first pair of a session, so that a session that
// could not keep its answers, or show its pairs, never starts.

// Whether the window can be opened. OpenCV's Qt window needs an X display
// and ends the process when it finds none, so DISPLAY must name one whose
// server answers (a local display is tried on its socket; a remote one is
// taken as given). A platform chosen through QT_QPA_PLATFORM is trusted.
// why says what is missing.
bool displayIsThere(std::string& why);

// Whether the CSV file of every landmark can be made in the recorder's
// folder; error names the first that cannot, and why.
bool landmarkFilesCanBeMade(const ResultsRecorder& recorder, const LandmarkMap& imageFiles, std::string& error);
