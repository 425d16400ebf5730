// The test texts' conversions go through glibc's iconv.
#include "TestText.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace TestText {

namespace {

// Converts text; a byte that does not convert becomes '?' and the conversion
// goes on after it.
std::string Convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv from ") + from + " to " + to);
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) break;  // cannot happen: three bytes out for each byte in
    *outPtr++ = '?';
    --outLeft;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string Utf8FromGbk(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK"); }

std::string GbkFromUtf8(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8"); }

}  // namespace TestText
