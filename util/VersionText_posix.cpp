// The product version text of an executable: the text of its
// XUNIT_VERSION_SECTION section, found through the ELF section headers. Only
// the headers, the section's name and the section itself are read, and every
// offset and size in the file is checked against the file's real size before
// it is used, since the file may be anything at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xUnit.h"
#include "FileHelpers.h"
#include "VersionSection.h"

namespace xUnit {

namespace {

// Far more than any version text; a larger section is read only this far.
constexpr std::size_t MaxVersionBytes = 1024;

constexpr std::uint32_t SectionTypeNoBits = 8;    // occupies no bytes in the file
constexpr std::uint16_t SectionIndexExtended = 0xFFFF;

// An open ELF file and the layout facts its identification gives.
struct ElfFile {
  int Fd = -1;
  std::uint64_t Size = 0;
  bool Is64 = false;
  bool LittleEndian = true;
};

struct SectionHeader {
  std::uint32_t Name = 0;
  std::uint32_t Type = 0;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
  std::uint32_t Link = 0;
};

// Reads exactly length bytes at offset, which must lie inside the file.
bool ReadAt(const ElfFile& elf, std::uint64_t offset, void* buffer, std::size_t length) {
  if (offset > elf.Size || length > elf.Size - offset) return false;
  return ReadExactlyAt(elf.Fd, offset, buffer, length);
}

std::uint64_t Field(const ElfFile& elf, const unsigned char* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t index = elf.LittleEndian ? width - 1 - i : i;
    value = (value << 8) | bytes[index];
  }
  return value;
}

bool ReadSectionHeader(const ElfFile& elf, std::uint64_t tableOffset, std::uint64_t entrySize, std::uint64_t index,
                       SectionHeader& header) {
  unsigned char raw[64];
  const std::size_t length = elf.Is64 ? 64 : 40;
  // The caller has checked that the whole table lies inside the file, so
  // this product cannot overflow.
  if (!ReadAt(elf, tableOffset + index * entrySize, raw, length)) return false;
  header.Name = static_cast<std::uint32_t>(Field(elf, raw + 0, 4));
  header.Type = static_cast<std::uint32_t>(Field(elf, raw + 4, 4));
  if (elf.Is64) {
    header.Offset = Field(elf, raw + 24, 8);
    header.Size = Field(elf, raw + 32, 8);
    header.Link = static_cast<std::uint32_t>(Field(elf, raw + 40, 4));
  } else {
    header.Offset = Field(elf, raw + 16, 4);
    header.Size = Field(elf, raw + 20, 4);
    header.Link = static_cast<std::uint32_t>(Field(elf, raw + 24, 4));
  }
  return true;
}

// True when the section's bytes lie inside the file.
bool InFile(const ElfFile& elf, const SectionHeader& header) {
  return header.Type != SectionTypeNoBits && header.Offset <= elf.Size && header.Size <= elf.Size - header.Offset;
}

// The raw text of the version section, empty when there is none.
std::string ReadVersionSection(const ElfFile& elf) {
  unsigned char ident[64];
  if (!ReadAt(elf, 0, ident, 16)) return {};
  if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') return {};
  if (ident[4] != 1 && ident[4] != 2) return {};
  if (ident[5] != 1 && ident[5] != 2) return {};
  ElfFile file = elf;
  file.Is64 = ident[4] == 2;
  file.LittleEndian = ident[5] == 1;
  if (!ReadAt(file, 0, ident, file.Is64 ? 64 : 52)) return {};

  const std::uint64_t tableOffset = file.Is64 ? Field(file, ident + 40, 8) : Field(file, ident + 32, 4);
  const std::uint64_t entrySize = Field(file, ident + (file.Is64 ? 58 : 46), 2);
  std::uint64_t count = Field(file, ident + (file.Is64 ? 60 : 48), 2);
  std::uint64_t namesIndex = Field(file, ident + (file.Is64 ? 62 : 50), 2);
  if (tableOffset == 0 || tableOffset > file.Size || entrySize < (file.Is64 ? 64u : 40u)) return {};

  // With many sections the real count and the index of the names table live
  // in the first section header.
  if (count == 0 || namesIndex == SectionIndexExtended) {
    SectionHeader first;
    if (!ReadSectionHeader(file, tableOffset, entrySize, 0, first)) return {};
    if (count == 0) count = first.Size;
    if (namesIndex == SectionIndexExtended) namesIndex = first.Link;
  }
  if (count == 0 || count > (file.Size - tableOffset) / entrySize || namesIndex >= count) return {};

  SectionHeader names;
  if (!ReadSectionHeader(file, tableOffset, entrySize, namesIndex, names) || !InFile(file, names)) return {};

  // The wanted name with its terminating zero byte.
  static constexpr char Wanted[] = XUNIT_VERSION_SECTION;
  char candidate[sizeof Wanted];
  for (std::uint64_t i = 0; i < count; ++i) {
    SectionHeader section;
    if (!ReadSectionHeader(file, tableOffset, entrySize, i, section)) return {};
    if (section.Name >= names.Size || names.Size - section.Name < sizeof Wanted) continue;
    if (!ReadAt(file, names.Offset + section.Name, candidate, sizeof candidate)) return {};
    if (std::memcmp(candidate, Wanted, sizeof Wanted) != 0) continue;

    if (!InFile(file, section)) return {};
    std::string text(section.Size < MaxVersionBytes ? static_cast<std::size_t>(section.Size) : MaxVersionBytes, '\0');
    if (!ReadAt(file, section.Offset, text.data(), text.size())) return {};
    // The text ends at its first zero byte; padding may follow it.
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  return {};
}

}  // namespace

std::string GetProductVersion(const std::string& fileName) {
  std::string result;
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; anything but
  // a regular file is refused right after.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      ElfFile elf;
      elf.Fd = fd;
      elf.Size = static_cast<std::uint64_t>(st.st_size);
      result = TrimBlanks(ReadVersionSection(elf));
    }
    ::close(fd);
  }
  return result.empty() ? FileNamePart(fileName) : result;
}

}  // namespace xUnit
