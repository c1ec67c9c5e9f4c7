// A sound card stand-in for the benchmarks: reads 16-bit mono samples at
// 48 kHz from a FIFO (ALSA's file plugin writing into it) and "plays" them at
// the real pace, starting once STORE_MS (40 unless given) are in store.
// Samples that have not come by their time are played as silence: a dropout,
// as a card would play it. A writer that sends its sound in larger pieces
// needs a larger store, as a card needs a larger buffer.
//
//   audio_pacer FIFO OUT.raw LOG [STORE_MS]
//
// OUT.raw holds what was played. LOG has a line "arrival WALL_US SAMPLES" for
// each read (the wall clock in microseconds when the total reached SAMPLES)
// and "dropout AT_SAMPLE LENGTH" for each stretch of silence put in.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <vector>

namespace {

constexpr int64_t kRate = 48'000;

int64_t Micros(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: audio_pacer FIFO OUT.raw LOG [STORE_MS]\n");
    return 2;
  }
  const int64_t storeMicros = (argc == 5 ? std::atoll(argv[4]) : 40) * 1000;
  const int in = open(argv[1], O_RDONLY);
  FILE* out = std::fopen(argv[2], "wb");
  FILE* log = std::fopen(argv[3], "w");
  if (in < 0 || !out || !log) {
    std::perror("audio_pacer");
    return 1;
  }
  std::deque<int16_t> store;
  int64_t received = 0, played = 0, startAt = -1, dropFrom = -1;
  uint8_t odd = 0;
  bool haveOdd = false, open = true;
  std::vector<uint8_t> buf(1 << 16);
  std::vector<int16_t> chunk;
  while (open || !store.empty()) {
    if (open) {
      pollfd p{in, POLLIN, 0};
      poll(&p, 1, 2);
      if (p.revents) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n <= 0) {
          open = false;
        } else {
          for (ssize_t i = 0; i < n; ++i) {
            if (!haveOdd) {
              odd = buf[static_cast<size_t>(i)];
              haveOdd = true;
            } else {
              store.push_back(static_cast<int16_t>(odd | (buf[static_cast<size_t>(i)] << 8)));
              haveOdd = false;
              ++received;
            }
          }
          std::fprintf(log, "arrival %lld %lld\n", static_cast<long long>(Micros(CLOCK_REALTIME)),
                       static_cast<long long>(received));
        }
      }
    }
    const int64_t now = Micros(CLOCK_MONOTONIC);
    if (startAt < 0) {
      if (static_cast<int64_t>(store.size()) * 1'000'000 < storeMicros * kRate && open) continue;
      startAt = now;
    }
    // What is due by now, or all that is left once the writer is gone.
    int64_t due = open ? (now - startAt) * kRate / 1'000'000 : played + static_cast<int64_t>(store.size());
    chunk.clear();
    for (; played < due; ++played) {
      if (store.empty()) {
        if (dropFrom < 0) dropFrom = played;
        chunk.push_back(0);
        continue;
      }
      if (dropFrom >= 0) {
        std::fprintf(log, "dropout %lld %lld\n", static_cast<long long>(dropFrom), static_cast<long long>(played - dropFrom));
        dropFrom = -1;
      }
      chunk.push_back(store.front());
      store.pop_front();
    }
    if (!chunk.empty() && std::fwrite(chunk.data(), 2, chunk.size(), out) != chunk.size()) return 1;
  }
  return std::fclose(out) == 0 && std::fclose(log) == 0 ? 0 : 1;
}
