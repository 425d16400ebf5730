// Internal to xData: the few services of the platform's file system that the
// operations on Main.exe need. Only an existing regular file is ever opened;
// it is never created, truncated or extended, and it is opened shared so
// that other programs may keep using it meanwhile.
//
// Every function reports failure as false and never throws for a file error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace xData::FileIo {

enum class Access { ReadOnly, ReadWrite };

// Opaque to the callers: what the platform uses to name an open file.
using Handle = std::intptr_t;

// Opens the existing regular file at path, runs work on it and closes it
// again on every path out, an exception from work included. True when the
// open, work and the close all succeeded.
//
// A directory, FIFO or device at the path is not a file. For ReadWrite a file
// that is marked read-only fails to open, whoever the caller is, before work
// runs: nothing can have been written to it.
bool WithExistingFile(const std::string& path, Access access,
                      const std::function<bool(Handle)>& work);

// The file's current size in bytes.
bool GetSize(Handle file, std::uint64_t& size);

// Reads exactly count bytes at offset; fewer bytes available is a failure.
bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count);

// Writes exactly count bytes at offset. A range that reaches past the current
// end of the file is refused before anything is written, so a write never
// extends the file.
bool WriteAt(Handle file, std::uint64_t offset, const void* data, std::size_t count);

}  // namespace xData::FileIo
