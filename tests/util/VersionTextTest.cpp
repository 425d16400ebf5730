// The product version text read from an executable's own ELF section, and
// the file-name fallback for every file that does not hold a sound one.
#include <link.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "xUnit.h"

namespace {

// The version text this test executable must carry in its own section, as GetProductVersion reads
// it from both the running image and a plain copy.
constexpr const char* OwnVersion = "1.02 (Build 111116)";

using Bytes = std::vector<unsigned char>;
using TestSupport::ReadWholeFile;
using TestSupport::TempDir;

// --- A minimal ELF file: header, three section headers (null, names,
// version), the names table, then the version text last, so that a file cut
// inside the text still has all its headers.

struct Layout {
  // True writes class byte 2 into the identification and uses 64-bit header and section layouts;
  // false writes 1 and the 32-bit ones.
  bool Is64;
  // True writes data byte 1 and makes Put store the least significant byte first; false writes 2
  // and stores the most significant byte first.
  bool LittleEndian;
};

// Holds the crafted file and the positions Craft computed, so that a damage can rewrite a header
// field or cut the image at a known place after crafting.
struct CraftedElf {
  Layout Form;
  Bytes Image;
  std::size_t TableOffset = 0;
  std::size_t EntrySize = 0;
  std::size_t VersionOffset = 0;

  // Writes the low width bytes of value at pos in the layout's byte order, so a value too wide for
  // its field is cut rather than rejected: Put(16, 2, 2) gives 02 00 little-endian and 00 02
  // big-endian. Image.at throws past the end, so fields must be set before any resize.
  void Put(std::size_t pos, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = 8 * (Form.LittleEndian ? i : width - 1 - i);
      Image.at(pos + i) = static_cast<unsigned char>(value >> shift);
    }
  }
  // Header fields.
  void ShOff(std::uint64_t v) { Form.Is64 ? Put(40, 8, v) : Put(32, 4, v); }
  // e_shentsize, e_shnum and e_shstrndx sit at 58, 60 and 62 in a 64-bit header and at 46, 48 and
  // 50 in a 32-bit one.
  void ShEntSize(std::uint64_t v) { Put(Form.Is64 ? 58 : 46, 2, v); }
  void ShNum(std::uint64_t v) { Put(Form.Is64 ? 60 : 48, 2, v); }
  void ShStrNdx(std::uint64_t v) { Put(Form.Is64 ? 62 : 50, 2, v); }
  // Fields of section header i.
  std::size_t At(int i) const { return TableOffset + static_cast<std::size_t>(i) * EntrySize; }
  // The field offsets within a section header are: name 0, type 4, file offset 24 or 16, size 32
  // or 20, and link 40 or 24 (64-bit or 32-bit). At(2) is 64 + 2 × 64 = 192 for ELF64 and 52 + 2 ×
  // 40 = 132 for ELF32.
  void Name(int i, std::uint64_t v) { Put(At(i), 4, v); }
  void Type(int i, std::uint64_t v) { Put(At(i) + 4, 4, v); }
  void Offset(int i, std::uint64_t v) { Form.Is64 ? Put(At(i) + 24, 8, v) : Put(At(i) + 16, 4, v); }
  void Size(int i, std::uint64_t v) { Form.Is64 ? Put(At(i) + 32, 8, v) : Put(At(i) + 20, 4, v); }
  void Link(int i, std::uint64_t v) { Put(At(i) + (Form.Is64 ? 40 : 24), 4, v); }
};

constexpr int NamesSection = 1;
constexpr int VersionSection = 2;
// Built with its length because the table opens with a zero byte. Its 29 bytes put ".shstrtab" at
// offset 1 and ".adjustor_version" at 11, the name offsets that Craft stores.
const std::string NamesTable("\0.shstrtab\0.adjustor_version\0", 29);

// For ELF64 the names table starts at 64 + 3 × 64 = 256 and the text at 256 + 29 = 285; for ELF32
// they start at 172 and 201.
CraftedElf Craft(Layout form, const std::string& text) {
  CraftedElf elf{form, {}};
  const std::size_t headerSize = form.Is64 ? 64 : 52;
  elf.EntrySize = form.Is64 ? 64 : 40;
  elf.TableOffset = headerSize;
  const std::size_t namesOffset = elf.TableOffset + 3 * elf.EntrySize;
  elf.VersionOffset = namesOffset + NamesTable.size();
  // Zero fill leaves section 0 as the all-zero null entry and supplies the text's closing zero,
  // which the version section's size counts.
  elf.Image.assign(elf.VersionOffset + text.size() + 1, 0);

  // These bytes are the magic, class, byte order and identification version 1; the rest of the
  // identification stays zero.
  const unsigned char ident[] = {0x7F, 'E', 'L', 'F', static_cast<unsigned char>(form.Is64 ? 2 : 1),
                                 static_cast<unsigned char>(form.LittleEndian ? 1 : 2), 1};
  std::memcpy(elf.Image.data(), ident, sizeof ident);
  elf.Put(16, 2, 2);  // an executable
  elf.Put(20, 4, 1);  // version 1
  // This is e_ehsize, the header's own size.
  elf.Put(form.Is64 ? 52 : 40, 2, headerSize);
  elf.ShOff(elf.TableOffset);
  elf.ShEntSize(elf.EntrySize);
  elf.ShNum(3);
  elf.ShStrNdx(NamesSection);

  elf.Name(NamesSection, 1);
  elf.Type(NamesSection, 3);  // string table
  elf.Offset(NamesSection, namesOffset);
  elf.Size(NamesSection, NamesTable.size());
  elf.Name(VersionSection, 11);
  elf.Type(VersionSection, 1);  // program data
  elf.Offset(VersionSection, elf.VersionOffset);
  elf.Size(VersionSection, text.size() + 1);

  std::memcpy(elf.Image.data() + namesOffset, NamesTable.data(), NamesTable.size());
  std::memcpy(elf.Image.data() + elf.VersionOffset, text.data(), text.size());
  return elf;
}

// Every combination of word size and byte order.
const Layout AllLayouts[] = {{true, true}, {false, true}, {true, false}, {false, false}};

std::string LayoutName(Layout form) {
  return std::string(form.Is64 ? "ELF64" : "ELF32") + (form.LittleEndian ? " LE" : " BE");
}

TEST(GetProductVersion, OwnExecutableCarriesTheVersionText) {
  EXPECT_EQ(xUnit::GetProductVersion("/proc/self/exe"), OwnVersion);
  // A plain copy is read the same way.
  TempDir dir;
  // A copy under another name still gives the version, so the result comes from the file's bytes
  // rather than from the name or the /proc path.
  EXPECT_EQ(xUnit::GetProductVersion(dir.Write("copy.exe", ReadWholeFile("/proc/self/exe"))), OwnVersion);
}

TEST(GetProductVersion, CraftedSectionTextIsTrimmedOrFallsBack) {
  struct TextCase {
    std::string Text;
    std::string Expected;  // empty: the file-name part
  };
  // The leading \x01 is trimmed as a control byte, while \xB0\xE6 stays on both ends.
  const TextCase cases[] = {
      {"1.02 (Build 111116)", "1.02 (Build 111116)"},
      {"\t  1.0 beta \r\n", "1.0 beta"},
      {"\x01\xB0\xE6 1.0 \xB0\xE6\n", "\xB0\xE6 1.0 \xB0\xE6"},  // bytes above 127 are text, not blanks
      {std::string("2.0\0padding", 11), "2.0"},               // the text ends at its first zero byte
      {" \t\r\n ", ""},
      {"", ""},
  };
  TempDir dir;
  for (const Layout form : AllLayouts) {
    for (const TextCase& c : cases) {
      SCOPED_TRACE(LayoutName(form) + " text \"" + c.Text + "\"");
      // Write truncates, so one file name is reused for every case and the fallback is always
      // "crafted.elf".
      const std::string file = dir.Write("crafted.elf", Craft(form, c.Text).Image);
      EXPECT_EQ(xUnit::GetProductVersion(file), c.Expected.empty() ? "crafted.elf" : c.Expected);
    }
  }
}

// Each damage hits a well-formed file whose text "9.99 (Build 1)" would come back if the damaged
// field were read past, so the expected file name holds only when the damage leads to the
// fallback.
TEST(GetProductVersion, DamagedHeadersFallBackWithoutHarm) {
  struct Damage {
    const char* What;
    std::function<void(CraftedElf&)> Apply;
  };
  const Damage damages[] = {
      {"table offset far beyond the end", [](CraftedElf& e) { e.ShOff(0xFFFF'FFFF'FFFF'FF00); }},
      {"table running past the end", [](CraftedElf& e) { e.ShOff(e.Image.size() - 10); }},
      {"no table", [](CraftedElf& e) { e.ShOff(0); }},
      {"entry size 0", [](CraftedElf& e) { e.ShEntSize(0); }},
      {"entry size too small", [](CraftedElf& e) { e.ShEntSize(8); }},
      {"entry size huge", [](CraftedElf& e) { e.ShEntSize(0xFFFF); }},
      {"count huge", [](CraftedElf& e) { e.ShNum(0xFFFF); }},
      {"extended count huge",
       [](CraftedElf& e) {
         // Under ELF's extended numbering, a count of zero means the real count is in section 0's
         // size, which is set huge here.
         e.ShNum(0);
         e.Size(0, 0x7FFF'FFFF'FFFF'FFFF);
       }},
      {"names index out of range", [](CraftedElf& e) { e.ShStrNdx(200); }},
      {"extended names index huge",
       [](CraftedElf& e) {
         // An e_shstrndx of 0xFFFF means the names index is in section 0's link field, which is
         // set far out of range here.
         e.ShStrNdx(0xFFFF);
         e.Link(0, 0xFFFF'FFFF);
       }},
      {"names table far beyond the end", [](CraftedElf& e) { e.Offset(NamesSection, 0xFFFF'FFFF'FFFF'FFFC); }},
      {"names table size huge", [](CraftedElf& e) { e.Size(NamesSection, 0xFFFF'FFFF'FFFF'FFFF); }},
      {"names table without its last zero byte", [](CraftedElf& e) { e.Size(NamesSection, NamesTable.size() - 1); }},
      {"names table of no bytes", [](CraftedElf& e) { e.Type(NamesSection, 8); }},
      {"name far beyond the table", [](CraftedElf& e) { e.Name(VersionSection, 0xFFFF'FFFF); }},
      {"text offset plus size wraps around",
       [](CraftedElf& e) {
         // For ELF64 the offset plus the size passes 2^64 and wraps to 8; for ELF32, Put keeps
         // only the low four bytes of each value.
         e.Offset(VersionSection, 0xFFFF'FFFF'FFFF'FFF8);
         e.Size(VersionSection, 16);
       }},
      {"text size huge", [](CraftedElf& e) { e.Size(VersionSection, 0x0000'0100'0000'0000); }},
      {"text of no bytes", [](CraftedElf& e) { e.Type(VersionSection, 8); }},
      {"unknown class", [](CraftedElf& e) { e.Image[4] = 3; }},
      {"unknown byte order", [](CraftedElf& e) { e.Image[5] = 0; }},
      {"cut inside the text", [](CraftedElf& e) { e.Image.resize(e.VersionOffset + 3); }},
      {"cut inside the section headers", [](CraftedElf& e) { e.Image.resize(e.TableOffset + e.EntrySize + 7); }},
      {"cut inside the file header", [](CraftedElf& e) { e.Image.resize(20); }},
  };
  TempDir dir;
  for (const Layout form : AllLayouts) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(LayoutName(form) + ": " + d.What);
      // A fresh image is crafted for each damage, so damages never add up.
      CraftedElf elf = Craft(form, "9.99 (Build 1)");
      d.Apply(elf);
      EXPECT_EQ(xUnit::GetProductVersion(dir.Write("crafted.elf", elf.Image)), "crafted.elf");
    }
  }
}

// Finds the version section of a native ELF image with the system's own
// structure definitions.
bool FindVersionSection(const Bytes& image, std::size_t& offset) {
  // Reads the native header and the names section header at e_shoff + e_shstrndx × sizeof(Shdr),
  // then compares each section's name with ".adjustor_version" and gives that section's file
  // offset. It serves only this test's own executable image.
  ElfW(Ehdr) header;
  if (image.size() < sizeof header) return false;
  std::memcpy(&header, image.data(), sizeof header);
  ElfW(Shdr) names;
  std::memcpy(&names, image.data() + header.e_shoff + header.e_shstrndx * sizeof names, sizeof names);
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    ElfW(Shdr) section;
    std::memcpy(&section, image.data() + header.e_shoff + i * sizeof section, sizeof section);
    // A section's name lies at the names section's offset plus its sh_name.
    if (std::strcmp(reinterpret_cast<const char*>(image.data() + names.sh_offset + section.sh_name),
                    ".adjustor_version") == 0) {
      offset = section.sh_offset;
      return true;
    }
  }
  return false;
}

TEST(GetProductVersion, TruncatedCopiesOfOwnExecutableFallBack) {
  const Bytes image = ReadWholeFile("/proc/self/exe");
  std::size_t versionOffset = 0;
  ASSERT_TRUE(FindVersionSection(image, versionOffset));
  ElfW(Ehdr) header;
  std::memcpy(&header, image.data(), sizeof header);

  // The first cut falls 3 bytes into the middle section header, the second falls 5 bytes into the
  // version text, and the third drops only the last byte of the section header table.
  const std::size_t cuts[] = {
      header.e_shoff + header.e_shentsize * (header.e_shnum / 2u) + 3,  // inside the section headers
      versionOffset + 5,                                               // inside the version text
      header.e_shoff + header.e_shentsize * header.e_shnum - 1,        // the last byte missing
  };
  TempDir dir;
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    // Each cut must fall inside the image, so each copy is truly shorter than the original.
    ASSERT_LT(cut, image.size());
    // The copy holds bytes [0, cut).
    const std::string file = dir.Write("cut.exe", Bytes(image.begin(), image.begin() + static_cast<long>(cut)));
    EXPECT_EQ(xUnit::GetProductVersion(file), "cut.exe");
  }
}

// Files that are not ELF, or are not regular files, give the part after the last '/'. That
// includes a path ending in '/', whose name part is empty.
TEST(GetProductVersion, OtherFilesGiveTheFileNamePart) {
  TempDir dir;
  const std::string text = dir.Write("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  const std::string empty = dir.Write("empty.exe", {});
  const std::string sub = dir / "sub";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  const std::string fifo = dir / "fifo";
  // Opening a FIFO for reading normally blocks until a writer opens it, and this case expects a
  // result without one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);

  struct NameCase {
    std::string Path;
    std::string Expected;
  };
  const NameCase cases[] = {
      {dir / "missing.exe", "missing.exe"},
      {"xunit-no-such-file.exe", "xunit-no-such-file.exe"},  // no separator: the whole name
      {text, "notes.txt"},
      {empty, "empty.exe"},
      {sub, "sub"},
      {fifo, "fifo"},  // must not wait for a writer
      {dir.Path() + "/", ""},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(xUnit::GetProductVersion(c.Path), c.Expected) << c.Path;
  }
}

}  // namespace
