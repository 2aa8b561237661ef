#!/usr/bin/env python3
"""Lists every line of the repository's tracked text files that cites an outside requirements
text by its numbered sections or by name, and exits 1 when there is one. The code, its
comments, tests and documents explain themselves; a citation means nothing to a reader without
that text and goes stale with it. Run by the test command."""

import re
import subprocess
import sys
from pathlib import Path

PATTERNS = [
    re.compile(r"\bParts?\s+\d+\.\d+"),
    re.compile(r"\b(?:its|the|these|those|this|that|a|each|every)\s+Parts?\b(?!\s*[(\[<:=])"),
    re.compile(r"\bspe" r"cification\b", re.IGNORECASE),
    re.compile(r"\bthe\s+spe" r"c\b", re.IGNORECASE),
    re.compile(r"\bpiece-0\d\b"),
]
SELF = Path(__file__).resolve()


def tracked_files(root: Path):
    out = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True, capture_output=True).stdout
    for name in out.decode().split("\0"):
        if name:
            yield root / name


def main() -> int:
    root = Path(__file__).resolve().parent.parent
    found = 0
    for path in tracked_files(root):
        if path.resolve() == SELF or not path.is_file() or path.is_symlink():
            continue
        data = path.read_bytes()
        if b"\0" in data[:8192]:
            continue
        for number, line in enumerate(data.decode("utf-8", "replace").splitlines(), 1):
            if any(p.search(line) for p in PATTERNS):
                print(f"{path.relative_to(root)}:{number}: {line.strip()}")
                found += 1
    if found:
        print(f"check-wording: {found} line(s) cite an outside text; say it in the code's own words")
        return 1
    print("check-wording: no citations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
