// POSIX side of the file services behind the operations on Main.exe.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileServices.h"
#include "FileFaults.h"
#include "FileHelpers.h"

namespace xData::FileIo {

namespace {

int Fd(Handle file) { return static_cast<int>(file); }

// After EINTR the descriptor is gone on Linux; retrying could close a
// descriptor that another part of the process has opened since.
bool CloseFd(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool WriteAll(int fd, const unsigned char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, data, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

// Copies the first size bytes of in to the start of the empty file out.
bool CopyBytes(int in, int out, std::uint64_t size) {
  std::array<unsigned char, 64 * 1024> buffer;
  for (std::uint64_t offset = 0; offset < size;) {
    const std::size_t piece = size - offset < buffer.size() ? static_cast<std::size_t>(size - offset) : buffer.size();
    if (!xUnit::ReadExactlyAt(in, offset, buffer.data(), piece) || !WriteAll(out, buffer.data(), piece)) return false;
    offset += piece;
  }
  return true;
}

// Gives the finished copy at temporary the name target, failing when anything
// exists there. link() fails with EEXIST and never replaces; a file system
// without hard links gets a rename that refuses to replace instead.
bool PutInPlace(const std::string& temporary, const std::string& target) {
  if (::link(temporary.c_str(), target.c_str()) == 0) return true;
#ifdef RENAME_NOREPLACE
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
  }
#endif
  return false;
}

// The directory part of path, for flushing the new entry in it.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the fixed temporary name of a copy as a new, empty file. A regular
// file that a killed run left there and that belongs to the user is removed
// first; anything else there (a link, a directory, another user's file) is
// not the program's, and there is no copy. O_EXCL never follows a link that
// appears there meanwhile. -1 on failure.
int CreateTemporary(const std::string& temporary) {
  struct stat leftover {};
  if (::lstat(temporary.c_str(), &leftover) == 0) {
    if (!S_ISREG(leftover.st_mode) || leftover.st_uid != ::geteuid()) return -1;
    if (::unlink(temporary.c_str()) != 0) return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

timespec TimespecOf(const xUnit::FileInstant& instant) {
  timespec time{};
  time.tv_sec = static_cast<time_t>(instant.Seconds);
  time.tv_nsec = instant.Nanoseconds;
  return time;
}

// The signal mask as the kernel keeps it: one bit per signal, 1 to 64. The C
// library's sigprocmask leaves out the two signals it keeps for its threads
// (32 and 33), which sent with kill would still end the run; this program
// runs one thread, so the system call itself blocks them too.
using KernelMask = std::uint64_t;
constexpr int KernelSignals = 64;
constexpr KernelMask Bit(int signal) { return KernelMask{1} << (signal - 1); }

bool SetKernelMask(int how, const KernelMask* mask, KernelMask* old) {
#if defined(__linux__) && defined(SYS_rt_sigprocmask)
  return ::syscall(SYS_rt_sigprocmask, how, mask, old, sizeof(KernelMask)) == 0;
#else
  // Elsewhere the C library's mask is the whole mask.
  sigset_t set;
  sigset_t before;
  sigemptyset(&set);
  for (int signal = 1; mask != nullptr && signal < NSIG && signal <= KernelSignals; ++signal) {
    if ((*mask & Bit(signal)) != 0) sigaddset(&set, signal);
  }
  if (::sigprocmask(how, mask != nullptr ? &set : nullptr, &before) != 0) return false;
  if (old != nullptr) {
    *old = 0;
    for (int signal = 1; signal < NSIG && signal <= KernelSignals; ++signal) {
      if (sigismember(&before, signal) == 1) *old |= Bit(signal);
    }
  }
  return true;
#endif
}

KernelMask PendingSignals() {
  KernelMask pending = 0;
#if defined(__linux__) && defined(SYS_rt_sigpending)
  if (::syscall(SYS_rt_sigpending, &pending, sizeof pending) != 0) return 0;
#else
  sigset_t set;
  if (::sigpending(&set) != 0) return 0;
  for (int signal = 1; signal < NSIG && signal <= KernelSignals; ++signal) {
    if (sigismember(&set, signal) == 1) pending |= Bit(signal);
  }
#endif
  return pending;
}

// True when signal, delivered now, ends the process by its default action:
// no handler is installed and it is not ignored, and its default is not to
// be ignored or to stop. The C library refuses to tell the action of the two
// signals it keeps for itself; a single-threaded run never sets one, so they
// have their default.
bool EndsTheRun(int signal) {
  switch (signal) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      break;
  }
  struct sigaction action {};
  if (::sigaction(signal, nullptr, &action) != 0) return errno == EINVAL && signal < KernelSignals + 1;
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// Saved by HoldTermination, given back by ReleaseTermination.
KernelMask maskBeforeHold = 0;
struct sigaction fileSizeActionBeforeHold;
}  // namespace

bool OpenExisting(const std::string& path, Access access, Handle& file) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; it has no
  // effect on a regular file. O_NOCTTY keeps a terminal device from becoming
  // the controlling terminal before it is rejected below.
  if (Faults::Cut()) return false;
  const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;

  struct stat status {};
  // A file without any write permission bit is read-only for everybody, as
  // the read-only attribute is on the game's own platform: root's ability to
  // open it for writing anyway must not lead to a write.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      (access == Access::ReadWrite && xUnit::IsReadOnlyMode(status.st_mode))) {
    CloseFd(fd);
    return false;
  }
  file = static_cast<Handle>(fd);
  return true;
}

bool Close(Handle file) { return CloseFd(Fd(file)); }

bool GetSize(Handle file, std::uint64_t& size) {
  struct stat status {};
  if (::fstat(Fd(file), &status) != 0 || status.st_size < 0) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count) {
  if (Faults::Cut()) return false;
  return xUnit::ReadExactlyAt(Fd(file), offset, buffer, count);
}

bool WriteAt(Handle file, std::uint64_t offset, const void* data, std::size_t count) {
  std::uint64_t size = 0;
  if (!GetSize(file, size) || offset > size || count > size - offset || Faults::StopsWrite()) return false;
  const auto* in = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const ssize_t put = ::pwrite(Fd(file), in, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    offset += static_cast<std::uint64_t>(put);
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

bool GetIdentity(Handle file, FileIdentity& identity) {
  struct stat status {};
  if (Faults::Cut() || ::fstat(Fd(file), &status) != 0) return false;
  identity = FileIdentity{};
  identity.Volume = static_cast<std::uint64_t>(status.st_dev);
  identity.Index = Faults::SameIndex() != 0 ? Faults::SameIndex() : static_cast<std::uint64_t>(status.st_ino);
  // An inode number freed by a delete is soon given to the next new file;
  // its birth time and its generation tell the two apart.
#if defined(STATX_BTIME)
  struct statx extended {};
  if (::statx(Fd(file), "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME) != 0) {
    identity.BirthSeconds = extended.stx_btime.tv_sec;
    identity.BirthNanoseconds = extended.stx_btime.tv_nsec;
  }
#endif
#if defined(FS_IOC_GETVERSION)
  // The kernel hands the generation over as an int.
  int generation = 0;
  if (!Faults::HidesGeneration() && ::ioctl(Fd(file), FS_IOC_GETVERSION, &generation) == 0) {
    identity.Generation = static_cast<std::uint32_t>(generation);
  }
#endif
  return true;
}

bool GetIdentityAt(const std::string& path, FileIdentity& identity) {
  // Opened without access to its bytes: O_PATH would do, but the ioctl for
  // the generation needs a real descriptor; reading opens nothing of the
  // content and moves no time.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool known = GetIdentity(static_cast<Handle>(fd), identity);
  CloseFd(fd);
  return known;
}

LockResult LockExclusive(Handle file, int& error) {
  // Polled rather than waited for in the kernel, so that the wait has an end.
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += 1;
  if (Faults::Cut()) {
    error = EIO;
    return LockResult::Failed;
  }
  for (;;) {
    if (::flock(Fd(file), LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
    error = errno;
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS) return LockResult::Unsupported;
    if (error != EWOULDBLOCK && error != EINTR) return LockResult::Failed;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
      return LockResult::Held;
    }
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

std::string ErrorText(int error) { return std::strerror(error); }

bool WithinSizeLimit(std::uint64_t end) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return end <= static_cast<std::uint64_t>(limit.rlim_cur);
}

bool NameTaken(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

bool Flush(Handle file) { return !Faults::Cut() && (Faults::SkipsDiskWait() || ::fsync(Fd(file)) == 0); }

bool SetTime(Handle file, xUnit::FileTimeKind kind, const xUnit::FileInstant& instant) {
  // A birth time cannot be set on POSIX.
  if (Faults::Cut() || (kind != xUnit::LastWrite && kind != xUnit::LastAccess)) return false;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = times[0];
  times[kind == xUnit::LastAccess ? 0 : 1] = TimespecOf(instant);
  return ::futimens(Fd(file), times) == 0;
}

bool CopyToNewFile(Handle source, const std::string& target, const CopyTimes& kept) {
  struct stat status {};
  if (Faults::Cut() || ::fstat(Fd(source), &status) != 0 || status.st_size < 0) return false;
  // Anything at the target, a dangling link or a directory too, is an
  // existing backup and stays as it is; so does a target that cannot be
  // looked at.
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT) return false;

  const std::string temporary = target + ".tmp";
  const int copy = CreateTemporary(temporary);
  if (copy < 0) return false;
  // Times that are not given are the file's before this change, taken before
  // the copy reads the file, which may move its access time.
  const struct timespec times[2] = {kept.LastAccess != nullptr ? TimespecOf(*kept.LastAccess) : status.st_atim,
                                    kept.LastWrite != nullptr ? TimespecOf(*kept.LastWrite) : status.st_mtim};
  bool copied = CopyBytes(Fd(source), copy, static_cast<std::uint64_t>(status.st_size)) &&
                ::fchmod(copy, status.st_mode & 0777) == 0 && ::futimens(copy, times) == 0 &&
                (Faults::SkipsDiskWait() || ::fsync(copy) == 0);
  copied = CloseFd(copy) && copied;
  copied = copied && PutInPlace(temporary, target);
  // After link() the temporary name is a second name of the backup; after a
  // failure it is all there is of it. Either way it goes.
  ::unlink(temporary.c_str());
  if (copied) {
    // The new directory entry reaches the disk too; a failure here leaves a
    // complete backup that merely might not survive a crash.
    const int directory =
        Faults::SkipsDiskWait() ? -1 : ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      ::fsync(directory);
      CloseFd(directory);
    }
  }
  return copied;
}

bool MayCreateBeside(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  return ::access(directory.c_str(), W_OK | X_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM);
}

void HoldTermination() {
  // Every signal that can be blocked: any of them, sent with kill, would
  // otherwise end the run between two writes. SIGXFSZ alone is not blocked
  // but ignored, so that a file-size limit makes the write fail (EFBIG)
  // instead of ending the run; a blocked one would stay pending and end it
  // on release.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &fileSizeActionBeforeHold);
  const KernelMask held = ~KernelMask{0} & ~Bit(SIGXFSZ) & ~Bit(SIGKILL) & ~Bit(SIGSTOP);
  SetKernelMask(SIG_BLOCK, &held, &maskBeforeHold);
}

void ReleaseTermination(void (*beforeEnd)()) {
  sigaction(SIGXFSZ, &fileSizeActionBeforeHold, nullptr);
  // A signal that came meanwhile is delivered below, to the handlers the run
  // has installed, which give the terminal back and end or stop the run, or
  // to its default action. A default action that ends the run gives nothing
  // back by itself: beforeEnd does it first, here, outside any handler.
  const KernelMask pending = PendingSignals() & ~maskBeforeHold;
  for (int signal = 1; beforeEnd != nullptr && signal <= KernelSignals; ++signal) {
    if ((pending & Bit(signal)) != 0 && EndsTheRun(signal)) {
      beforeEnd();
      break;
    }
  }
  SetKernelMask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

}  // namespace xData::FileIo
