#include "platform/tty_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/interruption.h"
#include "platform/signal_watch.h"

namespace {

// Colours back to the terminal's own.
constexpr std::string_view kResetColours = "\x1B[0m";
// Cursor home, whole screen erased.
constexpr std::string_view kClearScreen = "\x1B[H\x1B[2J";

}  // namespace

int64_t SteadyMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

std::unique_ptr<TtySession> TtySession::Open(bool utf8, std::string& error) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("no terminal to run on (/dev/tty: ") + std::strerror(errno) + ")";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error = std::string("no terminal to run on (/dev/tty: ") + std::strerror(errno) + ")";
    close(fd);
    return nullptr;
  }
  std::unique_ptr<TtySession> session(new TtySession(fd, saved, utf8));
  WatchSignals();
  session->PublishCrashRestore();
  session->SetInputMode();
  session->UpdateSize();
  return session;
}

TtySession::TtySession(int fd, const termios& saved, bool utf8) : fd_(fd), saved_(saved), utf8_(utf8) {}

TtySession::~TtySession() {
  // Never throws and never acts on signals: this runs while an Interrupted unwinds.
  const std::string bytes = LeaveBytes();
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      break;
  }
  tcsetattr(fd_, TCSADRAIN, &saved_);
  StopWatchingSignals();
  close(fd_);
}

std::string TtySession::LeaveBytes() const {
  if (!onScreen_) return std::string(kResetColours);
  return std::string(kResetColours) + (alternate_ ? std::string(kLeaveAlternateScreen) : "");
}

void TtySession::PublishCrashRestore() { SetCrashRestore(fd_, &saved_, LeaveBytes()); }

void TtySession::SetInputMode() {
  termios mode = saved_;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl-C, Ctrl-Z, Ctrl-\ still signal
  // Enter arrives as CR, Ctrl-S and Ctrl-Q as keys, all eight bits.
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  while (tcsetattr(fd_, TCSADRAIN, &mode) != 0 && errno == EINTR) {
  }
}

void TtySession::UpdateSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    size_ = TerminalSize{ws.ws_col, ws.ws_row};
  else
    size_ = TerminalSize{};
}

void TtySession::WriteAll(std::string_view bytes) {
  // Called from a destructor while an exception unwinds, it must not throw:
  // it gives up quietly instead.
  const bool unwinding = std::uncaught_exceptions() > 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      // An ending signal ends now; the others wait for the next wait, as a
      // redraw in the middle of this write would mix the two.
      const ArrivedSignals a = TakeSignals();
      if (a.ending && !unwinding) throw Interrupted{a.ending};
      deferred_.suspend |= a.suspend;
      deferred_.continued |= a.continued;
      deferred_.resized |= a.resized;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      if (unwinding) return;
      throw TerminalHangUp{};
    }
  }
}

void TtySession::WriteStream(std::string_view cp437, uint8_t attr) { WriteAll(RenderStreamText(cp437, attr, utf8_)); }

void TtySession::EnterScreen(bool alternate) {
  std::string bytes;
  if (alternate && !(onScreen_ && alternate_)) bytes += kEnterAlternateScreen;
  if (!alternate && onScreen_ && alternate_) bytes += kLeaveAlternateScreen;
  bytes += kResetColours;
  bytes += kClearScreen;
  onScreen_ = true;
  alternate_ = alternate;
  shownValid_ = false;
  PublishCrashRestore();
  UpdateSize();
  WriteAll(bytes);
}

void TtySession::Show(const TextScreen& screen, int bells) {
  if (!onScreen_) return;
  std::string bytes = shownValid_ ? RenderChanges(shown_, screen, utf8_, size_) : RenderAll(screen, utf8_, size_);
  bytes.append(static_cast<size_t>(std::max(0, bells)), '\a');
  shown_ = screen;
  shownValid_ = true;
  if (!bytes.empty()) WriteAll(bytes);
}

void TtySession::LeaveScreen() {
  if (!onScreen_) return;
  const std::string bytes = LeaveBytes();
  onScreen_ = false;
  alternate_ = false;
  shownValid_ = false;
  PublishCrashRestore();
  WriteAll(bytes);
}

void TtySession::Redraw() {
  UpdateSize();
  if (!onScreen_ || !shownValid_) return;
  WriteAll(RenderAll(shown_, utf8_, size_));
}

void TtySession::Stop() {
  if (beforeStop) beforeStop();
  // The user's terminal, as it was, while the program is stopped.
  const std::string leave = LeaveBytes();
  [[maybe_unused]] const ssize_t n = write(fd_, leave.data(), leave.size());
  tcsetattr(fd_, TCSADRAIN, &saved_);
  SetCrashRestore(fd_, nullptr, "");

  struct sigaction dflt {}, ours {};
  dflt.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dflt, &ours);
  raise(SIGTSTP);  // stops here until fg or bg sends SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);

  SetInputMode();
  if (onScreen_ && alternate_) WriteAll(kEnterAlternateScreen);
  PublishCrashRestore();
  Redraw();
  if (afterContinue) afterContinue();
}

void TtySession::ActOnSignals() {
  ArrivedSignals a = TakeSignals();
  a.suspend |= deferred_.suspend;
  a.continued |= deferred_.continued;
  a.resized |= deferred_.resized;
  deferred_ = {};
  if (a.ending) throw Interrupted{a.ending};
  if (a.suspend) {
    Stop();
  } else if (a.continued) {
    // Stopped and continued from outside (SIGSTOP): the screen may be anything now.
    SetInputMode();
    Redraw();
  } else if (a.resized) {
    Redraw();
  }
}

bool TtySession::WaitUntil(int64_t deadline, bool watchInput) {
  for (;;) {
    ActOnSignals();
    pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const nfds_t count = watchInput ? 2 : 1;
    timespec timeout{};
    timespec* limit = nullptr;
    if (deadline >= 0) {
      const int64_t left = deadline - SteadyMicros();
      if (left <= 0) return false;
      timeout.tv_sec = left / 1'000'000;
      timeout.tv_nsec = (left % 1'000'000) * 1000;
      limit = &timeout;
    }
    const int ready = ppoll(fds, count, limit, nullptr);
    if (ready < 0 && errno != EINTR) throw TerminalHangUp{};
    // A signal's byte is taken out here, and its note read at the top of the
    // loop: a byte written after that read wakes the next ppoll at once.
    if (ready > 0 && fds[0].revents != 0) DrainSignalWake();
    if (ready > 0 && watchInput && fds[1].revents != 0) return true;  // bytes, or a hang-up the read will find
  }
}
