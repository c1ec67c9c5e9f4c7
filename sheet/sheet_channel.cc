#include "sheet/sheet_channel.h"

#include "common/cp437.h"
#include "common/terminal_text.h"
#include "sheet/run_time_error.h"

SheetChannel::SheetChannel(ByteOutput& device, Mode mode, const Charset& charset, size_t capacity)
    : device_(device), mode_(mode), charset_(charset), capacity_(capacity) {
  pending_.reserve(mode == Mode::Buffered ? capacity : 256);
}

void SheetChannel::Pair(SheetChannel& other) {
  other_ = &other;
  other.other_ = this;
}

void SheetChannel::Write(std::string_view cp437) {
  if (failed_) return;
  if (mode_ == Mode::Buffered && pending_.size() + cp437.size() > capacity_) Flush();
  pending_.append(cp437);
  if (mode_ == Mode::LineByLine && cp437.find_first_of("\n\a") != std::string_view::npos) Flush();
}

namespace {

// Light grey on black: the terminal's own colours, so no colour is sent.
constexpr uint8_t kPlainText = 0x07;

}  // namespace

void SheetChannel::Flush(SourcePlace where) {
  if (pending_.empty() || failed_ || flushing_) return;
  // The other channel's text was written first; it must not send ours back in turn.
  flushing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{flushing_};
  if (other_) other_->Flush(where);
  // Converting whole buffers rather than each small piece keeps the
  // conversion's cost to its inner loop.
  if (mode_ == Mode::LineByLine) {
    // The console is a terminal, and its text echoes the command line: control
    // codes show as pictures, as on the PC, and never move or clear anything.
    converted_ = RenderStreamText(pending_, kPlainText, charset_);
  } else {
    converted_.clear();
    AppendForTerminal(converted_, pending_, charset_);
  }
  failed_ = true;  // until the device has taken the text, even if it throws
  const int err = device_.Write(converted_);
  pending_.clear();
  if (err == 0) {
    failed_ = false;
    return;
  }
  RaiseRunTimeError(RunTimeErrorForErrno(err), where);
}
