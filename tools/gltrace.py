#!/usr/bin/python3
"""The GL work of each frame of a traced capture, from apitrace's dump of the trace.

  gltrace.py rows [--tracks FILE] [--span N]
      a short row range in the middle of each effect's stretch, one "effect A:B" a line
  gltrace.py count A:B TRACE
      one JSON line: the per-frame counts of the captured frames of TRACE, which shows rows A:B
  gltrace.py table TITLE COUNTS... [--top N] [--tracks FILE]
      a table, one row per COUNTS line (the output of count), averaged per frame
  gltrace.py legend
      what each column counts
  gltrace.py check TRACE [--streamed]
      fails (status 1) when a captured frame waits more than once beyond its read-back, or
      uploads, links a program, compiles a display list or looks a uniform up by name;
      --streamed allows uploads to buffers made for streaming (the es3 profile's)
  gltrace.py names TRACE
      every GL function the whole trace calls, loading included, one a line

TRACE is an apitrace file (.trace), dumped here with `apitrace dump`, or the text of such a
dump. Frames end at the swap (eglSwapBuffers and its kin). A capture reads each finished frame
back with glReadPixels just before the swap; the loading's frames (its bar) never do, so the
first frame with that read-back is the first frame of the show: the counts start there.
Calls apitrace adds itself (marked "// fake": client arrays it records) are not counted.
"""

import collections
import json
import re
import subprocess
import sys
import textwrap

SWAPS = {"eglSwapBuffers", "eglSwapBuffersWithDamageEXT", "eglSwapBuffersWithDamageKHR",
         "glXSwapBuffers", "wglSwapBuffers", "SwapBuffers"}

# What the columns count (names matched whole, * for any ending).
DRAWS = ["glDrawArrays*", "glDrawElements*", "glDrawRangeElements*", "glMultiDraw*", "glDrawPixels",
         "glBegin", "glRect*", "glCallList", "glCallLists"]
LOOKUPS = ["glGetUniformLocation*", "glGetAttribLocation*"]
WAITS = ["glFinish", "glReadPixels", "glGet*", "glIs*", "glCheckFramebufferStatus*", "glClientWaitSync*"]
UPLOADS = ["glTexImage*", "glTexSubImage*", "glCompressedTexImage*", "glCompressedTexSubImage*",
           "glTextureSubImage*", "glBufferData*", "glBufferSubData*", "glNamedBufferData*",
           "glNamedBufferSubData*", "glMapBuffer*", "glMapNamedBuffer*"]
LINKS = ["glLinkProgram*"]
LISTS = ["glNewList"]

COLUMNS = [("calls", "GL calls"), ("draws", "draws"), ("client", "draws from client arrays"),
           ("waits", "waits beyond the capture's read-back"), ("uploads", "uploads"),
           ("streamed", "uploads to streamed buffers (GL_STREAM_DRAW)"),
           ("links", "program links"), ("lists", "display lists compiled"),
           ("lookups", "uniform look-ups by name")]

CALL = re.compile(r"^(?:\d+ )?(?:@\d+ )?([A-Za-z_]\w*)\((.*)")


def matcher(patterns):
    exact = {p for p in patterns if not p.endswith("*")}
    prefixes = tuple(p[:-1] for p in patterns if p.endswith("*"))
    return lambda name: name in exact or name.startswith(prefixes)


is_draw, is_lookup, is_wait = matcher(DRAWS), matcher(LOOKUPS), matcher(WAITS)
is_upload, is_link, is_list = matcher(UPLOADS), matcher(LINKS), matcher(LISTS)


def is_gl(name):
    return name.startswith("gl") and not name.startswith(("glX", "glx"))


def dump_lines(path):
    """The dump's lines: apitrace dump run on a .trace file, any other file read as a dump."""
    if not path.endswith(".trace"):
        with open(path, encoding="utf-8", errors="replace") as f:
            yield from f
        return
    command = ["apitrace", "dump", "--call-nos=no", "--color=never", "--arg-names=no",
               "--multiline=no", path]
    with subprocess.Popen(command, stdout=subprocess.PIPE, encoding="utf-8", errors="replace") as p:
        yield from p.stdout
    if p.returncode != 0:
        raise SystemExit("gltrace: apitrace dump %s failed (status %d)" % (path, p.returncode))


class Frame:
    def __init__(self):
        self.calls = []         # (name, line) of the program's own GL calls, in order
        self.client = set()     # indices in calls of draws that read client arrays
        self.readback = None    # index in calls of the capture's read-back, if any

    def close(self):
        # The capture's read-back is the frame's last glReadPixels with no draw after it.
        for i in range(len(self.calls) - 1, -1, -1):
            name = self.calls[i][0]
            if is_draw(name):
                return
            if name == "glReadPixels":
                self.readback = i
                return


def frames(lines):
    """Splits a dump into frames at the swaps; the calls after the last swap form a last frame."""
    frame = Frame()
    faked = False  # apitrace recorded client-array pointers since the last draw
    for line in lines:
        m = CALL.match(line)
        if not m:
            continue
        name, line = m.group(1), line.rstrip("\n")
        if line.endswith("// fake"):
            # apitrace's copy of client memory for the next draw: not a call of the program.
            faked = faked or "Pointer" in name
            continue
        if name in SWAPS:
            frame.close()
            yield frame
            frame = Frame()
        elif is_gl(name):
            if is_draw(name):
                if faked or "blob(" in m.group(2):
                    frame.client.add(len(frame.calls))
                faked = False
            frame.calls.append((name, line))
    if frame.calls:
        frame.close()
        yield frame


def read_frames(path):
    """The captured frames from the first one on: the frames before it are the loading's."""
    result = []
    for frame in frames(dump_lines(path)):
        if frame.readback is not None or result:
            result.append(frame)
    # A last frame without a read-back is the shutdown's, after the capture's last swap.
    while result and result[-1].readback is None:
        result.pop()
    return result


def count(frame):
    """The frame's counts by column, its calls by name, and the calls that break the budget."""
    n = dict.fromkeys((key for key, _ in COLUMNS), 0)
    names = collections.Counter()
    offending = collections.defaultdict(list)
    compiling = False   # inside glNewList(..., GL_COMPILE): recorded, not drawn
    for i, (name, line) in enumerate(frame.calls):
        n["calls"] += 1
        names[name] += 1
        kind = None
        if is_list(name):
            compiling = "GL_COMPILE_AND_EXECUTE" not in line
            kind = "lists"
        elif name == "glEndList":
            compiling = False
        elif is_draw(name):
            if not compiling:
                n["draws"] += 1
                n["client"] += i in frame.client
        elif is_lookup(name):
            kind = "lookups"
        elif is_upload(name):
            kind = "streamed" if "GL_STREAM_DRAW" in line else "uploads"
        elif is_link(name):
            kind = "links"
        elif is_wait(name) and i != frame.readback:
            kind = "waits"
        if kind:
            n[kind] += 1
            offending[kind].append(line)
    return n, names, offending


# ---------------------------------------------------------------------------------- rows

def effect_keys(tracks):
    """The "fxnum" track's keys as (row, effect), from the show's track text."""
    keys, inside = [], False
    with open(tracks, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line.startswith("track "):
                inside = line.split(None, 1)[1].strip('"') == "fxnum"
                continue
            if inside and line:
                row, value = line.split()[:2]
                if ":" in row:
                    pattern, within = row.split(":")
                    row = int(pattern) * 64 + int(within)
                keys.append((int(row), int(float(value))))
    if not keys:
        raise SystemExit("gltrace: no \"fxnum\" track in %s" % tracks)
    return keys


def effects_shown(keys, first, last):
    """The effects on screen from row first up to row last (excluded); fxnum steps."""
    shown = []
    for i, (row, fx) in enumerate(keys):
        end = keys[i + 1][0] if i + 1 < len(keys) else 1 << 30
        start = row if i > 0 else -(1 << 30)
        if start < last and end > first and fx not in shown:
            shown.append(fx)
    return shown


def default_rows(keys, span):
    """A span of rows in the middle of each effect's longest stretch before the end (row 5120)."""
    best = {}
    for i, (row, fx) in enumerate(keys):
        end = keys[i + 1][0] if i + 1 < len(keys) else 5120
        if 1 <= fx <= 7 and end > row and (fx not in best or end - row > best[fx][1] - best[fx][0]):
            best[fx] = (row, end)
    rows = []
    for fx in sorted(best):
        start, end = best[fx]
        middle = max(start, min((start + end) // 2, end - span))
        rows.append((fx, middle, min(middle + span, end)))
    return rows


def parse_rows(text):
    m = re.fullmatch(r"(\d+):(\d+)", text)
    if not m or int(m.group(1)) >= int(m.group(2)):
        raise SystemExit("gltrace: rows must be A:B with A < B, not '%s'" % text)
    return int(m.group(1)), int(m.group(2))


# ---------------------------------------------------------------------------------- commands

def command_count(rows, path):
    parse_rows(rows)
    frames_ = read_frames(path)
    if not frames_:
        raise SystemExit("gltrace: %s has no captured frame (no glReadPixels before a swap)" % path)
    totals = collections.Counter()
    names = collections.Counter()
    for frame in frames_:
        n, by_name, _ = count(frame)
        totals.update(n)
        names.update(by_name)
    print(json.dumps({"rows": rows, "frames": len(frames_),
                      "counts": {key: totals[key] for key, _ in COLUMNS},
                      "names": dict(names)}))


def command_table(title, paths, top, tracks):
    keys = effect_keys(tracks)
    runs = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            runs.extend(json.loads(line) for line in f if line.strip())
    header = ["effect", "rows", "frames"] + [key for key, _ in COLUMNS]
    table = []
    for run in runs:
        first, last = parse_rows(run["rows"])
        effect = ",".join(str(fx) for fx in effects_shown(keys, first, last))
        per = lambda v: "%.1f" % (v / run["frames"]) if v % run["frames"] else "%d" % (v // run["frames"])
        table.append([effect, run["rows"], str(run["frames"])] +
                     [per(run["counts"][key]) for key, _ in COLUMNS])
    widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
    print(title)
    for r in [header] + table:
        print("  ".join(c.ljust(w) if i < 2 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))))
    if top:
        print("most frequent calls per frame:")
        for run, r in zip(runs, table):
            frequent = sorted(run["names"].items(), key=lambda kv: (-kv[1], kv[0]))[:top]
            print("  effect %s (%s): %s" % (r[0], run["rows"], ", ".join(
                "%s %g" % (name, round(k / run["frames"], 1)) for name, k in frequent)))


def command_legend():
    entries = [
        "draws: %s (not inside a glNewList compile); client: the draws that read vertices or "
        "indices from program memory (client arrays)" % ", ".join(DRAWS),
        "waits: %s, not counting the capture's read-back of the finished frame nor the look-ups by "
        "name" % ", ".join(WAITS),
        "uploads: %s; streamed: those of buffers made for streaming (GL_STREAM_DRAW), which the "
        "es3 profile fills anew for each draw of immediate mode and client arrays" % ", ".join(UPLOADS),
        "links: %s; lists: %s; lookups: %s" % (", ".join(LINKS), ", ".join(LISTS), ", ".join(LOOKUPS)),
        "per frame, averaged over the captured frames from the first frame of the show on (the "
        "loading is left out; the first frame also has the loading's last state reset)"]
    for entry in entries:
        print(textwrap.fill(entry, 100, subsequent_indent="  "))


def command_check(path, streamed):
    frames_ = read_frames(path)
    if not frames_:
        print("gltrace: %s has no captured frame (no glReadPixels before a swap)" % path)
        return 1
    budget = {"waits": 1, "uploads": 0, "links": 0, "lists": 0, "lookups": 0}
    over = collections.Counter()     # frames over budget, by kind
    most = collections.Counter()     # the most in one frame, by kind
    calls = collections.defaultdict(collections.Counter)
    for frame in frames_:
        n, _, offending = count(frame)
        if not streamed:
            n["uploads"] += n["streamed"]
            offending["uploads"] += offending["streamed"]
        for kind, allowed in budget.items():
            if n[kind] > allowed:
                over[kind] += 1
                most[kind] = max(most[kind], n[kind])
                calls[kind].update(line.strip() for line in offending[kind])
    names = dict(COLUMNS)
    for kind in budget:
        if over[kind]:
            print("%s: over budget in %d of %d frames (up to %d a frame, %d allowed): %s" % (
                names[kind], over[kind], len(frames_), most[kind], budget[kind], "; ".join(
                    "%s x%d" % (line, k) for line, k in calls[kind].most_common(5))))
    print("%d captured frames, %s" % (len(frames_), "over budget" if over else "within budget"))
    return 1 if over else 0


def command_names(path):
    names = set()
    for line in dump_lines(path):
        m = CALL.match(line)
        if m and is_gl(m.group(1)) and not line.rstrip("\n").endswith("// fake"):
            names.add(m.group(1))
    for name in sorted(names):
        print(name)


def main(argv):
    args = argv[1:]

    def option(name, default):
        if name not in args:
            return default
        at = args.index(name)
        if at + 1 >= len(args):
            raise SystemExit("gltrace: %s needs a value" % name)
        value = args[at + 1]
        del args[at:at + 2]
        return value

    tracks = option("--tracks", "tools/tracks/show.tracks")
    span = int(option("--span", "3"))
    top = int(option("--top", "0"))
    if args[:1] == ["rows"] and len(args) == 1:
        for fx, first, last in default_rows(effect_keys(tracks), span):
            print("%d %d:%d" % (fx, first, last))
        return 0
    if args[:1] == ["count"] and len(args) == 3:
        command_count(args[1], args[2])
        return 0
    if args[:1] == ["table"] and len(args) >= 3:
        command_table(args[1], args[2:], top, tracks)
        return 0
    if args == ["legend"]:
        command_legend()
        return 0
    streamed = "--streamed" in args
    if streamed:
        args.remove("--streamed")
    if args[:1] == ["check"] and len(args) == 2:
        return command_check(args[1], streamed)
    if args[:1] == ["names"] and len(args) == 2:
        command_names(args[1])
        return 0
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
