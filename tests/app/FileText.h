// A file's bytes as one string, for the tests that compare what a run wrote
// (its standard output, a settings file, a backup) or read a shipped text.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace AdjustorTest {

// The whole file, byte for byte; "" when it cannot be opened.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace AdjustorTest
