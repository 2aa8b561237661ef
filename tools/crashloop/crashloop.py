#!/usr/bin/env python3
"""Crash loop: the runtime on the busy demo, killed with SIGKILL at random moments, over and over.

Each round starts `vrn` headless on one project folder and device root that live across rounds,
waits a random time while every writer is busy (alarms, the user action log, trend ring files and
archives, recipe saves, "AppState", alarm exports), kills it with SIGKILL and checks the files:
every file parses, every record the files showed after the round before is still there, and no
temporary files pile up. A failed round keeps its files in <work>/failed-round-<n>/ and ends the
run with exit code 1.

    tools/crashloop/crashloop.py --build build/release [--rounds 200] [--seed 1] [--work DIR]
"""
import argparse
from collections import Counter
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

# A user-log record: its time stamp, then at least the user, the event and what it names.
RECORD = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t[^\t]*\t<[^>\t]+>\t")
TEMP_NAME = re.compile(r"(\.tmp|tmp-|~$)", re.IGNORECASE)
# At most this many temporary files may lie about after a kill (the one a killed write left);
# more means they pile up.
TEMP_LIMIT = 3
# A runtime that reports one of these about a file at its next start found the file damaged.
DAMAGE_WORDS = re.compile(r"damaged|not readable|cannot be read|corrupt|AppState\.bad", re.IGNORECASE)


# The busy demo's alarms: each keeps its current entry however full the history is.
ALARMS_STILL_NEEDED = 3


class RoundFailure(Exception):
    pass


def parse_ini(text):
    sections, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
        else:
            raise RoundFailure(f"AppState: line that is neither a section nor a setting: {line!r}")
    return sections


def check_appstate(project):
    path = project / "data" / "AppState"
    if (project / "data" / "AppState.bad").exists():
        raise RoundFailure("AppState.bad appeared: the runtime found AppState damaged")
    if not path.exists():
        return {}
    sections = parse_ini(path.read_text(encoding="latin-1"))
    for section in ("Project", "General"):
        if section not in sections:
            raise RoundFailure(f"AppState lacks [{section}]")
    return sections


def user_log_lines(project):
    """All complete record lines of every user-log file, by file name."""
    files = {}
    for path in sorted((project / "userlog").glob("*.csv")):
        data = path.read_bytes()
        if not data:
            continue
        if not data.startswith(b"\xff\xfe"):
            raise RoundFailure(f"{path.name}: no UTF-16 byte-order mark")
        if len(data) % 2:
            raise RoundFailure(f"{path.name}: odd number of bytes (a torn character)")
        text = data[2:].decode("utf-16-le")
        lines = text.split("\r\n")
        tail = lines.pop()  # after the last CRLF: empty, or a line the kill cut
        if tail:
            raise RoundFailure(f"{path.name}: a line without its end: {tail[:60]!r}")
        records = lines[4:]
        for line in records:
            if not RECORD.match(line) or line.count("\t") > 6:
                raise RoundFailure(f"{path.name}: not a whole record: {line[:80]!r}")
            if DAMAGE_WORDS.search(line):
                raise RoundFailure(f"{path.name}: the runtime reported a damaged file: {line[:120]!r}")
        files[path.name] = records
    return files


def alarm_export(project):
    path = project / "data" / "hist.csv"
    if not path.exists():
        return []
    text = path.read_bytes().decode("utf-8-sig")
    entries = []
    for line in text.splitlines():
        if not line:
            continue
        fields = line.split(";")
        if len(fields) < 5 or not fields[1].isdigit():
            raise RoundFailure(f"hist.csv: a line that is no history entry: {line[:80]!r}")
        entries.append(line)
    return entries


def trend_archives(project):
    count = 0
    for path in (project / "data").glob("*.gdb"):
        text = path.read_text(encoding="latin-1")
        if not text.startswith("Filename:"):
            raise RoundFailure(f"{path.name}: no archive header")
        if not text.endswith("\n"):
            raise RoundFailure(f"{path.name}: ends inside a line")
        count += 1
    return count


def fixed_sizes(project, device):
    sizes = {}
    for path in list((project / "data").glob("*.tdb")) + list(device.rglob("*.blk")):
        sizes[str(path.relative_to(path.parents[1]))] = path.stat().st_size
    return sizes


def temp_files(project, device):
    return [p for root in (project, device) for p in root.rglob("*") if p.is_file() and TEMP_NAME.search(p.name)]


class Loop:
    def __init__(self, args):
        self.args = args
        self.build = Path(args.build).resolve()
        self.work = Path(args.work).resolve()
        self.project = self.work / "project"
        self.device = self.work / "device"
        self.run_dir = self.work / "run"
        self.random = random.Random(args.seed)
        self.before = None
        self.totals = {"user-log lines": [0, 0], "alarm entries (export)": [0, 0], "trend archives": [0, 0],
                       "recipe saves seen": [0, 0], "AppState changes seen": [0, 0]}
        self.recipe_stamp = None
        self.appstate_text = None

    def prepare(self):
        if self.work.exists():
            shutil.rmtree(self.work)
        self.work.mkdir(parents=True)
        self.run_dir.mkdir(mode=0o700)
        subprocess.run([str(self.build / "examples/demo/make_demo"), str(self.project), "--busy"], check=True,
                       stdout=subprocess.DEVNULL)

    def environment(self):
        env = dict(os.environ)
        env.update({"HMI_DISPLAY": "headless", "VRN_DEVICE_ROOT": str(self.device),
                    "XDG_RUNTIME_DIR": str(self.run_dir)})
        return env

    def run_round(self, number):
        seconds = self.random.uniform(self.args.min_seconds, self.args.max_seconds)
        log = open(self.work / "round.log", "wb")
        process = subprocess.Popen([str(self.build / "app/vrn"), "-project", str(self.project)],
                                   env=self.environment(), stdout=log, stderr=subprocess.STDOUT, cwd=self.work)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RoundFailure(f"the runtime ended by itself with code {process.returncode} "
                                   f"after {seconds:.1f} s were planned (see round.log)")
            time.sleep(0.05)
        process.send_signal(signal.SIGKILL)
        process.wait()
        log.close()
        return seconds

    def check(self):
        state = {
            "appstate": check_appstate(self.project),
            "userlog": user_log_lines(self.project),
            "alarms": alarm_export(self.project),
            "archives": trend_archives(self.project),
            "sizes": fixed_sizes(self.project, self.device),
        }
        temps = temp_files(self.project, self.device)
        if len(temps) > TEMP_LIMIT:
            raise RoundFailure(f"{len(temps)} temporary files pile up: {[p.name for p in temps][:8]}")
        if self.before is not None:
            self.compare(self.before, state)
        self.count(state)
        return state

    def compare(self, before, now):
        for name, records in before["userlog"].items():
            if name not in now["userlog"]:
                continue  # an old file rotated away: the log keeps its ten newest
            if now["userlog"][name][:len(records)] != records:
                raise RoundFailure(f"user log {name}: records written before the kill are gone or changed")
        # An entry is its state letter, alarm number, date, time and class (two entries of one
        # alarm may share a second); its text may show the tag's value at the time of the export.
        def key(line):
            fields = line.split(";")
            return fields[0], fields[1], fields[2], fields[3], fields[4].split("\t")[0]

        def when(entry):
            day, month, year = entry[2].split(".")
            return year, month, day, entry[3]

        now_keys = Counter(key(line) for line in now["alarms"])
        before_keys = Counter(key(line) for line in before["alarms"])
        lost = before_keys - now_keys
        if lost:
            # A full history makes room for each new entry by dropping its oldest entry that no
            # alarm still needs (the current entry of each alarm stays): only that many of the
            # oldest may have gone.
            added = sum((now_keys - before_keys).values())
            oldest = sorted(before_keys.elements(), key=when)[:added + ALARMS_STILL_NEEDED]
            kept_back = sorted((lost - Counter(oldest)).elements(), key=when)
            if kept_back:
                raise RoundFailure(f"alarm history lost {len(kept_back)} entries, e.g. {kept_back[0]!r}")
        if now["archives"] < before["archives"]:
            raise RoundFailure("trend archives disappeared")
        for name, size in before["sizes"].items():
            if now["sizes"].get(name, size) != size:
                raise RoundFailure(f"{name} changed its fixed size from {size} to {now['sizes'][name]}")

    def count(self, state):
        def note(key, before, after):
            self.totals[key][0] = before if self.totals[key][0] == 0 else self.totals[key][0]
            self.totals[key][1] = after
        lines = sum(len(records) for records in state["userlog"].values())
        note("user-log lines", lines, lines)
        note("alarm entries (export)", len(state["alarms"]), len(state["alarms"]))
        note("trend archives", state["archives"], state["archives"])
        recipe = self.project / "data" / "Batch.tab"
        stamp = recipe.stat().st_mtime_ns if recipe.exists() else None
        if stamp != self.recipe_stamp:
            self.totals["recipe saves seen"][1] += 1
            self.recipe_stamp = stamp
        appstate = self.project / "data" / "AppState"
        text = appstate.read_bytes() if appstate.exists() else None
        if text != self.appstate_text:
            self.totals["AppState changes seen"][1] += 1
            self.appstate_text = text

    def snapshot(self):
        """The files as the last round left them: a failure keeps them beside its own."""
        previous = self.work / "previous"
        if previous.exists():
            shutil.rmtree(previous)
        for folder in (self.project / "data", self.project / "userlog", self.device):
            if folder.exists():
                shutil.copytree(folder, previous / folder.name, symlinks=True)

    def keep_failure(self, number):
        kept = self.work / f"failed-round-{number}"
        for folder in (self.project, self.device):
            if folder.exists():
                shutil.copytree(folder, kept / folder.name, symlinks=True)
        if (self.work / "previous").exists():
            shutil.copytree(self.work / "previous", kept / "before-this-round", symlinks=True)
        if (self.work / "round.log").exists():
            shutil.copy(self.work / "round.log", kept / "round.log")
        return kept

    def run(self):
        self.prepare()
        started = time.monotonic()
        for number in range(1, self.args.rounds + 1):
            try:
                seconds = self.run_round(number)
                self.before = self.check()
                self.snapshot()
            except RoundFailure as failure:
                kept = self.keep_failure(number)
                print(f"round {number} FAILED (seed {self.args.seed}): {failure}\nfiles kept in {kept}")
                return 1
            if number % 10 == 0 or number == self.args.rounds:
                print(f"round {number}: killed after {seconds:.1f} s, files whole "
                      f"({time.monotonic() - started:.0f} s so far)", flush=True)
        print(f"{self.args.rounds} rounds, nothing lost (seed {self.args.seed}). Per writer, after the first "
              "round -> after the last:")
        for key, (first, last) in self.totals.items():
            print(f"  {key:24} {first} -> {last}")
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release", help="build folder with app/vrn and the demo writer")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    parser.add_argument("--work", default="/tmp/vrn-crashloop")
    parser.add_argument("--min-seconds", type=float, default=1.0)
    parser.add_argument("--max-seconds", type=float, default=8.0)
    return Loop(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
