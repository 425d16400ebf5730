// The file an export writes into. An export named through a symbolic link
// writes through it: into the file the link leads to, which is replaced
// whole beside itself, while the link stays a link.
#pragma once

#include <string>

namespace Adjustor {

struct ExportTarget {
  std::string Path;       // the file to write, or to refuse
  bool Dangling = false;  // Path is where a link leads, and no file is there
};

// Where an export to path writes: path itself, or on POSIX the name its
// symbolic link (or chain of links) finally leads to. Dangling when that
// name holds nothing that can be written through (a dangling link, links
// that go round, a name that cannot be looked up); a path that is no link
// and does not exist yet is a new file, not a dangling one. Windows: path
// itself.
ExportTarget ExportTargetOf(const std::string& path);

// False for an existing file that the user cannot fairly replace: one that
// is write-protected (no write permission at all; on Windows the read-only
// attribute) or, on POSIX, that belongs to another user (replacing it whole
// would make it the user's own).
bool UserMayReplace(const std::string& path);

// True when the run's standard output is the file at path itself (the same
// file by identity, whatever name leads to it).
bool StandardOutputIs(const std::string& path);

}  // namespace Adjustor
