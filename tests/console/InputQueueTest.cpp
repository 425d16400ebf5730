// The input queue: keys and plain lines taken from bytes that arrive in
// pieces, as reads from a terminal or a pipe give them.
#include "InputQueue.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

using namespace wConsole::detail;

namespace {

// Input that arrives in the given pieces, one per fill; a fill that waits
// for a sequence's rest (a time-out given) while the next piece is marked
// late times out instead.
struct ScriptedInput {
  InputQueue queue;
  std::deque<std::string> pieces;
  std::deque<bool> late;  // per piece: comes only after an Esc wait ran out

  FillFunction Fill() {
    return [this](int timeoutMs) {
      if (pieces.empty()) return timeoutMs < 0 ? FillResult::Ended : FillResult::Timeout;
      if (timeoutMs >= 0 && !late.empty() && late.front()) {
        late.front() = false;
        return FillResult::Timeout;
      }
      queue.Append(pieces.front());
      pieces.pop_front();
      if (!late.empty()) late.pop_front();
      return FillResult::Got;
    };
  }

  // The codes of the keys taken, leaving out those no key list holds.
  std::vector<int> AllKeys() {
    std::vector<int> codes;
    const FillFunction fill = Fill();
    while (const auto key = TakeKey(queue, fill)) {
      if (key->Code != UnknownKey) codes.push_back(key->Code);
    }
    return codes;
  }
};

TEST(InputQueue, SequenceSplitAcrossReadsIsOneKey) {
  ScriptedInput in;
  in.pieces = {"\x1b", "[", "1;5", "A", "y"};
  EXPECT_EQ(in.AllKeys(), (std::vector<int>{38, 89}));
}

// Nothing of a sequence leaks, however long and however it is split.
TEST(InputQueue, LongSequencesGiveNoKeys) {
  ScriptedInput in;
  const std::string digits(5000, '9');
  in.pieces = {"\x1b[" + digits.substr(0, 3000), digits.substr(3000) + "y", "\x1b]0;" + std::string(3000, '1'),
               std::string(3000, '2') + "\x07", "n"};
  EXPECT_EQ(in.AllKeys(), (std::vector<int>{78}));
}

// A long string's terminator ST (Esc \) is part of the string, even when
// its two bytes arrive in different reads: it must not read as Alt+\.
TEST(InputQueue, LongStringEndedByStGivesNoKeys) {
  ScriptedInput in;
  in.pieces = {"\x1bP" + std::string(3000, 'q') + "\x1b", "\\n", "\x1b_" + std::string(3000, 'q') + "\x1b\\y"};
  EXPECT_EQ(in.AllKeys(), (std::vector<int>{78, 89}));
}

// A sequence whose rest comes only after the Esc wait: the rest is skipped
// up to the sequence's final byte, not taken for keys.
TEST(InputQueue, LateRestOfASequenceIsSkipped) {
  ScriptedInput in;
  in.pieces = {"\x1b[12", ";34~", "y"};
  in.late = {false, true, false};
  EXPECT_EQ(in.AllKeys(), (std::vector<int>{89}));
}

TEST(InputQueue, LoneEscAndAltKeys) {
  ScriptedInput in;
  in.pieces = {"\x1b", "n", "\x1by"};
  in.late = {false, true, false};
  EXPECT_EQ(in.AllKeys(), (std::vector<int>{27, 78, 89}));
}

TEST(InputQueue, PlainLinesEndAtCrLfOrCrLf) {
  ScriptedInput in;
  in.pieces = {"4", "2\r", "\n", "7\r", "x\n", "\n", "last"};
  const FillFunction fill = in.Fill();
  std::vector<std::string> lines;
  while (const auto line = TakePlainLine(in.queue, fill)) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"42", "7", "x", "", "last"}));
}

// Taking a key costs the same however much is queued: a large paste is
// worked off in linear time, not with a copy of the backlog per key.
TEST(InputQueue, LargeBacklogIsTakenQuickly) {
  ScriptedInput in;
  in.queue.Append(std::string(1024 * 1024, 'x'));
  const std::clock_t start = std::clock();
  std::size_t keys = 0;
  const FillFunction fill = in.Fill();
  while (TakeKey(in.queue, fill)) ++keys;
  EXPECT_EQ(keys, 1024u * 1024);
  // Linear: well under a second even in a sanitizer build; a copy per key: minutes.
  EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 20.0);
}

}  // namespace

namespace {

// A wait cut short (a resize, a return from a stop) brings no input: the
// caller is asked again, as many times as it happens, and keys and lines
// come whole and once.
TEST(InputQueue, AnInterruptedWaitReadsOn) {
  InputQueue queue;
  std::deque<std::string> pieces = {"", "4", "", "", "2\r", "", "y"};
  int waits = 0;
  const FillFunction fill = [&](int) {
    ++waits;
    if (pieces.empty()) return FillResult::Ended;
    const std::string piece = pieces.front();
    pieces.pop_front();
    if (piece.empty()) return FillResult::Interrupted;
    queue.Append(piece);
    return FillResult::Got;
  };
  EXPECT_EQ(TakePlainLine(queue, fill), std::optional<std::string>("42"));
  const auto key = TakeKey(queue, fill);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Code, 89);
  EXPECT_FALSE(TakeKey(queue, fill).has_value());
  EXPECT_EQ(waits, 8);
}

}  // namespace
