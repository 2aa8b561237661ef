#!/usr/bin/python3
"""Runs the runtime on many damaged copies of one project file, the way a damaged download
would reach a panel, and sorts the outcomes.

Each copy gets one damage: a few random bytes changed, one or two 32-bit words set to 0,
0xFFFFFFFF or 0x80000000, or the file cut short (with the file header's size field left as it
was, or set to the new size so that the cut reaches the section readers). Every copy runs as
`vrn -project <copy> -readonly 1`; with a runtime built with AddressSanitizer and
UndefinedBehaviorSanitizer a memory fault shows in its output.

An outcome is acceptable when the runtime ends with 0 (the damage hit nothing that is read), 2
with a message that names what is damaged, 5 with the header message, or 6. Everything else is
a failure: a sanitizer report, a signal, a hang, exit code 3 (an internal error), a
standard-library text in the output, exit code 2 without a message, or the text for a failure no
reader expected ("...: the project file is damaged here and cannot be read").

    scripts/project-mutation-run.py --vrn build/asan/app/vrn \
        --project build/asan/examples/demo/project [--copies 1150] [--seed 1] [--jobs 3]
        [--keep DIR]

With --inputs DIR the project files in DIR run in place of damaged copies (a fuzzer's findings or
corpus), their file header's size field set to their size (a fuzz target never checks it); with
--comm-ini FILE the project gets that "comm.ini" (as many communications as the fuzz target has).

With --file REL (repeatable; a path below the project folder, such as appl/mgf/Local/Overview.scr,
appl/mgf/Local/en_US/TextKeyboard.scr, appl/lang/Demo_00.xml, appl/vrn.ini or data/AppState) the
copies damage that file instead of the project file, --copies of each; --all-files takes every
screen and keyboard file, every language file, "vrn.ini" and "AppState" (made by one run of the
runtime when the project has none); with --start-screen a damaged main screen is written in place of
the start screen's file, so that it is read and drawn at once (a keyboard is read when a screen that
links it is shown or preloaded: a damaged keyboard or dialog (a file below the family's folder, or
one whose header kind is not a main screen's) stays in its place and every entry of the copy's
prefetch file (".spf") is set to preload it, with the kind its file header names, so that the start
screen reads it in the background at once; --no-preload leaves the prefetch file as it is). Only the
texts of the language the runtime starts in are read: a damaged language file "*_NN.xml" runs with
an "AppState" (made by one run of the runtime) whose stored language ("Language" in its "[General]"
section) is NN. Such a file gets bytes changed, 32-bit words set, a cut, and in a text file a line
doubled or its "=" or "<" dropped. These copies run the whole runtime on the headless display (its
start screen, the screens it loads in the background, its texts) and end it --settle seconds after
its first output with the close request "-quit" would send (SIGTERM), sent to that runtime alone:
"-quit" itself asks every runtime of the user to close, those of other runs included. Messages
posted after the boot log (a keyboard read in the background, a screen drawn) reach the operator
only on the screen: with --debug-log such a run gets "-debug" and the system messages of its debug
log count as its output too (the tag listing "-debug" prints is left out); its settle time then
starts once the runtime has read its start screen (a keyboard or dialog is preloaded only then,
which on a loaded machine may come seconds after the first output).

The damage of each failure is printed as one line of JSON (copy number, kind, offsets, values,
the header field or section it hit); with --keep the damaged project files are kept as well.
The exit status is 0 when every copy ended acceptably.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FILE_HEADER_SIZE = 32
PROJECT_HEADER_SIZE = 656
SPECIAL_WORDS = (0x00000000, 0xFFFFFFFF, 0x80000000)

# Header slots of the sections: name, offset of the position, offset of the count, count width.
SECTIONS = (
    ("tag definitions", 240, 236, 4),
    ("tag communication records", 276, 272, 4),
    ("gateway pair list", 280, None, 0),
    ("tag reader name table", 284, 288, 4),
    ("tag name table", 292, 296, 4),
    ("address string table", 448, 452, 1),
    ("tag name tree", 464, 468, 2),
    ("project name", 232, 228, 2),
    ("system-message settings", 352, 356, 2),
    ("pair records", 488, 486, 2),
    ("screen name table", 472, 470, 2),
    ("name table A", 480, 478, 2),
    ("name table B", 428, 432, 2),
    ("word list", 436, 434, 2),
    ("graph-block records", 312, 310, 2),
    ("selection tables", 648, 652, 4),
)

# Texts of the standard library that must never reach the operator.
LIBRARY_TEXTS = ("vector::", "_M_range_check", "vector<T>", "basic_string", "bad_alloc", "bad_array_new_length",
                 "std::", "out_of_range", "length_error", "map::at", "unordered_map::at")
# The text for a failure no reader expected: it names the section but not what is wrong.
GENERIC_TEXT = "the project file is damaged here and cannot be read"
SANITIZER_TEXTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "AddressSanitizer:DEADLYSIGNAL")


def u32(data, offset):
    return int.from_bytes(data[offset:offset + 4], "little")


def describe_offset(data, offset):
    """The header field or the section an offset of the original file lies in."""
    if offset < FILE_HEADER_SIZE:
        return "file header +%d" % offset
    if offset < PROJECT_HEADER_SIZE:
        for name, position, count, width in SECTIONS:
            if position <= offset < position + 4:
                return "header: position of the %s" % name
            if count is not None and count <= offset < count + width:
                return "header: count of the %s" % name
        return "header +%d" % offset
    starts = sorted((u32(data, position), name) for name, position, _, _ in SECTIONS
                    if PROJECT_HEADER_SIZE <= u32(data, position) < len(data))
    hit = None
    for start, name in starts:
        if start <= offset:
            hit = "%s +%d" % (name, offset - start)
    return hit or "+%d" % offset


def damage(original, rng):
    data = bytearray(original)
    size = len(data)
    kind = rng.choice(("bytes", "words", "words", "cut", "cut-fixed"))
    record = {"kind": kind}
    if kind == "bytes":
        changes = []
        for _ in range(rng.randint(1, 4)):
            offset = rng.randrange(FILE_HEADER_SIZE, size)
            value = rng.randrange(256)
            data[offset] = value
            changes.append({"offset": offset, "value": value, "hit": describe_offset(original, offset)})
        record["changes"] = changes
    elif kind == "words":
        changes = []
        for _ in range(rng.randint(1, 2)):
            # Half of the words go to the project header, where positions and counts lie.
            if rng.random() < 0.5:
                offset = rng.randrange(FILE_HEADER_SIZE, PROJECT_HEADER_SIZE - 4)
            else:
                offset = rng.randrange(PROJECT_HEADER_SIZE, size - 4)
            value = rng.choice(SPECIAL_WORDS)
            data[offset:offset + 4] = value.to_bytes(4, "little")
            changes.append({"offset": offset, "value": "0x%08X" % value, "hit": describe_offset(original, offset)})
        record["changes"] = changes
    else:
        # A cut that keeps the size field may end anywhere; one that fixes it also inside the
        # project header, which the file header's check then lets through.
        length = rng.randrange(PROJECT_HEADER_SIZE if kind == "cut" else FILE_HEADER_SIZE, size)
        del data[length:]
        record["length"] = length
        record["hit"] = describe_offset(original, length)
        if kind == "cut-fixed":
            data[8:12] = length.to_bytes(4, "little")
    return bytes(data), record


TEXT_SUFFIXES = (".xml", ".ini", "appstate")


def damage_other(original, rng, text):
    """One damage of a file other than the project file: the same kinds, without its header, and
    for a text file a line doubled or a separator dropped."""
    data = bytearray(original)
    size = max(len(data), 1)
    kinds = ["bytes", "words", "cut"] + (["line", "separator"] if text else [])
    kind = rng.choice(kinds)
    record = {"kind": kind}
    if kind == "bytes" and data:
        changes = []
        for _ in range(rng.randint(1, 4)):
            offset = rng.randrange(len(data))
            data[offset] = rng.randrange(256)
            changes.append({"offset": offset, "value": data[offset]})
        record["changes"] = changes
    elif kind == "words" and len(data) >= 4:
        offset = rng.randrange(len(data) - 3)
        value = rng.choice(SPECIAL_WORDS + (0x7FFF7FFF, 0x00008000))
        data[offset:offset + 4] = value.to_bytes(4, "little")
        record["changes"] = [{"offset": offset, "value": "0x%08X" % value}]
    elif kind == "line":
        lines = bytes(data).split(b"\n")
        index = rng.randrange(len(lines))
        lines.insert(index, lines[index])
        data = bytearray(b"\n".join(lines))
        record["line"] = index
    elif kind == "separator":
        separator = b"=" if b"=" in data else b"<"
        places = [i for i in range(len(data)) if data[i:i + 1] == separator]
        if places:
            offset = rng.choice(places)
            del data[offset]
            record["offset"] = offset
    else:
        length = rng.randrange(size)
        del data[length:]
        record["length"] = length
    return bytes(data), record


def message_lines(output):
    """The lines of the output that are messages about the project (not the boot log's title or
    the note on the missing remote-access process)."""
    return [line for line in output.splitlines()
            if line.strip() and "Bootup Error Log" not in line and "RemoteControl" not in line]


def classify(code, output):
    if code is None:
        return "hang"
    if any(text in output for text in SANITIZER_TEXTS):
        return "sanitizer"
    if code < 0:
        return "signal"
    if any(text in output for text in LIBRARY_TEXTS):
        return "library text"
    if code == 3:
        return "internal error"
    if code == 2 and not message_lines(output):
        return "exit 2 without message"
    if GENERIC_TEXT in output:
        return "generic message"
    if code in (0, 2, 5, 6):
        return None
    return "exit %d" % code


# The lines of the tag listing "-debug" prints to the output.
DEBUG_LISTING = re.compile(r"=+$|Debug printout showing the tags|(Simple|Array|Struct) tags:$|\s+\S.*(tag_id=|TagCount=)|\s*$")


def run_read_only(args, project, work, environment):
    """A run that ends once the project file is read: its exit code and output."""
    try:
        done = subprocess.run([args.vrn, "-project", project, "-readonly", "1"], cwd=work, env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=args.timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None, ""


# The debug log's line once the start screen is read: the preloading starts after it.
FIRST_SCREEN_MARK = b"<After 1st screen load>"
# Seconds after the first output a run waits for that line: a start screen that cannot be read
# never brings it.
FIRST_SCREEN_WAIT = 30


def first_screen_read(work):
    """Whether the debug log tells that the runtime has read its start screen."""
    try:
        with open(os.path.join(work, "VrnDebug.log"), "rb") as log:
            return FIRST_SCREEN_MARK in log.read()
    except OSError:
        return False


def run_and_quit(args, project, work, environment):
    """A whole run on the headless display, so that the screens, keyboards and texts are read and
    drawn: after --settle seconds the close request ends it. Its exit code and output; no code for a
    runtime that did not end."""
    out_path = os.path.join(work, "output.txt")
    command = [args.vrn, "-project", project] + (["-debug"] if args.debug_log else [])
    with open(out_path, "wb") as out:
        runtime = subprocess.Popen(command, cwd=work, env=environment,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        try:
            # On a loaded machine a sanitized start can take longer than the settle time; a close
            # request before the runtime has taken over its signals would end it like a crash.
            # Its first output line (the boot log's title) comes after that.
            started = time.monotonic()
            output_at = None
            while runtime.poll() is None and time.monotonic() - started < args.timeout:
                if output_at is None and os.path.getsize(out_path) != 0:
                    output_at = time.monotonic()
                if output_at is not None and (not args.debug_log or first_screen_read(work)
                                              or time.monotonic() - output_at > FIRST_SCREEN_WAIT):
                    break
                time.sleep(0.05)
            code = runtime.wait(timeout=args.settle)
        except subprocess.TimeoutExpired:
            # What "-quit" sends, to this runtime only.
            runtime.send_signal(signal.SIGTERM)
            try:
                code = runtime.wait(timeout=args.timeout)
            except subprocess.TimeoutExpired:
                runtime.kill()
                runtime.wait()
                code = None
    with open(out_path, "rb") as f:
        output = f.read().decode("utf-8", "replace")
    if args.debug_log:
        output = "".join(line for line in output.splitlines(True) if not DEBUG_LISTING.match(line))
        log = os.path.join(work, "VrnDebug.log")
        if os.path.isfile(log):
            with open(log, "rb") as f:
                output += "".join(line.split("[SysMsg]: ", 1)[1] + "\n"
                                  for line in f.read().decode("utf-8", "replace").splitlines() if "[SysMsg]: " in line)
    return code, output


def run_copy(args, original, project_name, number, target=None):
    """One run; target is (path below the project folder, its bytes) when another file than the
    project file is damaged."""
    if target is not None:
        relative, bytes_of_target = target
        rng = random.Random(args.seed * 1000003 + number)
        data, record = damage_other(bytes_of_target, rng, relative.lower().endswith(TEXT_SUFFIXES))
        record["file"] = relative
    elif args.inputs:
        path = args.inputs[number]
        with open(path, "rb") as f:
            data = bytearray(f.read())
        if len(data) >= FILE_HEADER_SIZE:
            data[8:12] = len(data).to_bytes(4, "little")
        data = bytes(data)
        record = {"kind": "input", "file": path}
    else:
        rng = random.Random(args.seed * 1000003 + number)
        data, record = damage(original, rng)
    record["copy"] = number
    with tempfile.TemporaryDirectory(prefix="vrn-mutation-") as work:
        project = os.path.join(work, "project")
        shutil.copytree(args.project, project, ignore=shutil.ignore_patterns("data"))
        written = os.path.join(project, *placed(args, *target).split("/")) if target is not None else \
            os.path.join(project, "appl", project_name)
        os.makedirs(os.path.dirname(written), exist_ok=True)
        with open(written, "wb") as out:
            out.write(data)
        if args.comm_ini:
            shutil.copyfile(args.comm_ini, os.path.join(project, "appl", "comm.ini"))
        language = language_of(target[0]) if target is not None else None
        if language is not None:
            os.makedirs(os.path.join(project, "data"), exist_ok=True)
            with open(os.path.join(project, "data", "AppState"), "wb") as out:
                out.write(app_state_in_language(args, language))
        preload = preload_setup(args, original, target) if target is not None else None
        if preload is not None:
            with open(os.path.join(project, "appl", preload[0]), "wb") as out:
                out.write(preload[1])
        run = os.path.join(work, "run")
        os.mkdir(run, 0o700)
        environment = dict(os.environ)
        environment.update({
            "XDG_RUNTIME_DIR": run,
            "TMPDIR": work,
            "HMI_DISPLAY": "headless",
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        })
        if target is None:
            code, output = run_read_only(args, project, work, environment)
        else:
            code, output = run_and_quit(args, project, work, environment)
        failure = classify(code, output)
        record["exit"] = code
        if failure:
            record["failure"] = failure
            record["output"] = output[-args.output_tail:]
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                kept = "copy-%04d%s" % (number, os.path.splitext(written)[1] or "-" + os.path.basename(written))
                with open(os.path.join(args.keep, kept), "wb") as out:
                    out.write(data)
        else:
            lines = message_lines(output)
            # Whether a message names the damaged file: for a file other than the project file,
            # the runtime ends 0 and tells of a damage it noticed through its message channel.
            if target is not None:
                record["named"] = os.path.basename(written) in output
            record["message"] = lines[-1] if lines else ""
        return record


def made_app_state(args):
    """The AppState a first run of the runtime writes for the project."""
    with tempfile.TemporaryDirectory(prefix="vrn-mutation-") as work:
        project = os.path.join(work, "project")
        shutil.copytree(args.project, project, ignore=shutil.ignore_patterns("data"))
        os.makedirs(os.path.join(project, "data"), exist_ok=True)
        run = os.path.join(work, "run")
        os.mkdir(run, 0o700)
        environment = dict(os.environ, XDG_RUNTIME_DIR=run, TMPDIR=work, HMI_DISPLAY="headless")
        subprocess.run([args.vrn, "-project", project, "-readonly", "1"], cwd=work, env=environment,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=args.timeout)
        path = os.path.join(project, "data", "AppState")
        if os.path.isfile(path):
            with open(path, "rb") as f:
                return f.read()
    return None


SCREEN_NAME_TABLE_COUNT = 470
SCREEN_NAME_TABLE_POSITION = 472
SCREEN_NAME_RECORD_SIZE = 16
SCREEN_KIND_OFFSET = 54
# Project value type by value type code: the inverse of the runtime's project-type table.
VALUE_TYPES_BY_PROJECT_TYPE = (2, 1, 7, 3, 8, 4, 9, 5, 10, 6, 11, 12, 13)


def is_popup_screen(relative, data):
    """A keyboard or dialog: a screen file in a folder below its family's folder (a system
    screen), or one whose header names a kind other than a main screen's or a container's. The
    runtime reads a dialog only when it is opened, and refuses it as a start screen."""
    parts = relative.split("/")
    if not relative.lower().endswith(".scr") or len(parts) < 4 or parts[1] != "mgf":
        return False
    return len(parts) == 5 or (len(data) > SCREEN_KIND_OFFSET and data[SCREEN_KIND_OFFSET] not in (0, 1))


def screen_ids_by_name(project_file):
    """The screen name table of the project file: screen id by file name."""
    count = int.from_bytes(project_file[SCREEN_NAME_TABLE_COUNT:SCREEN_NAME_TABLE_COUNT + 2], "little")
    position = u32(project_file, SCREEN_NAME_TABLE_POSITION)
    ids = {}
    for i in range(count):
        record = project_file[position + i * SCREEN_NAME_RECORD_SIZE:position + (i + 1) * SCREEN_NAME_RECORD_SIZE]
        if len(record) < SCREEN_NAME_RECORD_SIZE:
            break
        text, length = u32(record, 4), int.from_bytes(record[8:10], "little")
        name = project_file[text:text + max(length - 1, 0)].decode("utf-8", "replace")
        ids[name] = u32(record, 0)
    return ids


def preloading_companion(companion, screen_id, kind):
    """The prefetch file with every entry (of every main screen) set to preload screen_id as a
    pop-up of the given value type: whichever screen the runtime shows first reads it at once."""
    data = bytearray(companion)
    project_type = VALUE_TYPES_BY_PROJECT_TYPE.index(kind) if kind in VALUE_TYPES_BY_PROJECT_TYPE else kind
    for offset in range(FILE_HEADER_SIZE, len(data) - 3, 4):
        data[offset:offset + 4] = screen_id.to_bytes(2, "little") + bytes((project_type, 1))
    return bytes(data)


def preload_setup(args, original, target):
    """(prefetch file name, its preloading bytes) for a keyboard or dialog target; None otherwise."""
    relative, bytes_of_target = target
    if args.no_preload or not is_popup_screen(relative, bytes_of_target):
        return None
    name = relative.split("/")[-1]
    screen_id = screen_ids_by_name(original).get(name)
    if screen_id is None:
        sys.exit("%s is not in the project's screen name table" % relative)
    companions = [n for n in os.listdir(os.path.join(args.project, "appl")) if n.lower().endswith(".spf")]
    if len(companions) != 1:
        sys.exit("the project folder must hold exactly one prefetch file to preload %s" % relative)
    with open(os.path.join(args.project, "appl", companions[0]), "rb") as f:
        companion = f.read()
    if len(companion) <= FILE_HEADER_SIZE:
        sys.exit("the prefetch file %s lists no screen to preload %s from" % (companions[0], relative))
    kind = bytes_of_target[SCREEN_KIND_OFFSET]
    return companions[0], preloading_companion(companion, screen_id, kind)


def language_of(relative):
    """The language number of a language file "appl/lang/*_NN.xml"; None for another file."""
    match = re.fullmatch(r"appl/lang/.*_(\d{2,})\.xml", relative, re.IGNORECASE)
    return int(match.group(1)) if match else None


def app_state_in_language(args, language):
    """The AppState of a first run with the stored language set to language, so that the runtime
    starts in it and reads its texts."""
    if args.app_state is None:
        args.app_state = made_app_state(args)
        if args.app_state is None:
            sys.exit("no AppState: the runtime wrote none for the project")
    lines, section = [], b""
    for line in args.app_state.split(b"\n"):
        if line.startswith(b"["):
            section = line.strip()
        elif section == b"[General]" and line.startswith(b"Language="):
            line = b"Language=%d" % language
        lines.append(line)
    return b"\n".join(lines)


def placed(args, relative, data):
    """Where a damaged file goes: a main screen (a screen file directly in its family's folder)
    takes the place of the start screen given with --start-screen, so that the runtime reads and
    draws it at once; a screen it reaches only when the operator goes there would otherwise stay
    unread for the whole run. A keyboard or dialog stays in its place: it is preloaded."""
    parts = relative.split("/")
    main_screen = relative.lower().endswith(".scr") and len(parts) == 4 and parts[1] == "mgf" and \
        not is_popup_screen(relative, data)
    return args.start_screen if (main_screen and args.start_screen) else relative


def other_files(args):
    """The (path below the project folder, bytes) of every file the copies damage."""
    relatives = list(args.file or [])
    if args.all_files:
        appl = os.path.join(args.project, "appl")
        for folder, _, files in sorted(os.walk(os.path.join(appl, "mgf"))):
            relatives += [os.path.relpath(os.path.join(folder, n), args.project) for n in sorted(files)
                          if n.lower().endswith(".scr")]
        relatives += ["appl/lang/" + n for n in sorted(os.listdir(os.path.join(appl, "lang")))
                      if n.lower().endswith(".xml")]
        relatives += ["appl/vrn.ini", "data/AppState"]
    targets = []
    for relative in relatives:
        path = os.path.join(args.project, *relative.split("/"))
        if os.path.isfile(path):
            with open(path, "rb") as f:
                targets.append((relative, f.read()))
        elif relative == "data/AppState":
            made = made_app_state(args)
            if made is not None:
                targets.append((relative, made))
            else:
                print("no AppState: the runtime wrote none for the project", file=sys.stderr)
        elif relative == "appl/vrn.ini":
            targets.append((relative, b"[Performance]\nScreenCacheMaxCount=-1\nOverlapCheck=1\n"
                                      b"[Scheduler]\nStrategy=2\nQuantumVisualization=100\n"))
        else:
            sys.exit("no file %s below the project folder" % relative)
    return targets


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vrn", required=True)
    parser.add_argument("--project", required=True, help="project folder whose appl/ holds one project file")
    parser.add_argument("--copies", type=int, default=1150)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--output-tail", type=int, default=3000, help="characters of a failure's output kept")
    parser.add_argument("--keep", help="folder for the damaged files of the failures")
    parser.add_argument("--only", type=int, action="append", help="run only this copy (repeatable)")
    parser.add_argument("--inputs", help="run the project files in this folder as they are (a fuzzer's "
                        "findings or corpus) instead of damaged copies")
    parser.add_argument("--comm-ini", help="the project's comm.ini in place of its own")
    parser.add_argument("--messages", action="store_true", help="print the message of every acceptable exit 2")
    parser.add_argument("--file", action="append", help="damage this file below the project folder (repeatable)")
    parser.add_argument("--settle", type=float, default=8,
                        help="seconds a whole run (--file, --all-files) shows its screen before -quit")
    parser.add_argument("--start-screen", help="the start screen's file below the project folder (such as "
                        "appl/mgf/Local/Overview.scr): a damaged main screen is written in its place")
    parser.add_argument("--debug-log", action="store_true", help="run with -debug and count the system messages "
                        "of the debug log as output (those posted after the boot log)")
    parser.add_argument("--no-preload", action="store_true", help="leave the prefetch file as it is: a damaged "
                        "keyboard or dialog is then read only if the start screen links it")
    parser.add_argument("--all-files", action="store_true",
                        help="damage every screen, keyboard and language file, vrn.ini and AppState")
    args = parser.parse_args()
    args.app_state = None
    args.vrn = os.path.abspath(args.vrn)
    args.project = os.path.abspath(args.project)
    if args.comm_ini:
        args.comm_ini = os.path.abspath(args.comm_ini)

    names = [n for n in os.listdir(os.path.join(args.project, "appl")) if n.lower().endswith(".vpj")]
    if len(names) != 1:
        sys.exit("the project folder must hold exactly one project file")
    with open(os.path.join(args.project, "appl", names[0]), "rb") as f:
        original = f.read()

    if args.inputs:
        folder = args.inputs
        args.inputs = sorted(os.path.join(folder, n) for n in os.listdir(folder)
                             if os.path.isfile(os.path.join(folder, n)))
        args.copies = len(args.inputs)

    targets = other_files(args) if (args.file or args.all_files) else [None]
    if any(target is not None and language_of(target[0]) is not None for target in targets):
        app_state_in_language(args, 0)  # made once, before the copies run side by side
    jobs = [(target, n) for target in targets for n in (args.only or range(args.copies))]

    outcomes = {}
    failures = []
    messages = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for record in pool.map(lambda job: run_copy(args, original, names[0], job[1], job[0]), jobs):
            key = record.get("failure") or "exit %s" % record["exit"]
            outcomes[key] = outcomes.get(key, 0) + 1
            if "failure" in record:
                failures.append(record)
            elif record["exit"] == 2:
                messages[record["message"]] = messages.get(record["message"], 0) + 1
            if record.get("named"):
                outcomes["with a message naming the file"] = outcomes.get("with a message naming the file", 0) + 1

    for record in failures:
        print(json.dumps(record))
    if args.messages:
        for text, count in sorted(messages.items(), key=lambda item: -item[1]):
            print("%5d  %s" % (count, text))
    print("%d %s, seed %d: %s" % (len(jobs), "inputs" if args.inputs else "copies", args.seed,
                                      ", ".join("%s %d" % item for item in sorted(outcomes.items()))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
