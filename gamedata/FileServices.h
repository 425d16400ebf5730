// Internal to xData: the few services of the platform's file system that the
// operations on Main.exe need. Only an existing regular file is ever opened;
// it is never created, truncated or extended, and it is opened shared so
// that other programs may keep using it meanwhile. The one file this module
// creates is the backup copy, and only under a name that nothing holds yet.
//
// Every function reports failure as false and never throws for a file error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "xUnit.h"

namespace xData::FileIo {

enum class Access { ReadOnly, ReadWrite };

// Opaque to the callers: what the platform uses to name an open file.
using Handle = std::intptr_t;

// Opens the existing regular file at path. A directory, FIFO or device at the
// path is not a file. For ReadWrite a file that is marked read-only fails to
// open, whoever the caller is: nothing can be written to it.
bool OpenExisting(const std::string& path, Access access, Handle& file);

// Closes a file that OpenExisting opened; false when the close failed.
bool Close(Handle file);

// Opens the existing regular file at path, runs work on it and closes it
// again. True when the open, work and the close all succeeded. work must not
// throw, so that nothing can leave the file open.
template <typename Work>
bool WithExistingFile(const std::string& path, Access access, Work&& work) {
  static_assert(std::is_nothrow_invocable_r_v<bool, Work&, Handle>, "the work on an open file must be noexcept");
  Handle file{};
  if (!OpenExisting(path, access, file)) return false;
  const bool worked = work(file);
  const bool closed = Close(file);
  return worked && closed;
}

// The file's current size in bytes.
bool GetSize(Handle file, std::uint64_t& size);

// What names a file whatever path leads to it, also across a delete and a
// re-create that reuses its number: on POSIX the device and inode, with the
// birth time (statx) where the file system keeps one and the inode generation
// where it can be read; on Windows the volume serial number and the 128-bit
// file id (the 64-bit file index where that is all the system tells). What
// cannot be read is 0 on every look, so it compares equal. Two open files
// with equal identities are the same file.
struct FileIdentity {
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;
  std::uint64_t IndexHigh = 0;
  std::int64_t BirthSeconds = 0;
  std::uint32_t BirthNanoseconds = 0;
  std::uint64_t Generation = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool GetIdentity(Handle file, FileIdentity& identity);

// The identity of the file that path names now (followed through links),
// without changing it; false when nothing that can be opened is there.
bool GetIdentityAt(const std::string& path, FileIdentity& identity);

// How taking the lock went.
enum class LockResult {
  Locked,       // exclusive, until the file is closed
  Unsupported,  // the file system has no locks (some network shares)
  Held,         // another program holds a lock on the file, shared or exclusive
  Failed,       // any other error; error tells which
};

// Takes an exclusive lock on the whole open file, so that no other program
// that locks it too (a second copy of this one) writes it meanwhile, and no
// reader that holds a shared lock sees it half written. Waits for a lock held
// elsewhere at most about a second. The lock ends when the file is closed.
LockResult LockExclusive(Handle file, int& error);

// A short English text for an error that LockExclusive reported.
std::string ErrorText(int error);

// False when this process may not write a byte at end - 1 of a file (a limit
// on the size of the files it writes, as prlimit sets).
bool WithinSizeLimit(std::uint64_t end);

// True when a new file could be created in the directory of path as far as
// can be told before trying (its permissions and a read-only mount); false
// when it certainly cannot.
bool MayCreateBeside(const std::string& path);

// True when anything at all is at path (a file, a directory, a link, even a
// dangling one).
bool NameTaken(const std::string& path);

// Reads exactly count bytes at offset; fewer bytes available is a failure.
bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count);

// Writes exactly count bytes at offset. A range that reaches past the current
// end of the file is refused before anything is written, so a write never
// extends the file.
bool WriteAt(Handle file, std::uint64_t offset, const void* data, std::size_t count);

// Makes what was written to the file durable: true once the bytes, and the
// times set on it, have reached the disk.
bool Flush(Handle file);

// Sets one timestamp of the open file to instant exactly; the others stay.
// False for a time the platform cannot set (a birth time on POSIX).
bool SetTime(Handle file, xUnit::FileTimeKind kind, const xUnit::FileInstant& instant);

// The times a copy is given; a time that is not known (null) is taken from
// the source file as it is now.
struct CopyTimes {
  const xUnit::FileInstant* Creation = nullptr;
  const xUnit::FileInstant* LastWrite = nullptr;
  const xUnit::FileInstant* LastAccess = nullptr;
};

// Copies the whole open file, as it is now, to a new file at target, with the
// given times. The copy is written under one fixed temporary name beside
// target ("<target>.tmp"), flushed, and only then put in place, never
// replacing anything that exists at target (a file, a link, a directory). A
// regular file that a killed run left at the temporary name (on POSIX: one
// that belongs to the user) is replaced; a link there is never followed, and
// anything else there means no copy. True when the copy is at target; on
// every failure no file of it is left behind.
bool CopyToNewFile(Handle source, const std::string& target, const CopyTimes& times);

// Holds the signals or console events that would end or stop the run, from
// the backup of a change until its times are put back and the file is
// closed, so that a change is never cut in half. On POSIX that is every
// signal that can be blocked, the two that the C library keeps for itself
// included, and SIGXFSZ is ignored meanwhile, so that a file-size limit fails
// the write instead of ending the run. What arrives meanwhile is delivered on
// release and then acts as it would have; when one of them is about to end
// the run by its default action, beforeEnd runs first (to give the terminal
// back). Calls do not nest.
void HoldTermination();
void ReleaseTermination(void (*beforeEnd)());

// --- The tests' seam: failures of the file system made in-process ---
// A plan of faults that every service above obeys while it is set, so that
// a test can make a change meet an I/O error or a cut at a chosen write
// without tracing system calls. Writes are counted from the moment the plan
// is set; 0 means never.
struct FaultPlan {
  int FailWrite = 0;   // that write fails having written nothing; the run goes on
  int CutAtWrite = 0;  // that write and every service after it fail: the run was cut there
  bool NoGeneration = false;  // the file system tells no inode generation
  bool NoHold = false;        // the game file is not kept open from its check on
  bool NoDiskWait = false;    // a flush succeeds without waiting for the disk (fast sequences)
  // Not 0: every file reports this inode number, as where the number a
  // deleted file freed is given to the next new one.
  std::uint64_t SameIndex = 0;
};
// Sets the plan (null: none) and starts counting writes again.
void SetFaultPlan(const FaultPlan* plan);
// True once a planned cut was reached (until the plan is set again).
bool RunWasCut();
// False when the plan keeps the game file from being held open.
bool MayHold();

}  // namespace xData::FileIo
