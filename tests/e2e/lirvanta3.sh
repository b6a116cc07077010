#!/usr/bin/env bash
# Checks of the built song program, run in a fresh temporary directory:
#   the file it writes (size, header, track lengths, first and last bytes, same bytes on a second
#   run over an existing file), what two independent MIDI readers (midicsv, and mido under Debian's
#   /usr/bin/python3) read in it, the audio fluidsynth renders from it with a General MIDI sound
#   font, and the program's failures (one line on standard error, exit code 1).
# Usage: tests/e2e/lirvanta3.sh path/to/lirvanta3
# Exits 0 when every check passes; a check that cannot run here is reported as skipped.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/lirvanta3" >&2
  exit 2
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
name=$(basename "$program")
output=Lirvanta3.midi

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the program in directory $1 (with any wrapper words after it) and keeps what it printed.
run() {
  local dir=$1
  shift
  (cd "$dir" && "$@" "$program" >"$work/stdout" 2>"$work/stderr")
  status=$?
}

# The bytes of file $1 from offset $2, $3 of them, as lower-case hexadecimal without spaces.
hex() {
  od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'
}

# The 4-byte big-endian number at offset $2 of file $1.
number32() {
  echo $((16#$(hex "$1" "$2" 4)))
}

expect_success() {
  [ "$status" -eq 0 ] || fail "$1: exit code $status, expected 0"
  [ -s "$work/stdout" ] && fail "$1: printed on standard output"
  [ -s "$work/stderr" ] && fail "$1: printed on standard error: $(head -c 300 "$work/stderr")"
}

# $1 names the check, $2 is a regular expression for the one line on standard error.
expect_failure() {
  [ "$status" -eq 1 ] || fail "$1: exit code $status, expected 1"
  [ -s "$work/stdout" ] && fail "$1: printed on standard output"
  local lines
  lines=$(wc -l <"$work/stderr")
  [ "$lines" -eq 1 ] || fail "$1: $lines lines on standard error, expected 1"
  grep -Eqx -- "$2" "$work/stderr" || fail "$1: standard error reads '$(cat "$work/stderr")'"
}

check_song_file() {
  local file=$1 what=$2
  local size
  size=$(stat -c %s "$file")
  [ "$size" -eq 2476 ] || fail "$what: $size bytes, expected 2476"
  # Format 1, two tracks, 96 ticks per quarter note.
  [ "$(hex "$file" 0 14)" = 4d54686400000006000100020060 ] || fail "$what: header $(hex "$file" 0 14)"
  # The clarinet's track: tempo, program 71 on channel 0, its first note-on at once.
  [ "$(hex "$file" 14 4)" = 4d54726b ] || fail "$what: no first track"
  local first
  first=$(number32 "$file" 18)
  [ "$first" -eq 1457 ] || fail "$what: first track of $first bytes, expected 1457"
  [ "$(hex "$file" 22 12)" = 00ff510307a12000c0470090 ] || fail "$what: clarinet track begins $(hex "$file" 22 12)"
  [ "$(hex "$file" $((22 + 1457 - 4)) 4)" = 00ff2f00 ] || fail "$what: clarinet track does not end with End of Track"
  # The violin's track: tempo, its first note after 1536 ticks with program 40 on channel 1.
  local second_at=$((22 + 1457))
  [ "$(hex "$file" "$second_at" 4)" = 4d54726b ] || fail "$what: no second track"
  local second
  second=$(number32 "$file" $((second_at + 4)))
  [ "$second" -eq 989 ] || fail "$what: second track of $second bytes, expected 989"
  [ "$(hex "$file" $((second_at + 8)) 13)" = 00ff510307a1208c00c1280091 ] ||
    fail "$what: violin track begins $(hex "$file" $((second_at + 8)) 13)"
  [ "$(hex "$file" $((size - 4)) 4)" = 00ff2f00 ] || fail "$what: violin track does not end with End of Track"
}

# What a reader finds, one line per fact: the header, then per track its channels, its program
# changes (channel:program), its note-ons and note-offs, the velocities they use and the tick of
# its End of Track.
expected_reading='header format=1 tracks=2 division=96
track 1: channels=0 programs=0:71 on=177 off=177 velocities=64 last=13824
track 2: channels=1 programs=1:40 on=120 off=120 velocities=64 last=13824'

read_with_midicsv() {
  midicsv "$1" | awk -F', *' '
    $3 == "Header" { printf "header format=%d tracks=%d division=%d\n", $4, $5, $6 }
    $3 == "Start_track" { t = $1; n = t }
    $3 == "Program_c" { programs[t] = programs[t] (programs[t] == "" ? "" : ",") $4 ":" $5; channel[t, $4] = 1 }
    $3 == "Note_on_c" { on[t]++; channel[t, $4] = 1; velocity[t, $6] = 1 }
    $3 == "Note_off_c" { off[t]++; channel[t, $4] = 1; velocity[t, $6] = 1 }
    $3 == "End_track" { last[t] = $2 }
    END {
      for (t = 1; t <= n; t++) {
        c = ""; for (i = 0; i < 16; i++) if ((t, i) in channel) c = c (c == "" ? "" : ",") i
        v = ""; for (i = 0; i < 128; i++) if ((t, i) in velocity) v = v (v == "" ? "" : ",") i
        printf "track %d: channels=%s programs=%s on=%d off=%d velocities=%s last=%d\n", t, c, programs[t], on[t], off[t], v, last[t]
      }
    }'
}

read_with_mido() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f"header format={f.type} tracks={len(f.tracks)} division={f.ticks_per_beat}")
for n, track in enumerate(f.tracks, 1):
    tick, last, programs, channels, velocities, count = 0, 0, [], set(), set(), {"note_on": 0, "note_off": 0}
    for m in track:
        tick += m.time
        if m.type == "program_change":
            programs.append(f"{m.channel}:{m.program}")
            channels.add(m.channel)
        elif m.type in count:
            count[m.type] += 1
            channels.add(m.channel)
            velocities.add(m.velocity)
        elif m.type == "end_of_track":
            last = tick
    join = lambda xs: ",".join(str(x) for x in sorted(xs))
    print(f"track {n}: channels={join(channels)} programs={','.join(programs)} on={count['note_on']} "
          f"off={count['note_off']} velocities={join(velocities)} last={last}")
PY
}

check_readings() {
  local file=$1 reading
  if ! command -v midicsv >/dev/null; then
    fail "midicsv is not installed (scripts/setup.sh installs it)"
  else
    reading=$(read_with_midicsv "$file")
    [ "$reading" = "$expected_reading" ] || fail "midicsv reads: $reading"
  fi
  if ! /usr/bin/python3 -c 'import mido' 2>/dev/null; then
    fail "mido is not installed for /usr/bin/python3 (scripts/setup.sh installs python3-mido)"
  else
    reading=$(read_with_mido "$file")
    [ "$reading" = "$expected_reading" ] || fail "mido reads: $reading"
  fi
}

# The song as audio: about 72 seconds (18 whole notes of 4 seconds) plus the last notes' release,
# and sound in every stretch of 9 seconds up to the end of the music.
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
check_audio() {
  local file=$1
  if ! command -v fluidsynth >/dev/null || [ ! -f "$soundfont" ]; then
    fail "fluidsynth or $soundfont is missing (scripts/setup.sh installs fluidsynth and fluid-soundfont-gm)"
    return
  fi
  fluidsynth -ni -F "$work/song.wav" -r 22050 "$soundfont" "$file" >/dev/null 2>&1 ||
    { fail "fluidsynth could not render the song"; return; }
  local report
  report=$(/usr/bin/python3 - "$work/song.wav" <<'PY'
import array, os, sys, wave
with wave.open(sys.argv[1]) as w:
    channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
    samples = array.array("h", w.readframes(w.getnframes()))
if (width, channels) != (2, 2):
    print(f"unexpected format: {channels} channels of {8 * width} bits")
    sys.exit()
# The duration from the file's size: 4 bytes per frame after the 44-byte header.
seconds = (os.path.getsize(sys.argv[1]) - 44) / (4 * rate)
if not 71 <= seconds <= 78:
    print(f"lasts {seconds:.1f} seconds")
window = 9 * rate * channels
for start in range(0, 72 * rate * channels, window):
    peak = max((abs(s) for s in samples[start:start + window]), default=0)
    if peak < 100:
        print(f"silent from second {start // (rate * channels)} (peak {peak})")
PY
)
  [ -z "$report" ] || fail "audio: $report"
}

# A run in an empty directory writes the song and says nothing.
mkdir "$work/run"
run "$work/run"
expect_success "first run"
if [ -f "$work/run/$output" ]; then
  check_song_file "$work/run/$output" "first run"
  check_readings "$work/run/$output"
  check_audio "$work/run/$output"
  cp "$work/run/$output" "$work/first.midi"
  # A second run over the existing file, and a run over a longer file, give the same bytes.
  run "$work/run"
  expect_success "second run"
  cmp -s "$work/first.midi" "$work/run/$output" || fail "second run: different bytes"
  head -c 5000 /dev/urandom >"$work/run/$output"
  run "$work/run"
  expect_success "run over a longer file"
  cmp -s "$work/first.midi" "$work/run/$output" || fail "run over a longer file: different bytes"
else
  fail "first run: no $output"
fi

# Started in a working directory that has been removed.
mkdir "$work/gone"
(cd "$work/gone" && rmdir "$work/gone" && exec "$program" >"$work/stdout" 2>"$work/stderr")
status=$?
expect_failure "removed working directory" \
  "$name: $output: openBinaryFile: does not exist \(No such file or directory\)"

# Started in a directory without write permission, as a user whom permissions bind.
mkdir "$work/locked" && chmod 555 "$work/locked"
wrapper=()
if [ "$(id -u)" -eq 0 ]; then
  # Root ignores permissions: run as nobody a copy of the program that nobody can read.
  mkdir "$work/bin" && chmod 755 "$work/bin"
  cp "$program" "$work/bin/$name" && chmod 755 "$work/bin/$name"
  wrapper=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ ${#wrapper[@]} -gt 0 ] && ! (cd "$work/locked" && "${wrapper[@]}" true) 2>/dev/null; then
  echo "SKIP: unwritable directory: cannot run as an unprivileged user" >&2
else
  saved=$program
  [ ${#wrapper[@]} -gt 0 ] && program=$work/bin/$name
  run "$work/locked" "${wrapper[@]}"
  program=$saved
  expect_failure "unwritable directory" \
    "$name: $output: openBinaryFile: permission denied \(Permission denied\)"
  [ -e "$work/locked/$output" ] && fail "unwritable directory: $output was created"
fi

# The output file is a link to a full device: the bytes cannot be written out.
mkdir "$work/full" && ln -s /dev/full "$work/full/$output"
run "$work/full"
expect_failure "full device" \
  "$name: $output: (hPutStr|hClose): resource exhausted \(No space left on device\)"

# A file size limit of one block (1024 bytes): the write fails and is reported, where the signal
# the kernel sends would end the program without a word.
mkdir "$work/limited"
(cd "$work/limited" && ulimit -f 1 && exec "$program" >"$work/stdout" 2>"$work/stderr")
status=$?
expect_failure "file size limit" \
  "$name: $output: (hPutStr|hClose): resource exhausted \(File too large\)"

# The output file is a pipe whose reader has gone: a link to the program's own standard output,
# the write end of a pipe whose read end was closed before the program started. Opening it opens
# that pipe again without waiting for a reader, and the write fails with EPIPE. SIGPIPE starts at
# its default, which would end the program without a word unless it ignores the signal itself.
mkdir "$work/pipe" && ln -s /proc/self/fd/1 "$work/pipe/$output"
: >"$work/stdout"  # its standard output is the pipe itself
(cd "$work/pipe" && exec /usr/bin/python3 -c '
import os, signal, sys
read, write = os.pipe()
os.close(read)
os.dup2(write, 1)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$program" 2>"$work/stderr")
status=$?
expect_failure "pipe without a reader" \
  "$name: $output: (hPutStr|hClose): resource vanished \(Broken pipe\)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
