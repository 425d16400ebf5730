// The ELF version reader on any file at all: it answers either the file's
// name (no version text found) or a version text of at most the reader's
// limit, with no blank or control byte at either end and no NUL inside,
// and it reads nothing outside the file (AddressSanitizer watches the
// buffers, the reader's own checks the file offsets).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ScratchDirectory.h"
#include "xUnit.h"

namespace {

const std::string& FilePath() {
  static const std::string path = MakeScratchDirectory("fuzz-elf") + "/candidate.bin";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = FilePath();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);

  const std::string version = xUnit::GetProductVersion(path);
  if (version == "candidate.bin") return 0;
  if (version.empty() || version.size() > 1024) std::abort();
  if (version.find('\0') != std::string::npos) std::abort();
  if (static_cast<unsigned char>(version.front()) <= 32 || static_cast<unsigned char>(version.back()) <= 32) std::abort();
  return 0;
}
