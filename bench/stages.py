#!/usr/bin/env python3
"""Stage shares of one `kolvex render` from a perf profile of its main thread.

    perf record -e cpu-clock -F 4000 --call-graph dwarf,16384 -o P.data build/cli/kolvex render ...
    perf script -i P.data -F tid,time,period,ip,sym | python3 bench/stages.py [--of SECONDS] [--detail]

Each sample of the main thread goes to the stage of the innermost frame that names one (a
malloc called while recording a text counts as recording), the rest to the stage of the
outermost frame. Prints milliseconds per stage (with --detail, the innermost functions that
take most of each) and, with --of (a peer's wall time), the fractions
of it; the export line is the wall time from the last sample of preparing to the end.
"""
import re
import sys

# Innermost match decides; the order only breaks ties within one frame (the export's own frames
# before the engine names they sit under).
STAGES = [
    ("PDF export", re.compile(r"TVQCustomFilter::FilterPages|TVQPDF")),
    ("page store", re.compile(r"TVQGraphicStorage::|TSwapWriter|~TVQGraphicSurface|TVQGraphicSurface::FreeObjects|WritePage|WriteObjectPayload|TPageTextEncoder")),
    ("recording", re.compile(r"TVQGraphicSurface::|TVQTextObject|TVQGraphicObject|TVQ\w+Object::")),
    ("data", re.compile(r"TDataSet::|TField::|\bTVQSqlDataSet::|TVQMemoryDataSet::|^sqlite3|SmartGetFieldDisplayText|FormatFloat|FormatNumber|FormatDateTime|Variant::")),
    ("progress", re.compile(r"TProgress|ProgressBar")),
    ("band engine", re.compile(r"vq::TVQCustom|vq::TVQReport|vq::TVQBand|TVQRecordWalk|vq::TVQ\w+::")),
]
# Samples no stage names go to process start when an outer frame is one of these.
PROCESS_START = re.compile(r"_dl_start|_dl_init|EnsureApplication|dl_main|__libc_start_main|_start$")
HEAD = re.compile(r"^\s*\d+\s+\d+\.\d+:")
PREPARING = re.compile(r"TVQCustomReport::PrepareSteps")


def samples(lines):
    head, frames = None, []
    for line in lines:
        line = line.rstrip("\n")
        if not line.strip():
            if head:
                yield head, frames
            head, frames = None, []
        elif HEAD.match(line):
            head = line.split()
        else:
            parts = line.strip().split(None, 1)
            frames.append(parts[1] if len(parts) > 1 else "")
    if head:
        yield head, frames


def stage_of(frames):
    for frame in frames:
        for name, pattern in STAGES:
            if pattern.search(frame):
                return name
    if any(PROCESS_START.search(frame) for frame in frames):
        return "process start"
    return "other"


def main():
    of = None
    if "--of" in sys.argv:
        of = float(sys.argv[sys.argv.index("--of") + 1])
    data = list(samples(sys.stdin))
    if not data:
        sys.exit("no samples")
    main_tid = data[0][0][0]
    first = float(data[0][0][1].rstrip(":"))
    last = max(float(h[1].rstrip(":")) for h, _ in data)
    end_of_preparing = first
    totals = {}
    detail = "--detail" in sys.argv
    leaves = {}
    for head, frames in data:
        if head[0] != main_tid:
            continue
        t, period = float(head[1].rstrip(":")), int(head[2])
        if any(PREPARING.search(f) for f in frames):
            end_of_preparing = max(end_of_preparing, t)
        stage = stage_of(frames)
        totals[stage] = totals.get(stage, 0) + period
        if detail and frames:
            key = (stage, frames[0][:90])
            leaves[key] = leaves.get(key, 0) + period
    order = ["process start", "data", "band engine", "recording", "page store", "progress",
             "PDF export", "other"]
    print(f"{'stage (main thread cpu)':28} {'ms':>8}" + (f" {'of peer':>8}" if of else ""))
    for name in order:
        ms = totals.get(name, 0) / 1e6
        print(f"{name:28} {ms:8.1f}" + (f" {ms / 1e3 / of:8.3f}" if of else ""))
    if detail:
        for name in order:
            top = sorted(((v, k[1]) for k, v in leaves.items() if k[0] == name), reverse=True)
            for v, leaf in top[:12]:
                print(f"    {name:12} {v / 1e6:6.1f} ms  {leaf}")
    wall = (last - first) * 1e3
    tail = (last - end_of_preparing) * 1e3
    print(f"{'wall from first to last sample':28} {wall:8.1f}" + (f" {wall / 1e3 / of:8.3f}" if of else ""))
    print(f"{'  of it after preparing':28} {tail:8.1f}" + (f" {tail / 1e3 / of:8.3f}" if of else ""))


if __name__ == "__main__":
    main()
