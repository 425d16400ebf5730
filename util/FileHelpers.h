// Small file helpers that the POSIX backends of xUnit and xData share, so
// that each rule lives in one place. Implemented in FileTime_posix.cpp; only
// *_posix.cpp files call them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xUnit {

// Whether a file with these permission bits counts as read-only: it has no
// write permission bit at all. That binds every user, root too, as the
// read-only attribute does on the game's own platform.
bool IsReadOnlyMode(unsigned mode);

// Reads exactly count bytes at offset from the open descriptor fd, going on
// after short reads and interruptions; the end of the file coming first is a
// failure.
bool ReadExactlyAt(int fd, std::uint64_t offset, void* buffer, std::size_t count);

}  // namespace xUnit
