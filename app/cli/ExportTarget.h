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

}  // namespace Adjustor
