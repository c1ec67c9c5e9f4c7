#!/usr/bin/env bash
# zerotik on a real pseudo-terminal (tmux, 80 x 25):
#  - CPU time during a 10-second count-down (goal: under 0.5 % of one core)
#    and peak memory;
#  - the delay from each second of the program's clock to the display's
#    change, and from Esc to the restored screen (strace timestamps);
#  - the timing of alarm 1 (40 beeps of 400 Hz, three clock steps on, two
#    off, about 11 s) and of the melody of alarm 3 (14 notes, 3.08 s),
#    measured in the audio that ALSA's file plugin captures.
# Each figure with a goal says whether it is met.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
zerotik="${ZEROTIK:-$root/build/bin/zerotik}"
[ -x "$zerotik" ] || { echo "no $zerotik: run make first" >&2; exit 1; }

export LC_ALL=C.UTF-8
work="$(mktemp -d)"
sock="$work/tmux.sock"
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/bench/zerotik_session.bash"
sound_into "$work/audio.raw"

# CPU time in nanoseconds: of all the process's threads (the sound thread
# too), and of the main thread alone (the program's own logic and drawing).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d\n", sum }'; }
main_cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
now_ns() { date +%s%N; }

echo "-- CPU and memory during a 10-second count-down"
pid="$(start "$zerotik" 0 15)"
sleep 1
c0="$(cpu_ns "$pid")" m0="$(main_cpu_ns "$pid")" t0="$(now_ns)"
sleep 10
c1="$(cpu_ns "$pid")" m1="$(main_cpu_ns "$pid")" t1="$(now_ns)"
hwm="$(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
tmux -S "$sock" send-keys Escape
wait_end "$pid" 5 || echo "zerotik did not end on Esc"
awk -v c="$((c1 - c0))" -v m="$((m1 - m0))" -v t="$((t1 - t0))" 'BEGIN {
  printf "CPU time, whole process: %.1f ms in %.2f s\n", c / 1e6, t / 1e9
  printf "CPU time, main thread alone: %.1f ms = %.3f %% of one core\n", m / 1e6, 100 * m / t }'
goal "CPU, whole process, share of one core" \
  "$(awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.3f\n", 100 * c / t }')" "<" 0.5 " %"
no_goal "peak memory (VmHWM)" "$hwm"

echo
echo "-- delay from each clock second to the display, and from Esc to the restored screen"
pid="$(start strace -ttt -e trace=read,write -s 64 -o "$work/trace" "$zerotik" 0 30)"
sleep 6.5
tmux -S "$sock" send-keys Escape
wait_end "$pid" 5 || echo "zerotik did not end on Esc"
# The program's clock is the local time of day, stepping 1193182 / 65536 times
# a second; its second changes at the first step whose reading, in whole
# hundredths, reaches the new second.
tz="$(date +%z)"
offset=$(( (${tz:0:1}1) * (10#${tz:1:2} * 3600 + 10#${tz:3:2} * 60) ))
awk -v offset="$offset" '
  function tick_len() { return 65536 / 1193182 }
  # Start (seconds of the day) of the clock second that holds time of day t.
  function second_start(t,   tick, hs, sec, first) {
    tick = int(t / tick_len())
    hs = int(tick * 6553600 / 1193182)
    sec = int(hs / 100)
    first = sec * 100 * 1193182 / 6553600
    if (first > int(first)) first = int(first) + 1
    return first * tick_len()
  }
  $2 ~ /^write\(/ && /\\342\\226\\210/ {
    t = $1 + offset; t -= int(t / 86400) * 86400
    n++
    if (n > 1) {  # the first write is the start, at no clock second
      d = (t - second_start(t)) * 1000
      sum += d; if (d > max) max = d
      count++
    }
  }
  $2 ~ /^read\(/ && /"\\33"/ { esc = $1 }
  $2 ~ /^write\(/ && /\\33\[\?1049l/ && esc { restored = $1 }
  END {
    if (count) printf "display change after the clock second: mean %.2f ms, max %.2f ms over %d seconds\n", sum / count, max, count
    else print "display changes: none seen"
    if (esc && restored) printf "esc_ms %.1f\n", (restored - esc) * 1000 > "/dev/stderr"
  }' "$work/trace" 2>"$work/esc"
goal "Esc read to restored screen written" "$(awk '$1 == "esc_ms" { print $2 }' "$work/esc")" "<=" 100 " ms"

# Prints the tones in the captured audio: start (s), length (ms), frequency (Hz).
tones() {
  od -An -v -t d2 -w2 "$work/audio.raw" | awk -v rate="$rate" '
    # Frequency: half periods between the first and the last sign change.
    function finish(   f) {
      f = 0
      if (crossings > 1) f = (crossings - 1) / 2 / ((lastc - firstc) / rate)
      if (on) printf "%.4f %.1f %.1f\n", start / rate, (last - start + 1) * 1000 / rate, f
      on = 0
    }
    {
      s = $1 + 0
      if (s != 0) {
        if (!on) { on = 1; start = NR - 1; crossings = 0; sign = s > 0 }
        else if ((s > 0) != sign) {
          crossings++; sign = s > 0
          if (crossings == 1) firstc = NR - 1
          lastc = NR - 1
        }
        last = NR - 1
      } else if (on && NR - 1 - last > rate / 1000) finish()
    }
    END { finish() }'
}

echo
echo "-- alarm 1 from the captured audio"
rm -f "$work/audio.raw"
pid="$(start "$zerotik" 0 0)"
wait_end "$pid" 30 || echo "alarm 1 did not end by itself"
if [ -s "$work/audio.raw" ]; then
  tones >"$work/alarm1"
  awk '
    { start[NR] = $1; len[NR] = $2; hz[NR] = $3 }
    END {
      n = NR
      printf "beeps: %d (designed 40)\n", n
      for (i = 1; i < n; i++) { l += len[i]; if (len[i] < lmin || i == 1) lmin = len[i]; if (len[i] > lmax) lmax = len[i] }
      for (i = 2; i <= n; i++) p += start[i] - start[i - 1]
      for (i = 1; i <= n; i++) { f += hz[i]; if (hz[i] < fmin || i == 1) fmin = hz[i]; if (hz[i] > fmax) fmax = hz[i] }
      if (n > 1) printf "beep length: mean %.1f ms (%.1f to %.1f; designed 3 steps = 164.8 ms), last %.1f ms (1 step = 54.9 ms)\n", l / (n - 1), lmin, lmax, len[n]
      if (n > 1) printf "beep period: mean %.1f ms (designed 5 steps = 274.6 ms)\n", p / (n - 1) * 1000
      printf "frequency: mean %.1f Hz (%.1f to %.1f; designed 400)\n", f / n, fmin, fmax
      printf "first beep start to last beep end: %.3f s (designed 196 steps = 10.77 s)\n", start[n] - start[1] + len[n] / 1000
      # The largest deviations from the design, for the goals below.
      for (i = 1; i < n; i++) { d = len[i] - 164.8; if (d < 0) d = -d; if (d > dl) dl = d }
      for (i = 2; i <= n; i++) { d = (start[i] - start[i - 1]) * 1000 - 274.6; if (d < 0) d = -d; if (d > dp) dp = d }
      for (i = 1; i <= n; i++) { d = hz[i] - 400; if (d < 0) d = -d; if (d > df) df = d }
      printf "beeps %d\nlength_dev %.1f\nperiod_dev %.1f\nfreq_dev %.1f\n", n, dl, dp, df > "/dev/stderr"
    }' "$work/alarm1" 2>"$work/alarm1.figures"
  figure() { awk -v k="$1" '$1 == k { print $2 }' "$work/alarm1.figures"; }
  goal "alarm 1 beeps" "$(figure beeps)" "==" 40
  goal "alarm 1 beep lengths, largest deviation from 3 steps" "$(figure length_dev)" "<=" 1 " ms"
  goal "alarm 1 beep starts, largest deviation from 5 steps apart" "$(figure period_dev)" "<=" 1 " ms"
  goal "alarm 1 frequency, largest deviation from 400 Hz" "$(figure freq_dev)" "<=" 1 " Hz"
else
  echo "no audio captured (no ALSA speaker?)"
  goal "alarm 1 beeps" "" "==" 40
fi

echo
echo "-- melody of alarm 3 from the captured audio"
rm -f "$work/audio.raw"
pid="$(start "$zerotik" 0 0 /m3)"
sleep 2.5
tmux -S "$sock" send-keys Escape
wait_end "$pid" 10 || echo "alarm 3 did not end on Esc"
if [ -s "$work/audio.raw" ]; then
  tones >"$work/melody"
  awk '
    BEGIN { split("261 329 392 440 466 440 392 293 370 440 493 523 493 440", fz, " ")
            split("200 200 200 200 200 100 200 200 200 200 200 200 100 200", ms, " ") }
    { start[NR] = $1; len[NR] = $2; hz[NR] = $3 }
    END {
      printf "notes in all: %d (Esc during the first melody: designed 14)\n", NR
      n = NR < 14 ? NR : 14
      for (i = 1; i <= n; i++) {
        dl = len[i] - ms[i]; df = hz[i] - fz[i]
        if (dl < 0) dl = -dl; if (df < 0) df = -df
        if (dl > maxdl) maxdl = dl; if (df > maxdf) maxdf = df
      }
      printf "first melody, largest deviation: frequency %.1f Hz\n", maxdf
      if (n) printf "first melody, first note start to last note end: %.3f s (designed 3.080 - 0.020 = 3.060 s)\n", start[n] - start[1] + len[n] / 1000
      printf "notes %d\nlength_dev %.1f\n", n, maxdl > "/dev/stderr"
    }' "$work/melody" 2>"$work/melody.figures"
  figure() { awk -v k="$1" '$1 == k { print $2 }' "$work/melody.figures"; }
  goal "alarm 3 notes of the first melody" "$(figure notes)" "==" 14
  goal "alarm 3 note lengths, largest deviation from the design" "$(figure length_dev)" "<=" 1 " ms"
else
  echo "no audio captured (no ALSA speaker?)"
  goal "alarm 3 notes of the first melody" "" "==" 14
fi
exit "$GOAL_MISSED"
