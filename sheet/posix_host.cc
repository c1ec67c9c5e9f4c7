#include "sheet/posix_host.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

int FdOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p = {fd_, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    return errno;
  }
  return 0;
}

int OpenControllingTerminal() {
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // Not in the place of a closed standard descriptor: a closed standard
  // output must fail its writes, not send the sheet to the terminal.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

StandardOutputIs QueryStandardOutput() {
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) != 0) return StandardOutputIs::QueryFailed;
  // An fd opened on /dev/tty reports /dev/tty's own inode, not the terminal's,
  // so ask the terminal instead: tcgetsid() answers only for the calling
  // process's controlling terminal.
  if (!S_ISCHR(st.st_mode) || !::isatty(STDOUT_FILENO)) return StandardOutputIs::Redirected;
  const pid_t sid = ::tcgetsid(STDOUT_FILENO);
  return sid != -1 && sid == ::getsid(0) ? StandardOutputIs::Console : StandardOutputIs::Redirected;
}

CalendarDate LocalToday() {
  const time_t now = ::time(nullptr);
  struct tm local = {};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
