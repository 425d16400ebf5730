// Text conversions for tests: the program's texts are GBK, terminals and
// test sources speak UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace TestText {

// GBK to UTF-8. A byte that is not part of a GBK character becomes '?', as a
// terminal shows it.
std::string Utf8FromGbk(std::string_view gbk);

// UTF-8 to GBK; a character without a GBK form becomes '?'.
std::string GbkFromUtf8(std::string_view utf8);

// The UTF-8 form of a code point, as the program makes it.
using xUnit::AppendUtf8;

}  // namespace TestText
