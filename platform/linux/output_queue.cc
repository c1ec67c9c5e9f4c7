#include "platform/linux/output_queue.h"

#include <algorithm>

void OutputQueue::Append(std::string_view bytes, bool alternate) {
  if (!gone_ && !bytes.empty()) {
    // The latest screen and the bells were asked for before these bytes: they go out first.
    if (renderPending_ || bells_ > 0) Render();
    chunks_.push_back({std::string(bytes), alternate});
  }
  appendedAlternate_ = alternate;
}

void OutputQueue::Show(const TextScreen& screen, TerminalSize size) {
  latest_ = screen;
  haveScreen_ = true;
  renderPending_ = true;
  size_ = size;
}

void OutputQueue::Redraw(TerminalSize size) {
  size_ = size;
  sentValid_ = false;
  sentNotice_.clear();
  renderPending_ = haveScreen_;
}

void OutputQueue::ForgetScreen() {
  haveScreen_ = false;
  renderPending_ = false;
  sentValid_ = false;
  sentNotice_.clear();
}

void OutputQueue::Bell(int count) {
  if (count <= 0) return;
  bells_ = chunks_.empty() ? bells_ + count : std::min(bells_ + count, 1);
}

std::string OutputQueue::TakeWindowBack() {
  if (renderPending_ || bells_ > 0) Render();
  std::string bytes = WindowBackBytes(windowShown_);
  windowShown_ = {};
  return bytes;
}

void OutputQueue::Render() {
  std::string bytes;
  const bool rendering = renderPending_;
  if (renderPending_ && TooSmallForScreen(size_)) {
    // The notice goes out again only when its text changes (the time left).
    std::string notice = RenderSmallNotice(latest_, charset_, size_);
    if (notice != sentNotice_) bytes = sentNotice_ = std::move(notice);
    sentValid_ = false;
    renderPending_ = false;
  } else if (renderPending_) {
    bytes = sentValid_ ? RenderChanges(sent_, latest_, charset_, size_) : RenderAll(latest_, charset_, size_);
    sent_ = latest_;
    sentValid_ = true;
    sentNotice_.clear();
    renderPending_ = false;
  }
  // In the same write as the screen: the title changes with the digits.
  if (rendering) bytes += UpdateWindow(windowShown_, latest_.windowStatus, windowFeatures_);
  bytes.append(static_cast<size_t>(bells_), '\a');
  bells_ = 0;
  if (!bytes.empty()) chunks_.push_back({std::move(bytes), appendedAlternate_});
}

size_t OutputQueue::Send(const Writer& write) {
  size_t taken = 0;
  while (!gone_) {
    // A screen is rendered only once the terminal has taken all before it,
    // so that the screens that came meanwhile go out as one.
    if (chunks_.empty()) Render();
    if (chunks_.empty()) break;
    const Chunk& front = chunks_.front();
    const long n = write(std::string_view(front.bytes).substr(frontTaken_));
    if (n < 0) {
      Drop();
      gone_ = true;
      break;
    }
    if (n == 0) break;
    taken += static_cast<size_t>(n);
    frontTaken_ += static_cast<size_t>(n);
    if (frontTaken_ == front.bytes.size()) {
      takenAlternate_ = front.alternate;
      chunks_.pop_front();
      frontTaken_ = 0;
    }
  }
  return taken;
}

void OutputQueue::Drop() {
  takenAlternate_ = MayShowAlternate();
  appendedAlternate_ = takenAlternate_;
  chunks_.clear();
  frontTaken_ = 0;
  bells_ = 0;
  renderPending_ = false;
  sentValid_ = false;
  sentNotice_.clear();
}

bool OutputQueue::MayShowAlternate() const {
  return takenAlternate_ || (frontTaken_ > 0 && chunks_.front().alternate);
}
