# Sourced by the zerotik benchmarks: zerotik in a tmux session of 80 x 25 whose
# ALSA configuration is $work/asound.conf; $sock is the tmux socket. $work is
# a new directory, removed with the tmux server when the script ends.

export LC_ALL=C.UTF-8
work="$(mktemp -d)"
sock="$work/tmux.sock"
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# ALSA's default device as a plug into the file $1 (a FIFO may do), 16-bit
# mono samples at 48 kHz, with a null device behind it: nothing is played.
rate=48000
sound_into() {
  cat >"$work/asound.conf" <<CONF
pcm.sink { type null }
pcm.capture { type file slave.pcm "sink" file "$1" format "raw" }
pcm.!default { type plug slave { pcm "capture" format S16_LE rate $rate channels 1 } }
CONF
}

# Starts zerotik with the given arguments in a fresh tmux session and prints its pid.
start() {
  tmux -S "$sock" kill-server 2>/dev/null
  tmux -S "$sock" new-session -d -x 80 -y 25 \
    "exec env ALSA_CONFIG_PATH=$work/asound.conf TERM=xterm-256color $*"
  sleep 0.2
  tmux -S "$sock" display-message -p '#{pane_pid}'
}

# Starts a command in a new tmux session named $1, beside those running, and prints its pid.
start_named() {
  local name="$1"
  shift
  tmux -S "$sock" new-session -d -s "$name" -x 80 -y 25 \
    "exec env ALSA_CONFIG_PATH=$work/asound.conf TERM=xterm-256color $*"
  sleep 0.2
  tmux -S "$sock" display-message -p -t "$name" '#{pane_pid}'
}

# Waits up to $2 seconds for process $1 to end.
wait_end() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
