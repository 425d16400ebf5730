// The notes come from the message table, in the player's language: on Windows
// the console opened by a double-click stays open on this line, so it is the
// player who reads it. Paths are the system's bytes, shown as the program's
// GBK text like the rest of the line.
#include "locate/FailureNote.h"

#include <algorithm>

#include "Program.h"
#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

std::string Prefixed(const std::string& note) { return std::string(ProgramName) + ": " + note; }

std::string HowToName() { return Say(Message::HowToNameTheGame, {ProgramName}); }

std::string Place(const std::string& candidate) {
  const std::string directory = xUnit::DirectoryPart(candidate);
  return directory.empty() ? Say(Message::TheWorkingDirectory) : NativeToGbk(directory);
}

std::vector<std::string> Shown(const std::vector<std::string>& paths) {
  std::vector<std::string> shown;
  for (const std::string& path : paths) shown.push_back(NativeToGbk(path));
  return shown;
}

std::string Listed(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : Say(Message::ListSeparator)) + item;
  return list;
}

}  // namespace

std::string NotFoundNote(const std::vector<std::string>& looked, const std::vector<std::string>& skipped) {
  // Two candidates may name one place (an .ini naming the working directory).
  std::vector<std::string> places;
  for (const std::string& candidate : looked) {
    const std::string place = Place(candidate);
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  if (skipped.empty()) return Prefixed(Say(Message::NotFoundLooked, {Listed(places), HowToName()}));
  return Prefixed(Say(Message::NotFoundPassedOver, {Listed(places), Listed(Shown(skipped)), HowToName()}));
}

std::string NoFileAtNote(const std::string& gamePath) {
  return Prefixed(Say(Message::NoGameFileAtNote, {NativeToGbk(gamePath), HowToName()}));
}

std::string NotAcceptedNote(const std::string& gamePath) {
  return Prefixed(Say(Message::NotAcceptedNote, {NativeToGbk(gamePath), HowToName()}));
}

std::string UnreadableNote(const std::string& gamePath) {
  return Prefixed(Say(Message::UnreadableNote, {NativeToGbk(gamePath), HowToName()}));
}

}  // namespace Adjustor
