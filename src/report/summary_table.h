#pragma once

#include <string>
#include <vector>

#include "report/judgement_summary.h"

// The summary as an aligned text table for the console: one line per
// landmark and system, a rule, then one line per system over all
// landmarks. Shares are percentages with one decimal, the share over
// distinct images with its Wilson 95% interval (pairs taken as independent),
// and over all landmarks also its cluster bootstrap 95% interval (landmarks
// resampled) and its macro average (each landmark weighing the same) with
// its own cluster interval; "-" stands for a
// share with nothing to count. A block in progress shows "judged of total"
// pairs; a block without answers shows its status ("not started" or
// "missing") instead of its counts.
std::string summaryTable(const std::vector<SummaryRow>& rows);

#include "report/evidence_summary.h"

// The verdicts against geometric verification as text: per system the 2x2
// table (verdict by verified or not), the rule, and the mean ground-truth
// accuracies of the pairs judged a match and a mismatch.
std::string evidenceTable(const std::vector<SystemEvidence>& systems, const VerificationRule& rule);
