#!/usr/bin/env python3
"""Load run: the runtime on the busy demo for a long time, its memory and open files sampled.

Every writer is kept busy by the busy demo's triggers (alarms every few seconds, notes into the
user action log, trend samples with continuous saving, recipe saves, exports, "AppState"). Every
--interval seconds the run samples the process's resident memory (VmRSS) and its open file
descriptors. Histories and caches fill to their bounds during the first part of the run
(--settle, a fraction of it); after that, resident memory may not grow by more than --rss-growth
KiB, nor by more than --tail-growth KiB over the last half of that time (memory that levels off
grows less there than memory that climbs steadily), and the open files not at all. At the end the
runtime is asked to close (SIGINT) and must end with code 0. A run that passes removes its --work
folder; a failed one keeps it (the runtime's log, the project's files) for a look.

    tools/crashloop/loadrun.py --build build/release [--minutes 30] [--interval 10]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path


def sample(pid):
    rss = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--interval", type=float, default=10)
    parser.add_argument("--settle", type=float, default=0.3, help="fraction of the run in which bounds fill")
    parser.add_argument("--rss-growth", type=int, default=1024, help="KiB resident memory may grow after settling")
    parser.add_argument("--tail-growth", type=int, default=256,
                        help="KiB resident memory may grow over the last half of the time after settling")
    parser.add_argument("--fd-growth", type=int, default=2,
                        help="open files beyond those after settling (a write under way holds one)")
    parser.add_argument("--work", default="/tmp/vrn-loadrun")
    args = parser.parse_args()
    work = Path(args.work).resolve()
    code = load_run(args, work)
    if code == 0:
        shutil.rmtree(work, ignore_errors=True)
    return code


def load_run(args, work):
    build = Path(args.build).resolve()
    if work.exists():
        shutil.rmtree(work)
    (work / "run").mkdir(parents=True, mode=0o700)
    subprocess.run([str(build / "examples/demo/make_demo"), str(work / "project"), "--busy"], check=True,
                   stdout=subprocess.DEVNULL)
    env = dict(os.environ, HMI_DISPLAY="headless", VRN_DEVICE_ROOT=str(work / "device"),
               XDG_RUNTIME_DIR=str(work / "run"))
    command = [str(build / "app/vrn"), "-project", str(work / "project")]
    with open(work / "vrn.log", "wb") as log:
        process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT, cwd=work)

    samples = []
    end = time.monotonic() + args.minutes * 60
    started = time.monotonic()
    print("seconds  rss_kib  fds", flush=True)
    while time.monotonic() < end:
        time.sleep(args.interval)
        if process.poll() is not None:
            print(f"FAILED: the runtime ended by itself with code {process.returncode} (see {work / 'vrn.log'})")
            return 1
        rss, fds = sample(process.pid)
        samples.append((time.monotonic() - started, rss, fds))
        print(f"{samples[-1][0]:7.0f}  {rss:7d}  {fds:3d}", flush=True)

    process.send_signal(signal.SIGINT)
    try:
        code = process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        print("FAILED: the runtime did not close within 60 s of the close request")
        return 1
    if code != 0:
        print(f"FAILED: the runtime ended with code {code} after the close request (see {work / 'vrn.log'})")
        return 1

    settled = [s for s in samples if s[0] >= args.settle * args.minutes * 60]
    if len(settled) < 2:
        print("too few samples after settling to judge growth")
        return 0
    growth = settled[-1][1] - min(s[1] for s in settled)
    fd_growth = settled[-1][2] - min(s[2] for s in settled)
    rate = growth / max(settled[-1][0] - settled[0][0], 1)
    middle = (settled[0][0] + settled[-1][0]) / 2
    tail = [s for s in settled if s[0] >= middle]
    tail_growth = tail[-1][1] - min(s[1] for s in tail)
    print(f"after settling: resident memory {settled[0][1]} -> {settled[-1][1]} KiB "
          f"(+{growth} KiB, {rate:.2f} KiB/s; +{tail_growth} KiB in the last half), "
          f"open files {settled[0][2]} -> {settled[-1][2]}")
    if growth > args.rss_growth or tail_growth > args.tail_growth or fd_growth > args.fd_growth:
        print("FAILED: memory or open files still grow after the bounds filled")
        return 1
    print("flat after settling")
    return 0


if __name__ == "__main__":
    sys.exit(main())
