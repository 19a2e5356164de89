#pragma once

#include <string>

#include "dataset/file_finder.h"
#include "results/session_journal.h"

// What tells one photograph from another of the same name: its size and a
// CRC-32 of its bytes. CRC-32 is no defence against a forger, but a
// photograph edited, re-exported or replaced by another changes it but for
// a chance of one in four billion.

// The identity of every image of imageFiles, by its path relative to the
// data set folder as the journal lists it. An image that cannot be read
// has the hash "unreadable".
PhotographIdentities identifyPhotographs(const LandmarkMap& imageFiles, const std::string& folder);

// The first photograph of then whose identity differs in now, said in a
// sentence that names it; empty when none does.
std::string changedPhotograph(const PhotographIdentities& then, const PhotographIdentities& now);
