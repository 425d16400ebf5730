// The key decoder and the input queue on any bytes, in both codings.
//
// - Any bytes: every key has a code some key has (or the unknown key, or the
//   repaint request), is never longer than the bytes and never empty; once
//   nothing more may follow, bytes always give a key.
// - A well-formed sequence a terminal sends (a control sequence with any
//   parameters up to its final byte, SS3, a string up to its terminator, an
//   old-style mouse report, a paste marker, each also with Alt) followed by
//   anything gives exactly one key through the queue, however long it is:
//   no byte of it turns into a key of its own, and none of what follows is
//   swallowed. Replies, strings and reports give the unknown key and type
//   nothing.
// - Any bytes fed to the queue in random chunks give the same keys as the
//   same bytes fed at once, when the rest of a sequence always follows at
//   once (so the Esc timing plays no part).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputQueue.h"
#include "KeyDecoder.h"

using namespace wConsole::detail;

namespace {

bool KnownCode(int code) {
  return code == UnknownKey || code == RepaintRequest || code == PasteStart || code == PasteEnd || code == 8 || code == 9 || code == 12 || code == 13 ||
         code == 27 || code == 32 || (code >= 33 && code <= 40) || code == 45 || code == 46 ||
         (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 96 && code <= 123) ||
         (code >= 186 && code <= 192) || (code >= 219 && code <= 222);
}

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckAny(std::string_view bytes, bool more, InputCoding coding) {
  const DecodedKey key = DecodeKey(bytes, more, coding);
  Check(key.Length <= bytes.size());
  Check(KnownCode(key.Code));
  Check(key.TextLength <= sizeof key.Text);
  if (bytes.empty()) Check(key.Result == DecodedKey::Nothing);
  if (!bytes.empty() && !more) Check(key.Result == DecodedKey::Key);
  if (key.Result == DecodedKey::Key) Check(key.Length > 0);
  if (key.Result != DecodedKey::Key) Check(key.Rest == SequenceRest::None);
  for (SequenceRest rest : {SequenceRest::None, SequenceRest::Control, SequenceRest::String}) {
    const SkippedRest skipped = SkipRest(bytes, rest);
    Check(skipped.Length <= bytes.size());
    if (rest == SequenceRest::None) Check(skipped.Length == 0 && skipped.Finished);
  }
}

// The fuzzer's bytes, taken one at a time; zeros once they are used up.
struct Source {
  std::string_view Bytes;
  std::uint8_t Next() {
    if (Bytes.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(Bytes.front());
    Bytes.remove_prefix(1);
    return b;
  }
  // A length up to 2047, so sequences reach past the decoder's window.
  std::size_t Length() {
    const std::size_t high = Next() % 8;
    return high * 256 + Next();
  }
};

std::uint8_t InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint8_t>(low + b % (high - low + 1));
}

struct Sequence {
  std::string Bytes;
  bool GivesNoKey = false;  // a reply, string or report: the unknown key, no text
  int NoKeyCode = UnknownKey;  // a paste marker gives its own code instead, still no text
};

// A control sequence: ESC [ parameters intermediates final.
std::string ControlSequence(Source& in) {
  std::string s = "\x1b[";
  const std::size_t parameters = in.Length();
  for (std::size_t i = 0; i < parameters; ++i) s += static_cast<char>(InRange(in.Next(), 0x30, 0x3F));
  const std::size_t intermediates = in.Next() % 4;
  for (std::size_t i = 0; i < intermediates; ++i) s += static_cast<char>(InRange(in.Next(), 0x20, 0x2F));
  char final = static_cast<char>(InRange(in.Next(), 0x40, 0x7E));
  // ESC [ M starts an old-style mouse report and ESC [ [ a Linux console
  // function key: both are sequences of their own, made below.
  if (s.size() == 2 && (final == 'M' || final == '[')) final = '~';
  return s + final;
}

// SS3: ESC O, a modifier's digits, and one final byte.
std::string Ss3Sequence(Source& in) {
  std::string s = "\x1bO";
  const std::size_t parameters = in.Next() % 4;
  for (std::size_t i = 0; i < parameters; ++i) s += "0123456789;"[in.Next() % 11];
  return s + static_cast<char>(InRange(in.Next(), 0x40, 0x7E));
}

// OSC, DCS, APC, PM or SOS with any text, ended by BEL or ST.
std::string StringSequence(Source& in) {
  std::string s = "\x1b";
  s += "]P_^X"[in.Next() % 5];
  const std::size_t length = in.Length();
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t b = in.Next();
    if (b == 0x07 || b == 0x1B) b = 'x';
    s += static_cast<char>(b);
  }
  return s + (in.Next() % 2 ? "\x07" : "\x1b\\");
}

Sequence MakeSequence(Source& in) {
  const std::uint8_t form = in.Next();
  const bool alt = form & 0x80;
  Sequence sequence;
  switch (form % 7) {
    case 0: sequence.Bytes = ControlSequence(in); break;
    case 1: sequence.Bytes = Ss3Sequence(in); break;
    case 2: sequence.Bytes = StringSequence(in); sequence.GivesNoKey = true; break;
    case 3: {
      sequence.Bytes = "\x1b[M";
      for (int i = 0; i < 3; ++i) sequence.Bytes += static_cast<char>(in.Next());
      sequence.GivesNoKey = true;
      break;
    }
    case 4: {
      const bool start = in.Next() % 2;
      sequence.Bytes = start ? "\x1b[200~" : "\x1b[201~";
      sequence.GivesNoKey = true;
      sequence.NoKeyCode = start ? PasteStart : PasteEnd;
      break;
    }
    case 5: sequence.Bytes = std::string("\x1b[[") + static_cast<char>(InRange(in.Next(), 'A', 'E')); break;
    default: {
      // A reply to a query: a private marker makes it no key.
      std::string s = ControlSequence(in);
      s.insert(2, 1, "<=>?"[in.Next() % 4]);
      sequence.Bytes = s;
      sequence.GivesNoKey = true;
      break;
    }
  }
  // Alt: one more Esc before a sequence (strings and reports are no keys
  // and are never sent with Alt).
  if (alt && (form % 7 == 0 || form % 7 == 1)) sequence.Bytes.insert(0, 1, '\x1b');
  return sequence;
}

struct TakenKey {
  DecodedKey Key;
  std::size_t Start;  // offset of its first byte in the whole input
};

bool SameKey(const DecodedKey& a, const DecodedKey& b) {
  return a.Code == b.Code && a.Length == b.Length && a.TextView() == b.TextView() && a.Control == b.Control;
}

// Every key the queue gives for input delivered in the chunks of the given
// sizes (the last chunk takes the rest).
std::vector<TakenKey> TakeAll(std::string_view input, const std::vector<std::size_t>& chunks, InputCoding coding) {
  InputQueue queue(coding);
  std::size_t delivered = 0, chunk = 0;
  const FillFunction fill = [&](int) {
    if (delivered == input.size()) return FillResult::Ended;
    const std::size_t size = chunk < chunks.size() ? chunks[chunk++] : input.size();
    const std::string_view part = input.substr(delivered, size == 0 ? 1 : size);
    queue.Append(part);
    delivered += part.size();
    return FillResult::Got;
  };
  std::vector<TakenKey> keys;
  while (const std::optional<DecodedKey> key = TakeKey(queue, fill)) {
    Check(key->Result == DecodedKey::Key && key->Length > 0 && KnownCode(key->Code));
    const std::size_t used = delivered - queue.Size();
    Check(used >= key->Length);
    keys.push_back({*key, used - key->Length});
    Check(keys.size() <= input.size());
  }
  return keys;
}

void CheckSequence(const Sequence& sequence, std::string_view after, InputCoding coding) {
  const std::string input = sequence.Bytes + std::string(after);
  const std::vector<TakenKey> keys = TakeAll(input, {}, coding);
  Check(!keys.empty());
  const DecodedKey& first = keys.front().Key;
  Check(keys.front().Start == 0);
  if (sequence.GivesNoKey) Check(first.Code == sequence.NoKeyCode && first.TextLength == 0 && first.Control == 0);
  // The sequence is consumed whole, and what follows it starts the next key.
  if (keys.size() > 1) Check(keys[1].Start == sequence.Bytes.size());
  if (after.empty()) Check(keys.size() == 1);
  // Decoded directly, the sequence is one key of its own length, or one cut
  // off at the window whose rest is skipped up to its very end.
  for (bool more : {false, true}) {
    const DecodedKey key = DecodeKey(input, more, coding);
    Check(key.Result == DecodedKey::Key && key.Code == first.Code);
    if (key.Rest == SequenceRest::None) {
      Check(key.Length == sequence.Bytes.size());
    } else {
      Check(key.Length <= sequence.Bytes.size());
      const SkippedRest skipped = SkipRest(std::string_view(input).substr(key.Length), key.Rest);
      Check(skipped.Finished && key.Length + skipped.Length == sequence.Bytes.size());
    }
  }
}

// Chunk sizes from a small generator seeded by the input, so every input is
// cut in its own, repeatable way.
std::vector<std::size_t> Chunks(std::string_view input) {
  std::uint32_t state = 2166136261u;
  for (char c : input) state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
  std::vector<std::size_t> chunks;
  for (std::size_t total = 0; total < input.size();) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::size_t size = 1 + state % (state & 0x100 ? 3 : 64);
    chunks.push_back(size);
    total += size;
  }
  return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (InputCoding coding : {InputCoding::Utf8, InputCoding::Gbk}) {
    for (bool more : {false, true}) CheckAny(bytes, more, coding);

    const std::vector<TakenKey> atOnce = TakeAll(bytes, {}, coding);
    const std::vector<TakenKey> inChunks = TakeAll(bytes, Chunks(bytes), coding);
    Check(atOnce.size() == inChunks.size());
    for (std::size_t i = 0; i < atOnce.size(); ++i) {
      Check(SameKey(atOnce[i].Key, inChunks[i].Key) && atOnce[i].Start == inChunks[i].Start);
    }
  }

  // The first bytes shape a sequence, the rest follows it.
  Source in{bytes};
  const Sequence sequence = MakeSequence(in);
  for (InputCoding coding : {InputCoding::Utf8, InputCoding::Gbk}) CheckSequence(sequence, in.Bytes, coding);
  return 0;
}
