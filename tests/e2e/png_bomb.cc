// Writes a black grey PNG of SIDE x SIDE pixels, a decompression bomb for
// the end-to-end tests.
//
//   e2e-png-bomb SIDE FILE
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "support/png_bomb.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: e2e-png-bomb SIDE FILE" << std::endl;
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << blackPng(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
  out.close();
  return out ? 0 : 1;
}
