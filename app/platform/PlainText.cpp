// What the plain text of both platforms has in common: the yes/no answer
// read as lines, which a redirected standard input gives the same way on
// POSIX and on Windows.
#include <cstdio>

#include "platform/PlainText.h"

namespace Adjustor {

bool ReadYesNoLine() {
  for (;;) {
    char answer[256] = {};
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
    if (answer[0] == 'y' || answer[0] == 'Y') return true;
    if (answer[0] == 'n' || answer[0] == 'N') return false;
  }
}

}  // namespace Adjustor
