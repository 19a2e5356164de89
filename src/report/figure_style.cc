#include "report/figure_style.h"

#include <iomanip>
#include <sstream>

std::string percentLabel(double share, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << share * 100 << '%';
  return text.str();
}

std::string decimalLabel(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << *value;
  return text.str();
}
