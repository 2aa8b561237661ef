#!/usr/bin/env python3
"""Lists every #include and every library link that points sideways or up the layers.

The layers are the fenced block under "## Layers, bottom to top" in ARCHITECTURE.md, one line
per layer, bottom first. A folder may include and link only folders of the lines above its own.
The top-level CMakeLists.txt must add the folders in the same order. Exits 1 on any finding.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_layers():
    text = open(os.path.join(ROOT, "ARCHITECTURE.md"), encoding="utf-8").read()
    section = text.split("## Layers, bottom to top", 1)[1]
    block = section.split("```", 2)[1]
    rows = [line.split() for line in block.splitlines()[1:] if line.strip()]
    return {folder: level for level, row in enumerate(rows) for folder in row}, rows


def folder_of(path, layers):
    best = None
    for folder in layers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check_includes(layers, findings):
    include = re.compile(r'\s*#\s*include\s*"([^"]+)"')
    for folder in layers:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, ROOT)
                if folder_of(rel, layers) != folder:
                    continue  # a sub-folder that is a layer folder of its own
                for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    match = include.match(line)
                    if not match:
                        continue
                    target = folder_of(match.group(1), layers)
                    if target and target != folder and layers[target] >= layers[folder]:
                        findings.append(f"{rel}:{number}: includes {match.group(1)} "
                                        f"({target} is not below {folder})")


def library_names(layers):
    names = {}
    for folder in layers:
        cmake = os.path.join(ROOT, folder, "CMakeLists.txt")
        if os.path.exists(cmake):
            match = re.search(r"hmi_add_library\(\s*(\w+)", open(cmake).read())
            if match:
                names[match.group(1)] = folder
    return names


def check_links(layers, findings):
    names = library_names(layers)
    for name, folder in names.items():
        text = open(os.path.join(ROOT, folder, "CMakeLists.txt")).read()
        call = re.search(r"hmi_add_library\(([^)]*)\)", text).group(1)
        for dep in re.findall(r"\bhmi_\w+", call)[1:]:
            target = names.get(dep)
            if target and layers[target] >= layers[folder]:
                findings.append(f"{folder}/CMakeLists.txt: {name} links {dep} "
                                f"({target} is not below {folder})")


def check_order(rows, findings):
    text = open(os.path.join(ROOT, "CMakeLists.txt")).read()
    listed = re.search(r"set\(HMI_FOLDERS([^)]*)\)", text).group(1).split()
    expected = [folder for row in rows for folder in row]
    if listed != expected:
        findings.append("CMakeLists.txt: HMI_FOLDERS is not the layer order of ARCHITECTURE.md")


def main():
    layers, rows = read_layers()
    findings = []
    check_includes(layers, findings)
    check_links(layers, findings)
    check_order(rows, findings)
    for finding in findings:
        print(finding)
    if findings:
        print(f"{len(findings)} upward or sideways reference(s)", file=sys.stderr)
        return 1
    print(f"layers: {len(rows)} layers, {len(layers)} folders, every reference looks down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
