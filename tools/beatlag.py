#!/usr/bin/env python3
"""How late the picture is on the beat: runs the show from a little before each flash of the
"strobe" track, with VORN_FRAME_LOG, and measures how long after the flash's row is heard the
swap of the first frame that shows it ends. The music clock is what is heard (measured through
a sound server to half a millisecond), so the moment the clock's row crosses the flash row is
the beat; a frame's swap end is when it goes to the screen.

Usage: tools/beatlag.py [--runs N] [--size WxH] [--lead SECONDS] [--raw-clock] ROW...
Needs a display and a sound device (scripts/beat-lag sets up Xvfb and a sound server's
virtual sink). Prints one line a run and, per flash row, the median lateness in ms and in
frame intervals.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROWS_PER_SECOND = 23.2


def flash_rows(tracks_path):
    """Rows where "strobe" rises from 0: the flashes."""
    rows, previous, inside = [], 0.0, False
    for line in open(tracks_path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line.startswith("track "):
            inside = line == 'track "strobe"'
            continue
        m = re.match(r"(\d+):(\d+)\s+(\S+)", line) if inside else None
        if m:
            value = float(m.group(3))
            if previous == 0 and value > 0:
                rows.append(int(m.group(1)) * 64 + int(m.group(2)))
            previous = value
    return rows


def read_log(path):
    frames = []
    for line in open(path):
        fields = line.split()
        if len(fields) != 4 or not line.endswith("\n"):
            continue  # a line still being written
        end, clock, drawn, effect = fields
        frames.append((float(end), float(clock), float(drawn), int(effect)))
    return frames


def lateness(frames, flash):
    """Seconds from the clock crossing the flash row to the swap end of the first frame drawn at
    or past it, and the frame interval around it; None when the log does not hold both."""
    heard = None
    for (t0, c0, _, _), (t1, c1, _, _) in zip(frames, frames[1:]):
        if c0 < flash <= c1:
            heard = t0 + (t1 - t0) * (flash - c0) / (c1 - c0)
            break
    first = next((i for i, f in enumerate(frames) if f[2] >= flash), None)
    if heard is None or first is None or first == 0:
        return None
    intervals = [b[0] - a[0] for a, b in zip(frames[max(first - 5, 0):first + 5], frames[max(first - 4, 1):first + 6])]
    return frames[first][0] - heard, statistics.median(intervals), frames[first][3]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("rows", nargs="*", type=int, help="flash rows (default: every flash of the strobe track)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--size", default="320x180")
    parser.add_argument("--lead", type=float, default=4.0, help="seconds of playing before the flash")
    parser.add_argument("--raw-clock", action="store_true")
    parser.add_argument("--vorn", default="build/vorn")
    args = parser.parse_args()
    rows = args.rows or flash_rows("tools/tracks/show.tracks")
    summary = []
    for flash in rows:
        results = []
        for run in range(args.runs):
            with tempfile.TemporaryDirectory() as folder:
                log = os.path.join(folder, "frames.txt")
                start = max(0, int(flash - args.lead * ROWS_PER_SECOND))
                command = [args.vorn, "--windowed", "--mode", args.size, "--no-dialog", "--start-row", str(start)]
                if args.raw_clock:
                    command.append("--raw-clock")
                process = subprocess.Popen(command, env=dict(os.environ, VORN_FRAME_LOG=log),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # Until the log is 1.5 s past the flash (start-up and the black pause first).
                deadline = time.time() + 120
                while time.time() < deadline and process.poll() is None:
                    time.sleep(0.25)
                    if os.path.exists(log) and os.path.getsize(log) > 0:
                        frames = read_log(log)
                        if frames and frames[-1][1] > flash + 1.5 * ROWS_PER_SECOND:
                            break
                process.terminate()
                process.wait(timeout=30)
                found = lateness(read_log(log), flash) if os.path.exists(log) else None
            if found is None:
                print(f"row {flash} run {run + 1}: no flash in the log", flush=True)
                continue
            late, interval, effect = found
            results.append((late, interval))
            print(f"row {flash} run {run + 1}: effect {effect}, swap {late * 1000:.0f} ms after the beat, "
                  f"frames every {interval * 1000:.0f} ms ({late / interval:.2f} intervals)", flush=True)
        if results:
            late = statistics.median(r[0] for r in results)
            interval = statistics.median(r[1] for r in results)
            summary.append(f"row {flash}: median {late * 1000:.0f} ms after the beat, frames every "
                           f"{interval * 1000:.0f} ms ({late / interval:.2f} intervals), {len(results)} runs")
    mode = "raw clock" if args.raw_clock else "row when seen"
    print(f"{mode}, {args.size}:")
    for line in summary:
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
