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

