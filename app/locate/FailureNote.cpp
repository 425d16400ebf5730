// The notes are English, as every other line on standard error: they are for
// the shell the program was started from, not for the game's screens.
#include "locate/FailureNote.h"

#include <algorithm>

#include "xUnit.h"

namespace Adjustor {

namespace {

const std::string Prefix = "tervas-adjustor: ";
constexpr const char* HowToName = "name the game directory on the command line: tervas-adjustor GAME-DIR";

std::string Place(const std::string& candidate) {
  const std::string directory = xUnit::DirectoryPart(candidate);
  return directory.empty() ? "the working directory" : directory;
}

}  // namespace

std::string NotFoundNote(const std::vector<std::string>& looked, const std::vector<std::string>& skipped) {
  // Two candidates may name one place (an .ini naming the working directory).
  std::vector<std::string> places;
  std::string list;
  for (const std::string& candidate : looked) {
    const std::string place = Place(candidate);
    if (std::find(places.begin(), places.end(), place) != places.end()) continue;
    list += (places.empty() ? "" : ", ") + place;
    places.push_back(place);
  }
  if (skipped.empty()) return Prefix + "no Main.exe found; looked in " + list + "; " + HowToName;
  std::string passedOver;
  for (const std::string& file : skipped) passedOver += (passedOver.empty() ? "" : ", ") + file;
  return Prefix + "no Main.exe of the release this program knows found; looked in " + list + "; passed over " +
         passedOver + " (its size or markers differ); " + HowToName;
}

std::string NoFileAtNote(const std::string& gamePath) {
  return Prefix + "no game file at " + gamePath + "; " + HowToName;
}

std::string NotAcceptedNote(const std::string& gamePath) {
  return Prefix + gamePath + " is not the release of the game this program knows (its size or markers differ); " +
         HowToName;
}

std::string UnreadableNote(const std::string& gamePath) {
  return Prefix + "cannot read the game's values from " + gamePath + "; make it readable and writable, or " +
         HowToName;
}

}  // namespace Adjustor
