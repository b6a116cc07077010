#!/usr/bin/env bash
# Checks of README's examples, taken from README itself so that the text is what is tested:
#   every ```cpp block is compiled with README's g++ line (its library path pointed at the given
#   library) and run in a fresh temporary directory, where it must print nothing, exit with 0 and
#   write one MIDI file of its own name; two independent readers (midicsv, and mido under Debian's
#   /usr/bin/python3) must read in that file the notes README describes.
# Usage: tests/e2e/readme.sh path/to/libtunabel.a path/to/README.md
# Exits 0 when every check passes.
set -uo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
  echo "usage: $0 path/to/libtunabel.a path/to/README.md" >&2
  exit 2
fi
library=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
# README's commands are written for its own directory, the source tree.
root=$(dirname "$readme")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# What each example's file holds, as read_with_midicsv and read_with_mido write it: the header, then
# per track its tempo and program changes (channel:program), then one line per note: track,
# channel, key, tick of its note-on, tick of its note-off, velocity. A written quarter note under
# changeTempo 2 lasts 96 ticks.
declare -A expected
expected[arpeggio.midi]='header format=1 tracks=1 division=96
track 1 tempo=500000 programs=0:73
note 1 0 60 0 96 64
note 1 0 64 96 192 64
note 1 0 67 192 288 64'
# The bass on channel 0 (program 32) takes the first track; the drums channel 9: bass drum (36) and
# snare (38) in turn on the quarters, closed hi-hat (42) on every eighth.
expected[drums.midi]='header format=1 tracks=2 division=96
track 1 tempo=500000 programs=0:32
note 1 0 36 0 192 64
note 1 0 43 192 384 64
track 2 tempo=500000 programs=9:0
note 2 9 36 0 96 64
note 2 9 42 0 48 64
note 2 9 42 48 96 64
note 2 9 38 96 192 64
note 2 9 42 96 144 64
note 2 9 42 144 192 64
note 2 9 36 192 288 64
note 2 9 42 192 240 64
note 2 9 42 240 288 64
note 2 9 38 288 384 64
note 2 9 42 288 336 64
note 2 9 42 336 384 64'
# Crescendo 1 adds a quarter of the loudness for every quarter note of its four; ritardando 1/2
# stretches its two seconds to three, each note longer than the last; staccato 1/16 leaves the
# onsets and makes every note a sixteenth of a whole note at the phrase's tempo.
expected[phrases.midi]='header format=1 tracks=1 division=96
track 1 tempo=500000 programs=0:71
note 1 0 60 0 96 64
note 1 0 62 96 192 80
note 1 0 64 192 288 96
note 1 0 65 288 384 112
note 1 0 60 384 492 64
note 1 0 62 492 624 64
note 1 0 64 624 780 64
note 1 0 65 780 960 64
note 1 0 60 960 984 64
note 1 0 62 1056 1080 64
note 1 0 64 1152 1176 64
note 1 0 65 1248 1272 64'
# Rendered in memory first: the failing render before it leaves no file of its own.
expected[whole.midi]='header format=1 tracks=1 division=96
track 1 tempo=500000 programs=0:11
note 1 0 60 0 96 64
note 1 0 67 96 192 64'
# The round's voices, a bar (384 ticks) apart, each on a track and channel of its own; the quarter
# rest leaves 288 to 384 of each voice's first bar silent, and the bassoon plays an octave lower.
expected[round.midi]='header format=1 tracks=3 division=96
track 1 tempo=500000 programs=0:73
note 1 0 60 0 96 64
note 1 0 62 96 192 64
note 1 0 64 192 288 64
note 1 0 64 384 480 64
note 1 0 65 480 576 64
note 1 0 67 576 768 64
track 2 tempo=500000 programs=1:71
note 2 1 60 384 480 64
note 2 1 62 480 576 64
note 2 1 64 576 672 64
note 2 1 64 768 864 64
note 2 1 65 864 960 64
note 2 1 67 960 1152 64
track 3 tempo=500000 programs=2:70
note 3 2 48 768 864 64
note 3 2 50 864 960 64
note 3 2 52 960 1056 64
note 3 2 52 1152 1248 64
note 3 2 53 1248 1344 64
note 3 2 55 1344 1536 64'
expected[repeat.midi]='header format=1 tracks=1 division=96
track 1 tempo=500000 programs=0:12
note 1 0 60 0 96 64
note 1 0 64 96 192 64
note 1 0 67 192 288 64
note 1 0 60 288 384 64
note 1 0 64 384 480 64
note 1 0 67 480 576 64
note 1 0 60 576 672 64
note 1 0 64 672 768 64'

read_with_midicsv() {
  midicsv "$1" | awk -F', *' '
    $3 == "Header" { printf "header format=%d tracks=%d division=%d\n", $4, $5, $6 }
    $3 == "Start_track" { t = $1; tempo[t] = ""; programs[t] = "" }
    $3 == "Tempo" { tempo[t] = $4 }
    $3 == "Program_c" { programs[t] = programs[t] (programs[t] == "" ? "" : ",") $4 ":" $5 }
    $3 == "Note_on_c" && $6 > 0 { n++; track[n] = t; channel[n] = $4; key[n] = $5; on[n] = $2; velocity[n] = $6; open[t, $4, $5] = open[t, $4, $5] " " n }
    ($3 == "Note_off_c" || ($3 == "Note_on_c" && $6 == 0)) {
      split(open[t, $4, $5], pending, " ")
      off[pending[1]] = $2
      sub(/^ [0-9]+/, "", open[t, $4, $5])
    }
    $3 == "End_track" {
      printf "track %d tempo=%s programs=%s\n", t, tempo[t], programs[t]
      for (i = first + 1; i <= n; i++) printf "note %d %d %d %d %d %d\n", track[i], channel[i], key[i], on[i], off[i], velocity[i]
      first = n
    }'
}

read_with_mido() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f"header format={f.type} tracks={len(f.tracks)} division={f.ticks_per_beat}")
for n, track in enumerate(f.tracks, 1):
    tick, tempo, programs, notes, pending = 0, "", [], [], {}
    for m in track:
        tick += m.time
        if m.type == "set_tempo":
            tempo = m.tempo
        elif m.type == "program_change":
            programs.append(f"{m.channel}:{m.program}")
        elif m.type == "note_on" and m.velocity > 0:
            notes.append([n, m.channel, m.note, tick, None, m.velocity])
            pending.setdefault((m.channel, m.note), []).append(notes[-1])
        elif m.type in ("note_on", "note_off"):
            pending[(m.channel, m.note)].pop(0)[4] = tick
    print(f"track {n} tempo={tempo} programs={','.join(programs)}")
    for note in notes:
        print("note " + " ".join(str(x) for x in note))
PY
}

# README's library build line configures an optimised build: run as README shows it, from the
# source tree, only into a directory of this test's own (building it would repeat the test build's
# work), its compile commands must optimise.
configure=$(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 } inside && /^cmake /' "$readme")
configure=${configure%% &&*}
read -ra words <<<"$configure"
if [ "${words[*]}" != "cmake -S . -B build -G Ninja" ]; then
  fail "README's library build line is not the one this test knows: $configure"
else
  command=()
  for word in "${words[@]}"; do
    [ "$word" = build ] && word=$work/build
    command+=("$word")
  done
  if (cd "$root" && "${command[@]}" >"$work/configure.log" 2>&1); then
    flags=$(grep -m1 -o '"command": "[^"]*src/Ratio/Rational.cpp' "$work/build/compile_commands.json")
    grep -qE -- ' -O[23] ' <<<"$flags" || fail "README's library build does not optimise: $flags"
  else
    fail "README's library build line does not configure: $(tail -c 2000 "$work/configure.log")"
  fi
fi

# README's compile line, the one g++ line of its sh blocks.
line=$(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 } inside && /^g\+\+ /' "$readme")
if [ "$(printf '%s\n' "$line" | grep -c .)" -ne 1 ]; then
  fail "README has $(printf '%s\n' "$line" | grep -c .) g++ lines in its sh blocks, expected 1"
  exit 1
fi
read -ra words <<<"$line"
# Without these words the line would not build the example, or would write into the source tree.
for word in my_song.cpp build/libtunabel.a my_song; do
  printf '%s\n' "${words[@]}" | grep -qx -- "$word" || fail "README's g++ line has no word $word: $line"
done
[ "$failures" -eq 0 ] || exit 1

# Every cpp block into a file of its own.
awk -v dir="$work" '
  /^```cpp$/ { n++; file = dir "/example" n ".cpp"; next }
  /^```$/ { file = "" }
  file != "" { print > file }' "$readme"
count=$(find "$work" -maxdepth 1 -name 'example*.cpp' | wc -l)
[ "$count" -ge 1 ] || fail "README has no cpp block"

# The examples compile at the same time: each one takes several seconds.
for ((i = 1; i <= count; i++)); do
  command=()
  for word in "${words[@]}"; do
    case $word in
      my_song.cpp) command+=("$work/example$i.cpp") ;;
      build/libtunabel.a) command+=("$library") ;;
      my_song) command+=("$work/example$i") ;;
      *) command+=("$word") ;;
    esac
  done
  (cd "$root" && "${command[@]}" >"$work/compile$i.log" 2>&1; echo $? >"$work/compile$i.status") &
done
wait

declare -A seen
for ((i = 1; i <= count; i++)); do
  what="example $i ($(grep -m1 -oE '"[^"]*\.midi?"' "$work/example$i.cpp" || echo 'no file name'))"
  if [ "$(cat "$work/compile$i.status")" -ne 0 ]; then
    fail "$what does not compile: $(head -c 2000 "$work/compile$i.log")"
    continue
  fi
  [ -s "$work/compile$i.log" ] && fail "$what: the compiler warns: $(head -c 2000 "$work/compile$i.log")"
  mkdir "$work/run$i"
  (cd "$work/run$i" && "$work/example$i" >"$work/stdout" 2>"$work/stderr")
  status=$?
  [ "$status" -eq 0 ] || fail "$what: exit code $status"
  [ -s "$work/stdout" ] && fail "$what: printed on standard output"
  [ -s "$work/stderr" ] && fail "$what: printed on standard error: $(head -c 300 "$work/stderr")"
  files=$(ls "$work/run$i")
  if [ "$(printf '%s\n' "$files" | grep -c .)" -ne 1 ]; then
    fail "$what wrote '$files', expected one file"
    continue
  fi
  file=$files
  [ "$file" = test.mid ] && fail "$what writes test.mid, the play functions' file"
  [ -n "${seen[$file]:-}" ] && fail "$what writes $file, as example ${seen[$file]} does"
  seen[$file]=$i
  if [ -z "${expected[$file]:-}" ]; then
    fail "$what writes $file, which this test does not know"
    continue
  fi
  reading=$(read_with_midicsv "$work/run$i/$file")
  [ "$reading" = "${expected[$file]}" ] || fail "$file: midicsv reads:"$'\n'"$reading"
  reading=$(read_with_mido "$work/run$i/$file" 2>&1)
  [ "$reading" = "${expected[$file]}" ] || fail "$file: mido reads:"$'\n'"$reading"
done
for file in "${!expected[@]}"; do
  [ -n "${seen[$file]:-}" ] || fail "no example of README writes $file"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed ($count examples)"
