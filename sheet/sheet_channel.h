// The sheet printer's two text channels over byte outputs: standard output,
// gathered in a large buffer so that even the largest sheet leaves in a few
// writes, and the console, whose text leaves at every line end and bell, with
// control codes shown as pictures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/text_out.h"
#include "sheet/run_time_error.h"

// Where bytes end up: a file descriptor in the program, a recorder in tests.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes all of bytes; returns 0, or the errno of the failure.
  virtual int Write(std::string_view bytes) = 0;
};

class SheetChannel : public TextOut {
 public:
  // Buffered: standard output. LineByLine: the console, a terminal.
  enum class Mode { Buffered, LineByLine };

  SheetChannel(ByteOutput& device, Mode mode, const Charset& charset, size_t capacity = kDefaultCapacity);

  // Text written to `other` goes out before this channel's own, and the
  // other way round, so that both reach a shared terminal in order.
  void Pair(SheetChannel& other);

  // Code page 437 text in; it leaves in the locale's character set.
  void Write(std::string_view cp437) override;

  // Sends what is gathered. A failed write raises the run-time error for its
  // errno at `where`; the channel then drops its text and writes nothing more.
  void Flush(SourcePlace where = SourcePlace::Here());

  // A write has failed: the channel takes no more text.
  bool Failed() const { return failed_; }

  // 128 KiB of code page 437 text: the largest sheet, about 550 KB, leaves in five writes.
  static constexpr size_t kDefaultCapacity = 128 * 1024;

 private:
  ByteOutput& device_;
  Mode mode_;
  Charset charset_;
  size_t capacity_;
  bool failed_ = false;
  bool flushing_ = false;
  SheetChannel* other_ = nullptr;
  std::string pending_;    // code page 437 text not yet sent
  std::string converted_;  // its form in the locale's character set
};
