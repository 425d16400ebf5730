// What a change of Main.exe has to tell beyond its success or failure (no
// backup, no lock, why it failed), on the command line and under a menu's
// message.
#pragma once

#include <string>
#include <string_view>

#include "cli/Messages.h"

namespace Adjustor {

// The line a change prints when it leaves no backup to restore, naming the
// option in the platform's form ("/restore" on Windows), in the language given.
std::string NoBackupNote(Language language);

// Before a command-line change of path (a dry run too): says on standard
// error that the change will leave no backup, when that is known before it is
// tried. True when it said so.
bool SayNoBackupAhead(const std::string& path);

// After a command-line change: says on standard error what its report holds
// (why it failed, no lock, no backup unless noBackupSaid).
void SayWhatTheChangeTells(bool noBackupSaid);

// The line under a menu's message after a change, indented like it, or
// empty: the other program's doing, why it failed, no backup, no lock.
std::string_view MenuNoteOfTheChange();

}  // namespace Adjustor
