// The bytes read from standard input and not yet used, and the two ways of
// taking them: as keys (through the key decoder) and as plain lines. Both
// platforms' backends feed it and read from it, so typed-ahead keys, escape
// sequences split across reads and line ends are handled in one place.
//
// Platform-free: the backend supplies a fill function that reads more input.
// Taking a key or a byte costs the same however much is queued.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "KeyDecoder.h"

namespace wConsole::detail {

// What a fill function did: read at least one byte, waited the time given
// without input, was cut short before any input came (a resize, a return
// from a stop: the caller shows the screen again and waits on), or found the
// input at its end (or failed for good).
enum class FillResult { Got, Timeout, Interrupted, Ended };
// Reads more input into the queue, waiting at most timeoutMs (-1: as long as
// it takes).
using FillFunction = std::function<FillResult(int timeoutMs)>;

class InputQueue {
 public:
  explicit InputQueue(InputCoding coding = InputCoding::Utf8) : coding_(coding) {}

  void Append(std::string_view bytes);
  bool Empty() const { return head_ == bytes_.size(); }
  std::size_t Size() const { return bytes_.size() - head_; }
  std::string_view Bytes() const { return std::string_view(bytes_).substr(head_); }

  // The key at the front (after skipping the rest of a sequence cut off
  // earlier); see DecodeKey. Nothing is taken.
  DecodedKey Peek(bool moreMayFollow);
  // Takes the key Peek gave, and notes a cut-off sequence's rest for skipping.
  void Take(const DecodedKey& key);
  // Takes the first byte; the queue must not be empty.
  char TakeByte();

 private:
  void Drop(std::size_t count);

  InputCoding coding_;
  std::string bytes_;
  std::size_t head_ = 0;  // bytes before it are used
  SequenceRest skipping_ = SequenceRest::None;
};

// The next key: what is queued, read on through fill as needed (an Esc waits
// EscapeWaitMilliseconds for the rest of a sequence). Nothing when the input
// has ended before a key.
std::optional<DecodedKey> TakeKey(InputQueue& queue, const FillFunction& fill);

// The next line of input that is not a terminal, without its end (LF, CR LF
// or a lone CR): byte by byte, so nothing past the line end is read. Input
// that ends inside a line ends that line; input that ends before any byte
// gives nothing.
std::optional<std::string> TakePlainLine(InputQueue& queue, const FillFunction& fill);

}  // namespace wConsole::detail
