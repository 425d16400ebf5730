// The product version text of an executable, read from its version resource:
// the first language and code page of the translation list select the string
// table whose "ProductVersion" is the text. Every failure of the version
// interface gives the file-name part of the name instead.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "xUnit.h"

namespace xUnit {

namespace {

// Removes every leading and trailing byte of value 0 to 32.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// A lead byte of a two-byte GBK character; the byte after it is its trail
// byte, whatever its value.
bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Everything after the last backslash or colon, or the whole name. A trail
// byte of value 92 or 58 belongs to its character and separates nothing, so
// the name is walked from its start, character by character.
std::string FileNamePart(const std::string& fileName) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(fileName[i]);
    if (IsLeadByte(byte) && i + 1 < fileName.size()) {
      ++i;
    } else if (byte == '\\' || byte == ':') {
      start = i + 1;
    }
  }
  return fileName.substr(start);
}

// The "ProductVersion" text of the version block, untrimmed; empty when the
// block has no translation list or no such text.
std::string ProductVersionOf(const std::vector<unsigned char>& block) {
  void* translations = nullptr;
  UINT translationsLength = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translations, &translationsLength) ||
      translations == nullptr || translationsLength < sizeof(std::uint32_t)) {
    return {};
  }
  std::uint32_t first = 0;
  std::memcpy(&first, translations, sizeof first);
  const unsigned language = first & 0xFFFFu;
  const unsigned codePage = first >> 16;

  char query[64];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\ProductVersion", language, codePage);
  void* text = nullptr;
  UINT textLength = 0;
  if (!VerQueryValueA(block.data(), query, &text, &textLength) || text == nullptr) return {};
  // The text ends at its zero byte; the length the query reports is not used.
  return static_cast<const char*>(text);
}

}  // namespace

std::string GetProductVersion(const std::string& fileName) {
  std::string result;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &ignored);
  if (size > 0) {
    std::vector<unsigned char> block(size);
    if (GetFileVersionInfoA(fileName.c_str(), 0, size, block.data())) {
      result = Trimmed(ProductVersionOf(block));
    }
  }
  return result.empty() ? FileNamePart(fileName) : result;
}

}  // namespace xUnit
