// The change protocol tested by its invariants over generated sequences of
// what a run and the programs around it do: edit, save, the correction, an
// import (the 23 values and the correction's bytes in one change), a restore
// from the backup; another program writing a byte, renaming, linking,
// deleting or truncating the file; an I/O error or a cut at the k-th write;
// a file-size limit; a new run. A model holds the bytes the checked file must
// have. After every step:
//   - no byte outside the 23 patch points and the 13 correction bytes of any
//     file ever changed;
//   - a change answers success only when the file holds exactly the bytes it
//     meant to write, and a change with every condition met succeeds;
//   - nothing is written into a file whose bytes at the points to write are
//     not what the run knows of them;
//   - after a cut every byte is old or new, Misrel's receiver (Vardoc's plus
//     a distance) and the correction's toggle each read old or new as a whole.
//
// RapidCheck runs a fixed number of cases from a fixed seed, so that the run
// in CI is the same every time; ADJUSTOR_PROPERTY_CASES runs more and
// ADJUSTOR_PROPERTY_SEED another seed (RC_PARAMS, when set, wins). A failure
// prints the seed and the shrunk sequence of steps.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "GameDataTestSupport.h"
#include "FileServices.h"

namespace {

// Sets RapidCheck's parameters before its first test reads them.
const bool paramsSet = [] {
  if (std::getenv("RC_PARAMS") != nullptr) return false;
  const char* cases = std::getenv("ADJUSTOR_PROPERTY_CASES");
  const char* seed = std::getenv("ADJUSTOR_PROPERTY_SEED");
  const std::string params = std::string("seed=") + (seed != nullptr ? seed : "31071990") +
                             " max_success=" + (cases != nullptr ? cases : "200") + " max_size=40";
  ::setenv("RC_PARAMS", params.c_str(), 1);
  return true;
}();

enum class Kind {
  Edit, Save, Correct, Import, Restore, PokePatch, PokeOther, Rename, LinkBackup, Delete, Truncate,
  FailWrite, CutAt, SizeLimit, Restart, PutBack,
};
constexpr const char* KindNames[] = {"edit", "save", "correct", "import", "restore", "poke-patch", "poke-other",
                                     "rename", "link-backup", "delete", "truncate", "fail-write", "cut-at",
                                     "size-limit", "restart", "put-back"};

struct Step {
  Kind What = Kind::Edit;
  int A = 0;  // a position, a write number, a seed, a choice
  int B = 0;  // a value
};

}  // namespace

namespace rc {
template <>
struct Arbitrary<Step> {
  static Gen<Step> arbitrary() {
    return gen::build<Step>(gen::set(&Step::What, gen::weightedElement<Kind>({
                                                      {6, Kind::Edit},      {5, Kind::Save},       {2, Kind::Correct},
                                                      {3, Kind::Import},    {2, Kind::Restore},    {3, Kind::PokePatch},
                                                      {2, Kind::PokeOther}, {1, Kind::Rename},     {1, Kind::LinkBackup},
                                                      {1, Kind::Delete},    {1, Kind::Truncate},   {3, Kind::FailWrite},
                                                      {6, Kind::CutAt},     {2, Kind::SizeLimit},  {2, Kind::Restart},
                                                      {1, Kind::PutBack},
                                                  })),
                            gen::set(&Step::A, gen::inRange(0, 40)), gen::set(&Step::B, gen::inRange(0, 256)));
  }
};
}  // namespace rc

namespace {

void showValue(const Step& step, std::ostream& out) {
  out << KindNames[static_cast<int>(step.What)] << "(" << step.A << ", " << step.B << ")";
}

}  // namespace

// RapidCheck shows a value through a showValue found by argument lookup.
namespace rc::detail {
inline void showValue(const Step& step, std::ostream& out) { ::showValue(step, out); }
}  // namespace rc::detail

namespace {

using namespace GameDataTest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t NoLimit = RLIM_INFINITY;

std::vector<std::uint32_t> TableOffsets() {
  std::vector<std::uint32_t> offsets;
  for (const auto& row : xData::PatchPointTable) offsets.push_back(row.Offset);
  return offsets;
}
std::vector<std::uint32_t> CorrectionOffsets() {
  std::vector<std::uint32_t> offsets = {xData::CorrectionToggleOffset, xData::CorrectionToggleOffset + 1,
                                        xData::CorrectionToggleOffset + 2};
  for (const auto& point : xData::CorrectionBytes) offsets.push_back(point.Offset);
  return offsets;
}
std::uint64_t EndOf(const std::vector<std::uint32_t>& offsets) {
  std::uint64_t end = 0;
  for (std::uint32_t offset : offsets) end = std::max<std::uint64_t>(end, offset + 1ULL);
  return end;
}

// The whole file at path in one read, or nothing when no regular file is
// there.
std::optional<Bytes> ReadIfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<Bytes> bytes;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    bytes.emplace(static_cast<std::size_t>(status.st_size));
    if (::pread(fd, bytes->data(), bytes->size(), 0) != static_cast<ssize_t>(bytes->size())) bytes.reset();
  }
  ::close(fd);
  return bytes;
}

std::optional<ino_t> InodeOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_ino;
}

bool IsRelease(const Bytes& bytes) {
  if (bytes.size() != xData::GameFileSize) return false;
  for (std::uint32_t marker : xData::MarkerOffsets) {
    if (std::string(bytes.begin() + marker, bytes.begin() + marker + 4) != "KOEI") return false;
  }
  return true;
}

bool WriteBytes(const std::string& path, std::uint64_t offset, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
}

bool WriteNewFile(const std::string& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
}

// One sequence against the real module and a temporary directory.
class Sequence {
 public:
  Sequence() : path_(dir_ / "Main.exe"), keep_(dir_ / "keep") {
    RC_ASSERT(GameFileMaker::WriteGameFile(path_));
    NewRun();
  }
  ~Sequence() {
    xData::FileIo::SetFaultPlan(nullptr);
    SetLimit(NoLimit);
    xData::CheckGameFile(dir_ / "none");  // lets the held file go
  }

  void Do(const Step& step) {
    switch (step.What) {
      case Kind::Edit: {
        const int position = step.A % xData::PatchPointCount + 1;
        At(table_, position).Value = static_cast<std::uint8_t>(step.B);
        return;
      }
      case Kind::Save:
        return Change(step, false, Fault::None, 0);
      case Kind::Correct:
      case Kind::Import:
      case Kind::Restore:
        return Change(step, false, Fault::None, 0);
      case Kind::FailWrite:
        return Change(Step{step.B % 2 == 0 ? Kind::Save : Kind::Import, step.A * 7 + step.B, step.B}, false,
                      Fault::Fail, step.A % 22 + 1);
      case Kind::CutAt:
        // An import, which writes every byte it can: a cut meets a change
        // of every setting.
        Change(Step{Kind::Import, step.A * 7 + step.B, step.B}, false, Fault::Cut, step.A % 22 + 1);
        return NewRun();
      case Kind::PokePatch: {
        const auto offsets = AllOffsets();
        Poke(offsets[static_cast<std::size_t>(step.A) % offsets.size()], static_cast<std::uint8_t>(step.B));
        return;
      }
      case Kind::PokeOther: {
        // Beside the points, between Vardoc's receiver and Misrel's distance
        // (written back as they are by the bridged write), and the last byte.
        const std::uint32_t offsets[] = {1000, 610943, 610945, 325960, xData::GameFileSize - 1};
        Poke(offsets[step.A % 5], static_cast<std::uint8_t>(step.B));
        return;
      }
      case Kind::Rename: {
        // The file moves away; a copy of its bytes, another file, takes its name.
        const std::optional<Bytes> bytes = ReadIfFile(path_);
        if (!bytes) return;
        RC_ASSERT(::rename(path_.c_str(), (dir_ / ("moved" + std::to_string(moves_++))).c_str()) == 0);
        RC_ASSERT(WriteNewFile(path_, *bytes));
        return;
      }
      case Kind::LinkBackup:
        if (!std::filesystem::exists(path_ + ".bak") && std::filesystem::exists(path_)) {
          RC_ASSERT(::link(path_.c_str(), (path_ + ".bak").c_str()) == 0);
        }
        return;
      case Kind::Delete:
        ::unlink(path_.c_str());
        return;
      case Kind::Truncate:
        if (ReadIfFile(path_)) RC_ASSERT(::truncate(path_.c_str(), xData::GameFileSize - 1) == 0);
        if (SameAsChecked(path_)) model_.resize(xData::GameFileSize - 1);
        return;
      case Kind::SizeLimit: {
        const std::uint64_t limits[] = {NoLimit, EndOf(TableOffsets()), EndOf(TableOffsets()) - 1,
                                        EndOf(CorrectionOffsets()), EndOf(CorrectionOffsets()) - 1};
        limit_ = limits[step.A % 5];
        return;
      }
      case Kind::Restart:
        return NewRun();
      case Kind::PutBack:
        // The checked file back at its name, where nothing is there.
        if (checked_ && !std::filesystem::exists(path_)) RC_ASSERT(::link(keep_.c_str(), path_.c_str()) == 0);
        return;
    }
  }

 private:
  enum class Fault { None, Fail, Cut };

  static std::vector<std::uint32_t> AllOffsets() {
    std::vector<std::uint32_t> offsets = TableOffsets();
    for (std::uint32_t offset : CorrectionOffsets()) offsets.push_back(offset);
    return offsets;
  }

  void SetLimit(std::uint64_t limit) {
    rlimit value{};
    ::getrlimit(RLIMIT_FSIZE, &value);
    value.rlim_cur = limit == NoLimit ? value.rlim_max : static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_FSIZE, &value);
  }

  bool SameAsChecked(const std::string& path) const {
    const auto a = InodeOf(path);
    const auto b = InodeOf(keep_);
    return checked_ && a && b && *a == *b;
  }

  void Poke(std::uint32_t offset, std::uint8_t value) {
    const std::optional<Bytes> bytes = ReadIfFile(path_);
    if (!bytes || offset >= bytes->size()) return;
    RC_ASSERT(WriteBytes(path_, offset, Bytes{value}));
    if (SameAsChecked(path_)) model_[offset] = value;
  }

  // A new run: the check and the load, as at start-up; the model takes the
  // file as it is.
  void NewRun() {
    xData::FileIo::SetFaultPlan(nullptr);
    ::unlink(keep_.c_str());
    checked_ = xData::CheckGameFile(path_);
    known_.clear();
    if (!checked_) return;
    xData::InitDefaults();
    RC_ASSERT(xData::LoadTable(path_, xData::CurrentTable));
    table_ = xData::CurrentTable;
    RC_ASSERT(::link(path_.c_str(), keep_.c_str()) == 0);
    const std::optional<Bytes> bytes = ReadIfFile(keep_);
    RC_ASSERT(bytes.has_value());
    model_ = *bytes;
    for (std::uint32_t offset : AllOffsets()) known_[offset] = model_[offset];
    for (std::size_t i = 0; i < table_.size(); ++i) RC_ASSERT(table_[i].Value == model_[table_[i].Offset]);
  }

  // The points a change would write and their values; empty when the change
  // would not even be tried (a restore without a usable backup).
  std::map<std::uint32_t, std::uint8_t> Intended(const Step& step, xData::ParameterTable& table,
                                                 xData::CorrectionState& state, bool& withTable) {
    std::map<std::uint32_t, std::uint8_t> points;
    withTable = step.What != Kind::Correct;
    if (step.What == Kind::Save || step.What == Kind::FailWrite) {
      table = table_;
    } else if (step.What == Kind::Import) {
      // The generated settings: every value given, from the step's numbers
      // (a value the same as the file's now and then), the correction in
      // force or not.
      table = table_;
      for (int position = 1; position <= xData::PatchPointCount; ++position) {
        if ((step.A + position) % 7 != 0) At(table, position).Value = static_cast<std::uint8_t>(step.B + 37 * position);
      }
      const bool inForce = step.B % 2 == 0;
      const auto& toggle = inForce ? xData::CorrectionStateA : xData::CorrectionStateB;
      for (std::size_t i = 0; i < 3; ++i) state[i] = toggle[i];
      for (std::size_t i = 0; i < xData::CorrectionBytes.size(); ++i) state[3 + i] = xData::CorrectionBytes[i].Value;
    } else if (step.What == Kind::Restore) {
      const std::optional<Bytes> backup = ReadIfFile(path_ + ".bak");
      if (!backup || !IsRelease(*backup) || SameAsChecked(path_ + ".bak")) return points;
      table = xData::DefaultTable;
      for (auto& point : table) point.Value = (*backup)[point.Offset];
      const auto offsets = CorrectionOffsets();
      for (std::size_t i = 0; i < offsets.size(); ++i) state[i] = (*backup)[offsets[i]];
    } else if (step.What == Kind::Correct) {
      // State A becomes B, anything else A; the file's byte at the change
      // decides, which the run knows.
      const bool isA = known_.count(xData::CorrectionToggleOffset) &&
                       known_.at(xData::CorrectionToggleOffset) == xData::CorrectionStateA[0];
      const auto& toggle = isA ? xData::CorrectionStateB : xData::CorrectionStateA;
      for (std::size_t i = 0; i < 3; ++i) state[i] = toggle[i];
      for (std::size_t i = 0; i < xData::CorrectionBytes.size(); ++i) state[3 + i] = xData::CorrectionBytes[i].Value;
    }
    if (withTable) {
      for (const auto& point : table) points[point.Offset] = point.Value;
    }
    if (step.What != Kind::Save && step.What != Kind::FailWrite) {
      const auto offsets = CorrectionOffsets();
      for (std::size_t i = 0; i < offsets.size(); ++i) points[offsets[i]] = state[i];
    }
    return points;
  }

  void Change(const Step& step, bool, Fault fault, int k) {
    xData::ParameterTable table = table_;
    xData::CorrectionState state{};
    bool withTable = false;
    const std::map<std::uint32_t, std::uint8_t> intended = Intended(step, table, state, withTable);
    const bool tried = !(step.What == Kind::Restore && intended.empty());
    const std::optional<Bytes> beforeChecked = checked_ ? ReadIfFile(keep_) : std::nullopt;
    const bool pathIsChecked = SameAsChecked(path_);
    const std::optional<Bytes> beforeAtPath = pathIsChecked ? std::nullopt : ReadIfFile(path_);

    // Every condition of a change: the checked file at its name, the known
    // release, every byte to write as the run knows it, within the limit.
    bool knownBytes = beforeChecked.has_value();
    for (const auto& [offset, value] : intended) {
      knownBytes = knownBytes && offset < beforeChecked->size() && known_.count(offset) &&
                   (*beforeChecked)[offset] == known_.at(offset);
    }
    std::vector<std::uint32_t> offsets;
    for (const auto& point : intended) offsets.push_back(point.first);
    std::uint64_t end = std::max(EndOf(offsets), withTable ? EndOf(TableOffsets()) : EndOf(CorrectionOffsets()));
    if (!withTable) end = EndOf(CorrectionOffsets());
    const bool withinLimit = limit_ == NoLimit || end <= limit_;
    const bool conditionsMet = tried && checked_ && pathIsChecked && IsRelease(*beforeChecked) && knownBytes && withinLimit;

    bool answered = false;
    if (tried) {
      xData::FileIo::FaultPlan plan;
      plan.NoDiskWait = true;  // what reaches the disk is no part of these invariants
      if (fault == Fault::Fail) plan.FailWrite = k;
      if (fault == Fault::Cut) plan.CutAtWrite = k;
      xData::FileIo::SetFaultPlan(&plan);
      SetLimit(limit_);
      switch (step.What) {
        case Kind::Correct:
          answered = xData::ApplyCorrection(path_);
          break;
        case Kind::Save:
          answered = xData::SaveTable(path_, table);
          break;
        default:
          answered = xData::WriteTableAndCorrection(path_, table, state);
          break;
      }
      SetLimit(NoLimit);
      xData::FileIo::SetFaultPlan(nullptr);
    }

    // Another file at the name is never written.
    if (beforeAtPath) RC_ASSERT(ReadIfFile(path_) == beforeAtPath);
    if (!checked_) {
      RC_ASSERT(!answered);
      return;
    }
    const std::optional<Bytes> after = ReadIfFile(keep_);
    RC_ASSERT(after.has_value());
    RC_ASSERT(after->size() == beforeChecked->size());
    bool anyWritten = false;
    for (std::size_t offset = 0; offset < after->size(); ++offset) {
      if ((*after)[offset] == (*beforeChecked)[offset]) continue;
      const auto point = intended.find(static_cast<std::uint32_t>(offset));
      RC_ASSERT(point != intended.end());           // nothing outside the points
      RC_ASSERT((*after)[offset] == point->second);  // and only the new value
      anyWritten = true;
    }
    if (!knownBytes || !pathIsChecked) RC_ASSERT(!anyWritten);
    if (answered) {
      RC_ASSERT(pathIsChecked);
      for (const auto& [offset, value] : intended) RC_ASSERT((*after)[offset] == value);
    }
    if (fault == Fault::None && conditionsMet) RC_ASSERT(answered);
    if (fault == Fault::Cut) {
      // Misrel's receiver and the toggle, as wholes, old or new.
      const auto sum = [](const Bytes& bytes) {
        return bytes[At(xData::DefaultTable, xData::VardocReceiver).Offset] +
               bytes[At(xData::DefaultTable, xData::MisrelReceiverDistance).Offset];
      };
      Bytes whole = *beforeChecked;
      for (const auto& [offset, value] : intended) whole[offset] = value;
      RC_ASSERT(sum(*after) == sum(*beforeChecked) || sum(*after) == sum(whole));
      const auto toggle = [](const Bytes& bytes) {
        return Bytes(bytes.begin() + xData::CorrectionToggleOffset, bytes.begin() + xData::CorrectionToggleOffset + 3);
      };
      RC_ASSERT(toggle(*after) == toggle(*beforeChecked) || toggle(*after) == toggle(whole));
    }
    // The run knows now what it wrote or, after a failure, what it found.
    model_ = *after;
    if (anyWritten || answered) {
      for (const auto& point : intended) known_[point.first] = (*after)[point.first];
    }
    if (answered) {
      if (withTable) table_ = table;
    }
  }

  TempDir dir_;
  std::string path_;
  std::string keep_;
  bool checked_ = false;
  Bytes model_;
  std::map<std::uint32_t, std::uint8_t> known_;
  xData::ParameterTable table_{};
  std::uint64_t limit_ = NoLimit;
  int moves_ = 0;
};

RC_GTEST_PROP(ChangeProtocol, HoldsItsInvariantsOverAnySequence, (const std::vector<Step>& steps)) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);  // a write past the limit fails instead of ending the test
  Sequence run;
  for (const Step& step : steps) run.Do(step);
}

}  // namespace
