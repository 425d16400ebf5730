// A soak of the real program on a pseudo-terminal: a seeded stream of keys,
// escape sequences (partial, malformed, very long), typed lines, pastes and
// resizes from tiny to large, for a bounded time. Throughout:
// - every action gets an answer: after it, a repaint request (Ctrl+L) or the
//   resize itself must produce a repaint, or the run must be ending; at a
//   number prompt too, since the program edits lines itself; while the
//   terminal is smaller than the screens, the repaint is the size notice;
// - a run that ends (the stream confirmed the exit) ends with 0 and gives the
//   terminal back, and a fresh run takes over; the last run is ended by
//   SIGTERM and must give the terminal back too;
// - Main.exe differs from the file made at the start only at the 23 patch
//   offsets and the correction's bytes, with values the menus can produce;
// - no sanitizer report is written (in a sanitizer build).
//
// ADJUSTOR_SOAK_SEED sets the seed (printed with every failure; "random" or
// unset draws one; scripts/test.sh gives a fixed one), and
// ADJUSTOR_SOAK_SECONDS the length (default 60 s in a sanitizer build, 20 s
// otherwise).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AdjustorSession.h"
#include "PatchPointNames.h"
#include "GameFileMaker.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultSeconds = 60;
#else
constexpr int DefaultSeconds = 20;
#endif

// Generous: the machine may be busy and the build instrumented.
constexpr auto AnswerTimeout = 30s;

// A number repeats a run; unset, empty or "random" draws a new seed.
std::uint64_t SeedFromEnvironment() {
  if (const char* given = std::getenv("ADJUSTOR_SOAK_SEED");
      given != nullptr && *given != 0 && std::string_view(given) != "random") {
    return std::strtoull(given, nullptr, 0);
  }
  return std::random_device{}();
}

int SecondsFromEnvironment() {
  const char* given = std::getenv("ADJUSTOR_SOAK_SECONDS");
  return given != nullptr && *given != 0 ? std::atoi(given) : DefaultSeconds;
}

// Sanitizer reports go into files with this prefix instead of the terminal,
// where the alternate screen would hide them.
void SendSanitizerReportsTo(const std::string& prefix) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* given = std::getenv(name);
    const std::string options = (given != nullptr && *given != 0 ? std::string(given) + ":" : std::string()) +
                                "log_path=" + prefix;
    ::setenv(name, options.c_str(), 1);
  }
}

class Stream {
 public:
  explicit Stream(std::uint64_t seed) : random_(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <typename T, std::size_t N>
  const T& OneOf(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Pick(static_cast<int>(N)))];
  }

  // A key as a terminal sends it. Never Ctrl+C, Ctrl+\ or Ctrl+Z (signals, not
  // keys); Ctrl+S and Ctrl+Q are keys, as flow control is off while the
  // program reads. Alt+key is Esc and the key. Never Ctrl+L either: it is the
  // probe's repaint request, and one sent inside an action would be answered
  // by a repaint of its own that the probe would take for its answer, leaving
  // the probe's real answer to turn up after the next action (at a size that
  // may have changed meanwhile).
  std::string Key() {
    static const std::array<std::string, 46> keys = {
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "s", "S", "d", "D", "h", "H", "y", "Y", "n", "N", "\x1b",
        "\r", "\n", "\x7f", "\b", " ", "\t", "\x15", "\x04", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H",
        "\x1b[F", "\x1b[3~", "\x1b[2~", "\x1b[5~", "\x1bOP", "\x1b[15~", "\x1bOM", "\x1bOk", "\x1b[Z", "q",
        "\x13", "\x11"};
    static const std::string altKeys = "0123456789sdhynqSDHYN \r\x7f";
    switch (Pick(9)) {
      case 0: return "\x1bO" + std::string(1, static_cast<char>('p' + Pick(10)));  // keypad digit
      case 1: return "中";  // this file keeps UTF-8 literals
      case 2: return "\xd6\xd0";  // GBK bytes on a UTF-8 terminal
      case 3: {
        // Any byte but the signal keys and Ctrl+L.
        static const std::set<int> excluded = {0x03, 0x0c, 0x1a, 0x1c};
        int b;
        do b = Pick(256); while (excluded.count(b) != 0);
        return std::string(1, static_cast<char>(b));
      }
      case 4: return "\x1b" + std::string(1, altKeys[static_cast<std::size_t>(Pick(static_cast<int>(altKeys.size())))]);
      default: return OneOf(keys);
    }
  }

  std::string EscapeSequence() {
    static const std::array<std::string, 14> sequences = {
        "\x1b[", "\x1b[1;", "\x1bO", "\x1b", "\x1b[1;5A", "\x1b[\x01" "A", "\x1b[99999999999999999999~", "\x1bO\x7f",
        "\x1b]0;title\x07", "\x1bPq#0\x1b\\", "\x1b[<0;10;5M", "\x1b[M !!", "\x1b[200~pasted\x1b[201~", "\x1b[[B"};
    switch (Pick(4)) {
      case 0: {
        std::string parameters;
        for (int n = 1 + Pick(40); n > 0; --n) parameters += std::to_string(Pick(100000)) + ";";
        return "\x1b[" + parameters + "~";
      }
      case 1: return "\x1b[" + std::string(static_cast<std::size_t>(100 + Pick(900)), '1') + "A";
      default: return OneOf(sequences);
    }
  }

  std::string Line() {
    static const std::array<std::string, 16> lines = {
        "", "50", "5", "95", "96", "0", "99", "100", "$1F", "0x10", "-1", "abc", "782", "783", " 12", "255"};
    std::string line = Pick(5) == 0 ? std::to_string(Pick(1000)) : OneOf(lines);
    if (Pick(10) == 0) line = std::string(static_cast<std::size_t>(100 + Pick(200)), static_cast<char>('1' + Pick(9)));
    if (Pick(10) == 0) line += "五";
    return line + (Pick(6) == 0 ? "\x1b[D\x1b[3~\x1b[H" : "") + "\r";
  }

  std::string Paste() {
    std::string paste;
    for (int n = 5 + Pick(60); n > 0; --n) paste += Pick(3) == 0 ? Line() : Key();
    return paste;
  }

  // A new terminal size (rows, columns), never the current one, from tiny to
  // large. A quarter of them are smaller than the screens (which then show
  // only the size notice and act on no key), so most of the soak reaches the
  // menus. At least two columns: the emulator the tests use (libvterm)
  // crashes when a wide character is written into a single column.
  std::pair<int, int> Size(std::pair<int, int> current) {
    static const std::array<std::pair<int, int>, 6> tiny = {{{1, 2}, {2, 3}, {5, 10}, {10, 40}, {23, 80}, {24, 79}}};
    static const std::array<std::pair<int, int>, 4> large = {{{25, 80}, {40, 132}, {60, 200}, {100, 300}}};
    std::pair<int, int> next;
    do {
      if (Pick(4) == 0) {
        next = Pick(2) == 0 ? OneOf(tiny)
                            : Pick(2) == 0 ? std::make_pair(1 + Pick(24), 2 + Pick(299)) : std::make_pair(1 + Pick(120), 2 + Pick(78));
      } else {
        next = Pick(2) == 0 ? OneOf(large) : std::make_pair(25 + Pick(96), 80 + Pick(221));
      }
    } while (next == current);
    return next;
  }

 private:
  std::mt19937_64 random_;
};

// Where the release keeps what the program may write, from the game-file
// maker's own copy of the layout: the program's tables are what is tested.
std::uint32_t OffsetOf(int position) {
  return GameFileMaker::ReleasePatchPoints.at(static_cast<std::size_t>(position - 1)).Offset;
}

// The bytes each patch position may hold: what the menus write, or, for the
// groups written together, the allowed combinations.
void ExpectValuesTheMenusCanProduce(const std::vector<std::uint8_t>& bytes) {
  auto value = [&](int position) { return static_cast<int>(bytes.at(OffsetOf(position))); };
  auto oneOf = [&](int position, std::set<int> allowed) {
    EXPECT_TRUE(allowed.count(value(position)) != 0) << NameOf(position) << " holds " << value(position);
  };
  auto within = [&](int position, int low, int high) {
    EXPECT_TRUE(value(position) >= low && value(position) <= high)
        << NameOf(position) << " holds " << value(position);
  };
  auto group = [&](int first, std::set<std::array<int, 3>> allowed) {
    const std::array<int, 3> held = {value(first), value(first + 1), value(first + 2)};
    EXPECT_TRUE(allowed.count(held) != 0) << "positions " << first << ".." << first + 2 << " hold " << held[0] << ","
                                          << held[1] << "," << held[2];
  };
  oneOf(xData::RulerMayBeStrategist, {0, 16});
  oneOf(xData::RewardsKeepCommand, {0, 1});
  oneOf(xData::CapturedNotExecuted, {1, 2});
  within(xData::FormationChance, 5, 95);
  oneOf(xData::GeneralPostRepeats, {0, 3});
  group(xData::SecludedShownByte1, {{223, 0, 0}, {95, 158, 161}});
  group(xData::RulerSurrendersByte1, {{233, 6, 1}, {255, 118, 6}});
  within(xData::VardocWarPower, 1, 99);
  within(xData::VardocReceiver, 0, 254);
  within(xData::MisrelWarPower, 1, 99);
  within(xData::MisrelReceiverDistance, 1, 255);
  within(xData::OskettAge, 1, 99);
  EXPECT_EQ(value(xData::OskettAgeNegated), 256 - value(xData::OskettAge));
  within(xData::OskettYearsPerPoint, 1, 10);
  EXPECT_LE(value(xData::OskettReceiverLow) + 256 * value(xData::OskettReceiverHigh), 782);
  EXPECT_LE(value(xData::SpecialKillLow) + 256 * value(xData::SpecialKillHigh), 782);
  oneOf(xData::SpecialKillBelowToo, {116, 126});
}

// Main.exe now against the file made at the start: changed only where a save
// or the correction writes, with values they write.
void ExpectOnlyAllowedChanges(const std::vector<std::uint8_t>& original, const std::vector<std::uint8_t>& now) {
  ASSERT_EQ(now.size(), original.size());
  std::set<std::uint32_t> writable;
  for (const auto& point : GameFileMaker::ReleasePatchPoints) writable.insert(point.Offset);
  constexpr std::uint32_t toggleAt = GameFileMaker::ToggleOffset;
  for (std::uint32_t i = 0; i < 3; ++i) writable.insert(toggleAt + i);
  for (const auto& row : GameFileMaker::CorrectionBytes) writable.insert(row.Offset);
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != original[i]) {
      EXPECT_TRUE(writable.count(static_cast<std::uint32_t>(i)) != 0) << "byte at offset " << i << " changed";
    }
  }
  ExpectValuesTheMenusCanProduce(now);
  const std::array<std::uint8_t, 3> toggle = {now[toggleAt], now[toggleAt + 1], now[toggleAt + 2]};
  const std::array<std::uint8_t, 3> before = {original[toggleAt], original[toggleAt + 1], original[toggleAt + 2]};
  const auto& states = GameFileMaker::CorrectionToggleStates;
  EXPECT_TRUE(toggle == before || toggle == states[0] || toggle == states[1]);
  for (const auto& row : GameFileMaker::CorrectionBytes) {
    EXPECT_TRUE(now[row.Offset] == original[row.Offset] || now[row.Offset] == row.Value) << "offset " << row.Offset;
  }
}

bool GivenBack(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }

class Soak : public AdjustorSession {
 protected:
  std::size_t Mark() { return Screen().Output().size(); }
  bool Leaving(std::size_t from) { return Screen().Output().find("\x1b[?1049l", from) != std::string::npos; }
  bool Repainted(std::size_t from) { return Screen().Output().find("\x1b[2J", from) != std::string::npos; }

  // Waits for a repaint after from, or for the run to end. True while the
  // run goes on.
  bool AnsweredSince(std::size_t from, const std::string& what) {
    EXPECT_TRUE(Screen().WaitUntil([&] { return Repainted(from) || Leaving(from); }, what, AnswerTimeout));
    return !HasFailure() && !Leaving(from);
  }

  // Asks for a repaint after an action, and waits for it, at a menu and at
  // a number prompt alike. BEL first ends whatever the action left
  // unfinished (a string it terminates, a control sequence it breaks off) so
  // that Ctrl+L is read as a key of its own; as a key, BEL is Ctrl+G, which
  // neither a menu nor the line editor acts on. True while the run goes on.
  bool Probe(const std::string& what) {
    const std::size_t from = Mark();
    Screen().Send("\x07\x0c");
    return AnsweredSince(from, what);
  }

  // Whether the output since from shows the size notice (the answer to
  // anything while the terminal is smaller than the screens).
  bool ShowsSizeNotice(std::size_t from) { return Screen().Output().find("窗口太小", from) != std::string::npos; }

  // The run ends: with 0, or by SIGTERM when ended that way; either way with
  // the terminal given back.
  void ExpectEnded(int signal) {
    const auto status = Screen().WaitExit(AnswerTimeout);
    ASSERT_TRUE(status.has_value());
    if (signal == 0) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "status " << *status;
    }
    EXPECT_FALSE(Screen().AlternateScreen());
    EXPECT_TRUE(Screen().CursorVisible());
    EXPECT_TRUE(GivenBack(Screen().TermiosNow()));
  }
};

TEST_F(Soak, RandomKeysSequencesLinesPastesAndResizes) {
  const std::uint64_t seed = SeedFromEnvironment();
  const int seconds = SecondsFromEnvironment();
  SCOPED_TRACE("ADJUSTOR_SOAK_SEED=" + std::to_string(seed));
  // Also now, for a failure that ends the test process itself.
  std::cout << "soak: ADJUSTOR_SOAK_SEED=" << seed << ", " << seconds << " s" << std::endl;
  const std::string reports = Root + "/sanitizer-report";
  SendSanitizerReportsTo(reports);

  MakeGameFile();
  std::vector<std::uint8_t> original;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(GameFile, original));
  ExpectValuesTheMenusCanProduce(original);

  Stream stream(seed);
  long actions = 0, keys = 0, sequences = 0, lines = 0, pastes = 0, resizes = 0, runs = 1, noticeAnswers = 0;
  std::pair<int, int> size = {25, 80};
  ASSERT_TRUE(StartAtMainMenu());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline && !HasFailure()) {
    ++actions;
    const std::size_t from = Mark();
    bool goesOn = true;
    const int kind = stream.Pick(20);
    if (kind == 0) {
      size = stream.Size(size);
      ++resizes;
      Screen().Resize(size.first, size.second);
      goesOn = AnsweredSince(from, "a repaint after a resize to " + std::to_string(size.first) + " x " +
                                       std::to_string(size.second));
    } else {
      if (kind <= 10) {
        Screen().Send(stream.Key());
        ++keys;
      } else if (kind <= 13) {
        Screen().Send(stream.EscapeSequence());
        ++sequences;
      } else if (kind <= 17) {
        Screen().Send(stream.Line());
        ++lines;
      } else {
        Screen().Send(stream.Paste());
        ++pastes;
      }
      goesOn = Probe("an answer to action " + std::to_string(actions));
    }
    // A terminal smaller than the screens shows only the size notice, and
    // one large enough never does.
    const bool tooSmall = size.first < 24 || size.second < 80;
    if (goesOn && !HasFailure()) {
      const std::string where = "action " + std::to_string(actions) + " at " + std::to_string(size.first) + " x " +
                                std::to_string(size.second);
      if (tooSmall) {
        // The repaint has begun; its text may still be on its way.
        EXPECT_TRUE(Screen().WaitUntil([&] { return ShowsSizeNotice(from); }, "the size notice answering " + where,
                                       AnswerTimeout));
        ++noticeAnswers;
      } else {
        EXPECT_FALSE(ShowsSizeNotice(from)) << where;
      }
    }
    if (!goesOn && !HasFailure()) {
      // The stream confirmed the exit: the run must end in order, the file
      // must hold only what the menus write, and a new run takes over.
      ExpectEnded(0);
      std::vector<std::uint8_t> now;
      ASSERT_TRUE(GameFileMaker::ReadWholeFile(GameFile, now));
      ExpectOnlyAllowedChanges(original, now);
      ++runs;
      size = {25, 80};
      ASSERT_TRUE(StartAtMainMenu());
    }
  }
  if (!HasFailure()) {
    Screen().Signal(SIGTERM);
    ExpectEnded(SIGTERM);
  }
  std::vector<std::uint8_t> now;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(GameFile, now));
  ExpectOnlyAllowedChanges(original, now);
  for (const auto& entry : fs::directory_iterator(Root)) {
    EXPECT_NE(entry.path().filename().string().rfind("sanitizer-report", 0), 0u)
        << "sanitizer report " << entry.path() << " was written";
  }

  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  std::cout << "soak: seed " << seed << ", " << actions << " actions in " << seconds << " s: " << keys << " keys, "
            << sequences << " escape sequences, " << lines << " typed lines, " << pastes << " pastes, " << resizes
            << " resizes, " << runs << " runs, " << noticeAnswers << " answers by the size notice; peak RSS of a run "
            << usage.ru_maxrss << " KiB" << std::endl;
}

}  // namespace
}  // namespace AdjustorTest
