#include "InputQueue.h"

#include <algorithm>

namespace wConsole::detail {

namespace {

// Used bytes are given back in one go once they are this many and at least
// half of the buffer, so each byte is moved at most a bounded number of times.
constexpr std::size_t CompactAfter = 4096;

}  // namespace

void InputQueue::Append(std::string_view bytes) { bytes_.append(bytes); }

void InputQueue::Drop(std::size_t count) {
  head_ += std::min(count, Size());
  if (head_ == bytes_.size()) {
    bytes_.clear();
    head_ = 0;
  } else if (head_ >= CompactAfter && head_ * 2 >= bytes_.size()) {
    bytes_.erase(0, head_);
    head_ = 0;
  }
}

DecodedKey InputQueue::Peek(bool moreMayFollow) {
  if (skipping_ != SequenceRest::None) {
    const SkippedRest skipped = SkipRest(Bytes(), skipping_);
    Drop(skipped.Length);
    if (skipped.Finished) skipping_ = SequenceRest::None;
    if (skipping_ != SequenceRest::None) return {};
  }
  return DecodeKey(Bytes(), moreMayFollow, coding_);
}

void InputQueue::Take(const DecodedKey& key) {
  Drop(key.Length);
  skipping_ = key.Rest;
}

char InputQueue::TakeByte() {
  const char c = bytes_[head_];
  Drop(1);
  return c;
}

std::optional<DecodedKey> TakeKey(InputQueue& queue, const FillFunction& fill) {
  for (;;) {
    DecodedKey key = queue.Peek(true);
    if (key.Result == DecodedKey::Partial) {
      // The rest of an escape sequence or character follows at once, or not at all.
      if (fill(EscapeWaitMilliseconds) == FillResult::Got) continue;
      key = queue.Peek(false);
    }
    if (key.Result == DecodedKey::Key) {
      queue.Take(key);
      return key;
    }
    if (fill(-1) == FillResult::Ended) return std::nullopt;
  }
}

std::optional<std::string> TakePlainLine(InputQueue& queue, const FillFunction& fill) {
  std::string line;
  bool any = false;
  for (;;) {
    if (queue.Empty()) {
      const FillResult result = fill(-1);
      if (result == FillResult::Ended) break;
      if (result != FillResult::Got) continue;
    }
    const char c = queue.TakeByte();
    any = true;
    if (c == '\n') return line;
    if (c == '\r') {
      if (queue.Empty()) fill(0);
      if (!queue.Empty() && queue.Bytes().front() == '\n') queue.TakeByte();
      return line;
    }
    line += c;
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace wConsole::detail
