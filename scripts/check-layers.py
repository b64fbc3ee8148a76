#!/usr/bin/env python3
"""Fails, naming file and line, when a file in Classes/ or engine/ includes a
layer its row in Classes/layers.txt does not allow, or a system header of a
group (SDL, GL, EGL, curl, JNI, fontconfig, freetype, png, zip, POSIX sockets,
POSIX files) its row does not list, or calls a POSIX socket or C file function
(the socket and file groups) its row does not list. The same table decides what
Classes/CMakeLists.txt links.

    scripts/check-layers.py [--table FILE] [ROOT]

ROOT defaults to the repository, FILE to ROOT/Classes/layers.txt."""

import os
import re
import sys

HEADER_GROUPS = [
    ("sdl", re.compile(r"^SDL")),
    ("gl", re.compile(r"^(GLES|GL/)")),
    ("egl", re.compile(r"^EGL/")),
    ("curl", re.compile(r"^curl/")),
    ("jni", re.compile(r"^jni\.h$")),
    ("fontconfig", re.compile(r"^fontconfig/")),
    ("freetype", re.compile(r"^(ft2build\.h$|freetype/)")),
    ("png", re.compile(r"^(png\.h$|libpng)")),
    ("zip", re.compile(r"^zip\.h$")),
    ("socket", re.compile(r"^(sys/socket\.h|sys/un\.h|netdb\.h|netinet/|arpa/|poll\.h$|sys/select\.h)")),
    ("file", re.compile(r"^(unistd\.h|fcntl\.h|sys/stat\.h|dirent\.h|sys/mman\.h)$")),
]
# Calls that reach the OS's sockets and files past the platform services. The
# socket calls are matched written with "::" (a member called send or close is
# not one); the C file calls also plain or with "std::".
CALL_GROUPS = [
    (
        "socket",
        re.compile(
            r"(?<![\w:])::(socket|connect|accept|bind|listen|recv|recvfrom|send|sendto|shutdown|"
            r"setsockopt|getaddrinfo|poll|select)\s*\("
        ),
    ),
    (
        "file",
        re.compile(
            r"(?<![\w.>])(?:std::|::)?(fopen|freopen|fdopen|tmpfile)\s*\("
            r"|(?<![\w:])(?:std::|::)(rename|unlink|open|close|fsync|stat|opendir|mkdir)\s*\("
            # remove(path) takes one argument; the algorithm std::remove takes three.
            r"|(?<![\w:])(?:std::|::)(remove)\s*\([^,;]*\)\s*[;)]"
        ),
    ),
]
LINE_COMMENT = re.compile(r"//.*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CHECKED_ROOTS = ("Classes", "engine")


def read_table(path):
    rows = {}  # folder -> (target, uses, headers)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            left, _, right = line.partition("|")
            words = left.split()
            if len(words) < 3:
                sys.exit(f"{path}:{number}: a row is: target folder uses... | headers...")
            target, folder, uses = words[0], words[1].rstrip("/"), [w for w in words[2:] if w != "-"]
            headers = [w for w in right.split() if w != "-"]
            rows[folder] = (target, set(uses), headers)
    return rows


def owner(rows, path):
    """The row whose folder holds PATH (longest folder wins), or None."""
    best = None
    for folder in rows:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def included_folder(rows, name):
    # Game headers are included from Classes/ ("records/X.h"), the rest from
    # the repository root ("engine/core/X.h", "Classes/shell/X.h").
    for candidate in ("Classes/" + name, name):
        folder = owner(rows, candidate)
        if folder:
            return folder
    return None


def header_allowed(headers, group, filename):
    for h in headers:
        g, _, only = h.partition(":")
        if g == group and (not only or only == filename):
            return True
    return False


def check(root, rows):
    faults = []
    for top in CHECKED_ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, filename), root)
                folder = owner(rows, path)
                if folder is None:
                    faults.append(f"{path}:1: this folder is in no layer of the table")
                    continue
                target, uses, headers = rows[folder]
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            code = LINE_COMMENT.sub("", line)
                            for group, pattern in CALL_GROUPS:
                                call = pattern.search(code)
                                if call and not header_allowed(headers, group, filename):
                                    name = next(g for g in call.groups() if g)
                                    faults.append(f"{path}:{number}: {target} may not call {name}() ({group})")
                            continue
                        kind, name = m.groups()
                        if kind == "<":
                            for group, pattern in HEADER_GROUPS:
                                if pattern.search(name) and not header_allowed(headers, group, filename):
                                    faults.append(f"{path}:{number}: {target} may not include <{name}> ({group})")
                            continue
                        if "/" not in name:
                            continue  # a header beside this file
                        other = included_folder(rows, name)
                        if other is None:
                            faults.append(f'{path}:{number}: {target} includes "{name}", which is in no layer')
                            continue
                        other_target = rows[other][0]
                        if other_target != target and other_target not in uses:
                            allowed = " ".join(sorted(uses)) or "nothing"
                            faults.append(
                                f'{path}:{number}: {target} may not include "{name}" ({other_target}); '
                                f"it may use {allowed}"
                            )
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    table = None
    args = argv[1:]
    if args[:1] == ["--table"]:
        table = args[1]
        args = args[2:]
    if args:
        root = args[0]
    rows = read_table(table or os.path.join(root, "Classes", "layers.txt"))
    faults = check(root, rows)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or call(s) cross the layers of the table")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
