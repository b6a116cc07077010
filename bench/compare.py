"""Times the song program's road against abc2midi and csvmidi, and the song program itself.

Run by bench/compare.sh with the build directory as argument. In one run it
- writes the road benchmarks' score (bench/RoadScore.hpp) at 10 000, 100 000 and 1 000 000 notes
  as ABC and as CSV (tunabel_road), checks that the road, the plain writer and csvmidi write the
  same bytes, and times whole processes, run in turn: the road (`tunabel_road road`), the plain
  writer of the same bytes from note times (`tunabel_road plain`), csvmidi and abc2midi;
- reports the peak resident memory of the road at 1 000 000 notes per note;
- runs the in-process benchmarks (tunabel_bench: the road to bytes and to a file, the plain
  writer, the stages at 100 000 notes, the endless repetition);
- times lirvanta3 against a process that only writes the 2476 bytes it writes (a static C program
  holding them, built here), and against `cp` of them, the three run in turn;
and prints the figures and ratios as Markdown. Times are medians; a ratio is ours over theirs.
"""

import datetime
import filecmp
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = (10_000, 100_000, 1_000_000)
RUNS = {10_000: 40, 100_000: 20, 1_000_000: 10}
BENCH_FILTER = "^(roadTo|plainTo|scoreBuilding|stage|endlessRepeat)"


def ms(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds >= 0.01 else f"{seconds * 1000:.2f} ms"


def ratio(a, b):
    return f"{a / b:.2f}" if b else "-"


# What the timed programs print goes nowhere.
QUIET = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]


def in_turn(commands, runs, cwd, warmup):
    """Median seconds of each named command (a list of arguments, the program's full path first),
    the commands run one after another in each of `runs` rounds: a drift of the machine's speed
    touches them all alike, which it does not when each command's runs come together. Each round
    starts one command further on, so that none always follows the same one, and each starts with
    what the one before it wrote gone to disk: a program that opens its output at once would
    otherwise wait for the last run's file, which it truncates, more than one that opens it late."""
    times = {name: [] for name in commands}
    names = list(commands)
    here = os.getcwd()
    os.chdir(cwd)
    try:
        for round_ in range(warmup + runs):
            for i in range(len(names)):
                name = names[(round_ + i) % len(names)]
                command = commands[name]
                os.sync()
                start = time.perf_counter()
                pid = os.posix_spawn(command[0], command, os.environ, file_actions=QUIET)
                _, status = os.waitpid(pid, 0)
                elapsed = time.perf_counter() - start
                if os.waitstatus_to_exitcode(status) != 0:
                    sys.exit(f"compare: {shlex.join(command)} failed")
                if round_ >= warmup:
                    times[name].append(elapsed)
    finally:
        os.chdir(here)
    return {name: statistics.median(t) for name, t in times.items()}


def processes(road, work):
    """Whole-process medians per size; abc2midi is left out where it fails."""
    # Run from a copy, as installed programs are, like the converters (see `song`).
    road = shutil.copy(road, os.path.join(work, "tunabel_road"))
    rows = {}
    for n in SIZES:
        files = {form: os.path.join(work, f"score{n}.{form}") for form in ("abc", "csv")}
        for form, path in files.items():
            subprocess.run([road, form, str(n), path], check=True)
        out = {name: os.path.join(work, f"out{n}.{name}.mid")
               for name in ("road", "plain", "csvmidi", "abc2midi")}
        commands = {
            "road": [road, "road", str(n), out["road"]],
            "plain": [road, "plain", str(n), out["plain"]],
            "csvmidi": [shutil.which("csvmidi"), files["csv"], out["csvmidi"]],
            "abc2midi": [shutil.which("abc2midi"), files["abc"], "-o", out["abc2midi"]],
        }
        failures = {}
        for name, command in commands.items():
            done = subprocess.run(command, capture_output=True, text=True)
            if done.returncode != 0:
                failures[name] = (done.stdout + done.stderr).strip().splitlines()[-1]
        if "road" in failures or "plain" in failures:
            sys.exit(f"compare: at {n} notes: {failures}")
        if not filecmp.cmp(out["road"], out["plain"], shallow=False):
            sys.exit(f"compare: at {n} notes the road and the plain writer differ")
        same_csv = "csvmidi" not in failures and filecmp.cmp(out["road"], out["csvmidi"],
                                                             shallow=False)
        timed = {name: c for name, c in commands.items() if name not in failures}
        os.sync()  # the scores just written are not still going to disk while the others run
        rows[n] = (in_turn(timed, RUNS[n], work, warmup=1), failures, same_csv)
        for path in list(files.values()) + list(out.values()):
            if os.path.exists(path):
                os.remove(path)
    return rows


def peak(road, form, n, work):
    done = subprocess.run([road, "--peak", form, str(n), os.path.join(work, "peak.mid")],
                          check=True, capture_output=True, text=True)
    return json.loads(done.stdout)


def benchmarks(bench, work):
    """Medians of three repetitions, by benchmark name without "/real_time"."""
    out = os.path.join(work, "bench.json")
    subprocess.run([bench, f"--benchmark_filter={BENCH_FILTER}", "--benchmark_repetitions=3",
                    "--benchmark_report_aggregates_only=true", f"--benchmark_out={out}",
                    "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        results = json.load(f)["benchmarks"]
    return {r["run_name"].replace("/real_time", ""): r for r in results
            if r.get("aggregate_name") == "median"}


# The least a process that writes the song's file does: one static C program holding the bytes.
WRITER = """#include <fcntl.h>
#include <unistd.h>
static const unsigned char bytes[] = {%s};
int main(void) {
  int fd = open("%s", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 || write(fd, bytes, sizeof bytes) != (ssize_t)sizeof bytes || close(fd) != 0) return 1;
  return 0;
}
"""


def byte_writer(reference, name, here):
    """The writer of the reference's bytes to `name`, checked to write them."""
    with open(reference, "rb") as f:
        data = f.read()
    source = os.path.join(here, "writer.c")
    with open(source, "w") as f:
        f.write(WRITER % (",".join(str(b) for b in data), name))
    program = os.path.join(here, "writer")
    subprocess.run(["cc", "-O2", "-static", "-o", program + ".linked", source], check=True)
    shutil.copy(program + ".linked", program)
    subprocess.run([program], cwd=here, check=True)
    if not filecmp.cmp(os.path.join(here, name), reference, shallow=False):
        sys.exit("compare: the byte writer does not write the song's bytes")
    return program


def song(lirvanta3, work, runs=1000):
    """Medians of lirvanta3, of the byte writer and of cp of the file, run in turn in a directory
    of their own: each is a millisecond or so, and the machine's speed drifts more than that."""
    here = os.path.join(work, "song")
    os.mkdir(here)
    name = "Lirvanta3.midi"
    subprocess.run([lirvanta3], cwd=here, check=True)
    reference = os.path.join(here, "reference.midi")
    os.rename(os.path.join(here, name), reference)
    size = os.path.getsize(reference)
    # A file of its own: the check below is then of what lirvanta3 wrote, whichever ran last.
    writer = byte_writer(reference, "written.midi", here)
    # Both run from copies, as installed programs do: a file just written by the linker starts
    # measurably slower than a copy of it (some 8 % for lirvanta3, 5 % for the writer).
    lirvanta3 = shutil.copy(lirvanta3, os.path.join(here, "lirvanta3"))
    commands = {"lirvanta3": [lirvanta3], "writer": [writer],
                "cp": [shutil.which("cp"), reference, "copy.midi"]}
    times = in_turn(commands, runs, here, warmup=5)
    if not filecmp.cmp(os.path.join(here, name), reference, shallow=False):
        sys.exit("compare: lirvanta3 wrote other bytes while it was timed")
    return times, size, runs


def main():
    build = os.path.abspath(sys.argv[1])  # the song runs in a directory of its own
    road = os.path.join(build, "tunabel_road")
    load = os.getloadavg()
    with tempfile.TemporaryDirectory(prefix="tunabel-compare-") as work:
        rows = processes(road, work)
        peaks = {form: peak(road, form, SIZES[-1], work) for form in ("road", "plain")}
        bench = benchmarks(os.path.join(build, "tunabel_bench"), work)
        song_times, song_size, song_runs = song(os.path.join(build, "lirvanta3"), work)
    load_end = os.getloadavg()

    print(f"Run of {datetime.date.today()}, nproc {len(os.sched_getaffinity(0))}, load average "
          f"{load[0]:.1f} at the start and {load_end[0]:.1f} at the end.\n")

    print("Whole processes (medians of " + ", ".join(f"{RUNS[n]} runs at {n}" for n in SIZES) +
          " notes, the programs in turn):\n")
    print("| notes | road | plain writer | csvmidi | abc2midi | road/csvmidi | road/abc2midi "
          "| road/plain |")
    print("|---|---|---|---|---|---|---|---|")
    for n, (t, failures, same_csv) in rows.items():
        abc = ms(t["abc2midi"]) if "abc2midi" in t else "fails"
        print(f"| {n} | {ms(t['road'])} | {ms(t['plain'])} | {ms(t['csvmidi'])} | {abc} "
              f"| {ratio(t['road'], t['csvmidi'])} "
              f"| {ratio(t['road'], t['abc2midi']) if 'abc2midi' in t else '-'} "
              f"| {ratio(t['road'], t['plain'])} |")
    for n, (t, failures, same_csv) in rows.items():
        for name, message in failures.items():
            print(f"\n{name} fails at {n} notes: \"{message}\"")
    print(f"\ncsvmidi writes the road's bytes exactly: "
          f"{', '.join(f'{n}: {s}' for n, (_, _, s) in rows.items())}.")
    per_note = [rows[n][0]["road"] / n for n in SIZES]
    print(f"Road process time per note: "
          f"{', '.join(f'{n}: {p * 1e9:.0f} ns' for n, p in zip(SIZES, per_note))}; "
          f"1M over 10k per note {per_note[-1] / per_note[0]:.2f}.\n")

    print("In the process (tunabel_bench, median of 3; the music is built beforehand):\n")
    print("| notes | road to bytes | road to file | plain to bytes | plain to file "
          "| road/plain bytes | road/plain file | road to file time/note | road to file allocs/note |")
    print("|---|---|---|---|---|---|---|---|---|")
    for n in SIZES:
        b = {name: bench[f"{name}/{n}"] for name in
             ("roadToBytes", "roadToFile", "plainToBytes", "plainToFile")}
        t = {name: r["real_time"] / 1000 for name, r in b.items()}  # milliseconds
        print(f"| {n} | {ms(t['roadToBytes'])} | {ms(t['roadToFile'])} | {ms(t['plainToBytes'])} "
              f"| {ms(t['plainToFile'])} | {ratio(t['roadToBytes'], t['plainToBytes'])} "
              f"| {ratio(t['roadToFile'], t['plainToFile'])} "
              f"| {b['roadToFile']['time/note'] * 1e9:.0f} ns "
              f"| {b['roadToFile']['allocs/note']:.1f} |")
    in_memory = [bench[f"roadToFile/{n}"]["time/note"] for n in SIZES]
    print(f"\nRoad to file, time per note 1M over 10k: {in_memory[-1] / in_memory[0]:.2f}.")
    whole = bench["roadToFile/100000"]["real_time"]
    print("\nStages at 100 000 notes (share of the road to file; building the music is extra):")
    for name, label in (("scoreBuilding", "building the music"), ("stagePerform", "performing")):
        r = bench[f"{name}/100000"]
        print(f"- {label}: {ms(r['real_time'] / 1000)} ({r['real_time'] / whole:.0%}), "
              f"{r['allocs/note']:.1f} allocations a note")
    performed = bench["stagePerform/100000"]["real_time"]
    print(f"- splitting by instrument, encoding the tracks and writing the file (the rest): "
          f"{ms((whole - performed) / 1000)} ({(whole - performed) / whole:.0%})")
    r = bench["stagePerformAndGroup/100000"]
    to_bytes = bench["roadToBytes/100000"]["real_time"]
    print(f"- the road to bytes performs and groups the events for `generalMidi`'s file value in "
          f"{ms(r['real_time'] / 1000)} ({r['real_time'] / to_bytes:.0%} of it), "
          f"{r['allocs/note']:.1f} allocations a note")

    n = SIZES[-1]
    r, p = peaks["road"], peaks["plain"]
    print(f"\nPeak resident memory at {n} notes, beyond the process's start: road "
          f"{(r['peak'] - r['start']) / n:.0f} bytes a note ({(r['built'] - r['start']) / n:.0f} "
          f"for the music, {(r['peak'] - r['built']) / n:.0f} more while rendering); plain writer "
          f"{(p['peak'] - p['start']) / n:.0f}.")
    e = bench["endlessRepeat/iterations:1"]
    print(f"Endless repeat of the song through the fancy player: {e['liveBlocks@100k']:.0f} heap "
          f"blocks alive after 100 000 events, {e['liveBlocks@1M']:.0f} after 1 000 000.")
    t = song_times
    print(f"Song program: lirvanta3 {ms(t['lirvanta3'])}, a static writer of its {song_size} bytes "
          f"{ms(t['writer'])} (ratio {ratio(t['lirvanta3'], t['writer'])}), cp of them "
          f"{ms(t['cp'])} (ratio {ratio(t['lirvanta3'], t['cp'])}); medians of {song_runs} runs "
          f"each, the three in turn.")


if __name__ == "__main__":
    main()
