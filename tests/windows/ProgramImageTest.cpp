// What Windows reads from tervas-adjustor.exe before it runs a line of it:
// the manifest, the lowest Windows version in the PE header, and the names in
// the version resource that Explorer shows.
#include <cstdint>
#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace {

// Reads a little-endian 16-bit value, as the PE format stores it. bytes.at throws
// std::out_of_range past the end, so a truncated image fails the test instead of reading out of
// bounds.
std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// Joins two Words with the low half first, so the bytes 50 45 00 00 give 0x00004550.
std::uint32_t Dword(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Word(bytes, at) | (static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16);
}

TEST(ProgramImage, ManifestAsksToRunAsTheUserOnTheKnownWindowsVersions) {
  // LOAD_LIBRARY_AS_DATAFILE maps the image only so its resources can be looked up; none of its
  // code runs.
  const HMODULE image = LoadLibraryExA(ADJUSTOR_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  // Resource 1 of type 24 (RT_MANIFEST): the one the loader reads for a program.
  const HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  const HGLOBAL loaded = LoadResource(image, found);
  ASSERT_NE(loaded, nullptr);
  // The manifest is copied into a std::string before FreeLibrary, because the pointer from
  // LockResource points into the mapped image.
  const std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
  FreeLibrary(image);
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
  // Each Id must appear as its own self-closing supportedOS element; when one is missing, the
  // failure message names that Id.
  for (const char* id : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                         "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
  }
}

// A console program for Windows 6.0 (Vista), in the header's subsystem and
// operating system versions.
TEST(ProgramImage, HeaderNamesAConsoleProgramForVista) {
  const std::vector<std::uint8_t> bytes = WinTest::ReadWholeFile(ADJUSTOR_PROGRAM_EXE);
  ASSERT_GT(bytes.size(), 0x40u);
  // Offset 0x3C of the DOS header holds the file offset of the PE signature; the size check above
  // makes sure those four bytes exist.
  const std::size_t pe = Dword(bytes, 0x3C);
  ASSERT_EQ(Dword(bytes, pe), 0x00004550u) << "PE signature";
  // The optional header follows the 4-byte signature and the 20-byte COFF header. The offsets 40,
  // 42, 48, 50 and 68 are the same in PE32 and PE32+, so this one check fits both the 32-bit and
  // the 64-bit build.
  const std::size_t optional = pe + 4 + 20;
  EXPECT_EQ(Word(bytes, optional + 40), 6) << "major operating system version";
  EXPECT_EQ(Word(bytes, optional + 42), 0) << "minor operating system version";
  EXPECT_EQ(Word(bytes, optional + 48), 6) << "major subsystem version";
  EXPECT_EQ(Word(bytes, optional + 50), 0) << "minor subsystem version";
  EXPECT_EQ(Word(bytes, optional + 68), IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST(ProgramImage, VersionResourceNamesTheProgram) {
  // A size of 0 means no version resource could be read, so the test stops here.
  const DWORD size = GetFileVersionInfoSizeA(ADJUSTOR_PROGRAM_EXE, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(ADJUSTOR_PROGRAM_EXE, 0, size, block.data()));
  const std::pair<const char*, const char*> names[] = {
      // The name the zip gives each build.
      {"OriginalFilename", sizeof(void*) == 4 ? "tervas-adjustor-32bit.exe" : "tervas-adjustor.exe"},
      {"InternalName", "tervas-adjustor"},
      {"ProductName", "Tervaskolmirand Adjustor"},
      {"ProductVersion", "1.02 (Build 111116)"},
  };
  for (const auto& [name, expected] : names) {
    void* value = nullptr;
    UINT length = 0;
    // Every query names the same language and code-page block; a string stored under any other
    // block makes VerQueryValueA fail.
    const std::string query = std::string("\\StringFileInfo\\080403A8\\") + name;
    ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), &value, &length)) << name;
    // value points into block, which lives until the end of the test.
    EXPECT_STREQ(static_cast<const char*>(value), expected) << name;
  }
  for (const char* name : {"FileDescription", "LegalCopyright"}) {
    void* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\080403A8\\") + name;
    ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), &value, &length)) << name;
    // Only a length above 20 is required for these two strings, not their exact text.
    EXPECT_GT(length, 20u) << name;
  }
}

}  // namespace
