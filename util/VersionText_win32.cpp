// The product version text of an executable, read from its version resource:
// the first language and code page of the translation list select the string
// table whose "ProductVersion" is the text. Every failure of the version
// interface gives the file-name part of the name instead.
//
// The file is named to the system in wide characters and the block is read
// with the wide calls, so a GBK path works whatever the system's ANSI code
// page; the text found comes back as GBK.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <cstring>
#include <string>
#include <vector>

#include "xUnit.h"
#include "WidePath.h"

namespace xUnit {

namespace {

// The "ProductVersion" text of the version block, untrimmed; empty when the
// block has no translation list or no such text.
std::string ProductVersionOf(const std::vector<unsigned char>& block) {
  void* translations = nullptr;
  UINT translationsLength = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translations, &translationsLength) ||
      translations == nullptr || translationsLength < sizeof(std::uint32_t)) {
    return {};
  }
  std::uint32_t first = 0;
  std::memcpy(&first, translations, sizeof first);
  const unsigned language = first & 0xFFFFu;
  const unsigned codePage = first >> 16;

  wchar_t query[64];
  std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04X%04X\\ProductVersion", language,
                codePage);
  void* text = nullptr;
  UINT textLength = 0;
  if (!VerQueryValueW(block.data(), query, &text, &textLength) || text == nullptr) return {};
  // The text ends at its zero character; the length the query reports is not
  // used. A character without a GBK form leaves no text.
  return GbkFromWide(static_cast<const wchar_t*>(text)).value_or(std::string());
}

}  // namespace

std::string GetProductVersion(const std::string& fileName) {
  std::string result;
  const auto wide = WideFromGbk(fileName);
  DWORD ignored = 0;
  const DWORD size = wide ? GetFileVersionInfoSizeW(wide->c_str(), &ignored) : 0;
  if (size > 0) {
    std::vector<unsigned char> block(size);
    if (GetFileVersionInfoW(wide->c_str(), 0, size, block.data())) {
      result = TrimBlanks(ProductVersionOf(block));
    }
  }
  return result.empty() ? FileNamePart(fileName) : result;
}

}  // namespace xUnit
