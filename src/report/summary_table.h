#pragma once

#include <string>
#include <vector>

#include "report/judgement_summary.h"

// The summary as an aligned text table for the console: one line per
// landmark and system, a rule, then one line per system over all
// landmarks. Shares are percentages with one decimal; "-" stands for a share
// with nothing to count, "missing" for a block the run did not reach.
std::string summaryTable(const std::vector<SummaryRow>& rows);
