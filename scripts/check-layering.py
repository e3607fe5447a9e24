#!/usr/bin/env python3
"""Checks that every subsystem includes only what it declares.

Each src/<subsystem>/CMakeLists.txt declares `pyrdon_subsystem(<name> DEPS
...)`. Every #include "<other>/..." in that subsystem's files must name a
subsystem in its DEPS, that subsystem must stand below it in the build order
of src/CMakeLists.txt, and every declared dependency must be used: the list
is exact, so the layers a subsystem leans on can be read off one line.

Platform and library headers (OpenAL, SDL, OpenGL, POSIX, Vorbis, X11) may
appear in a subsystem's headers only when those headers are private: no file
of another subsystem, of the tests or of the benchmarks includes them. Lua's header is the script layer's
public currency and stays allowed.

Usage: check-layering.py <source root>; exits 1 and lists every breach.
"""

import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s*[<"]([A-Za-z0-9_]+)/', re.MULTILINE)
SUBSYSTEM = re.compile(r"pyrdon_subsystem\s*\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.DOTALL)
ORDER = re.compile(r"foreach\s*\(\s*sub\s+([^)]*)\)", re.DOTALL)
LIBRARY_INCLUDE = re.compile(
    r'^[ \t]*#[ \t]*include\s*<((?:AL|GL|SDL2?|X11|vorbis|ogg|sys|netinet|arpa)/[^>]*|SDL[^>/]*|pthread\.h|unistd\.h|'
    r'dirent\.h|sched\.h|dlfcn\.h|fcntl\.h|netdb\.h|poll\.h)>',
    re.MULTILINE)
HEADER_SUFFIXES = {".h", ".hh", ".hpp", ".inl", ".ipp"}
QUOTED_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s*"([^"]+)"', re.MULTILINE)


def declared(cmake_file):
    """The subsystem's name and DEPS list, or None when the file declares none."""
    text = re.sub(r"#[^\n]*", "", cmake_file.read_text())
    match = SUBSYSTEM.search(text)
    if not match:
        return None
    deps, section = [], None
    for word in match.group(2).split():
        if word in ("DEPS", "LIBS"):
            section = word
        elif section == "DEPS":
            deps.append(word)
    return match.group(1), deps


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    order_match = ORDER.search((src / "CMakeLists.txt").read_text())
    if not order_match:
        print("layering: no build order found in src/CMakeLists.txt")
        return 1
    order = order_match.group(1).split()

    subsystems = {}
    for cmake_file in sorted(src.glob("*/CMakeLists.txt")):
        found = declared(cmake_file)
        folder = cmake_file.parent.name
        if found is None:
            continue
        name, deps = found
        if name != folder:
            print(f"layering: src/{folder}/CMakeLists.txt declares subsystem '{name}', not '{folder}'")
            return 1
        subsystems[name] = deps

    breaches = []
    for name, deps in sorted(subsystems.items()):
        if name not in order:
            breaches.append(f"{name}: not in the build order of src/CMakeLists.txt")
            continue
        rank = order.index(name)
        for dep in deps:
            if dep in subsystems and order.index(dep) >= rank:
                breaches.append(f"{name}: declares {dep}, which is not below it")
        used = set()
        for path in sorted((src / name).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = path.read_text(errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target == name or target not in subsystems:
                    continue
                used.add(target)
                if target not in deps:
                    line = text.count("\n", 0, match.start()) + 1
                    where = "above it" if order.index(target) > rank else "not in its DEPS"
                    breaches.append(f"{path.relative_to(root)}:{line}: includes {target} ({where})")
        for dep in deps:
            if dep in subsystems and dep not in used:
                breaches.append(f"{name}: declares {dep} but includes none of its headers")

    # Headers that carry a platform or library header must stay private.
    included_from = {}
    users = [p for folder in ("src", "tests", "bench") for p in sorted((root / folder).rglob("*"))]
    for path in users:
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root).parts
        owner = relative[1] if relative[0] == "src" else relative[0]
        for match in QUOTED_INCLUDE.finditer(path.read_text(errors="replace")):
            included_from.setdefault(match.group(1), set()).add((owner, path))
    for name in sorted(subsystems):
        for path in sorted((src / name).rglob("*")):
            if path.suffix not in HEADER_SUFFIXES or not path.is_file():
                continue
            library = LIBRARY_INCLUDE.search(path.read_text(errors="replace"))
            if not library:
                continue
            key = str(path.relative_to(src))
            for owner, user in sorted(included_from.get(key, ())):
                if owner != name:
                    breaches.append(f"{user.relative_to(root)}: includes {key}, which exposes <{library.group(1)}>; "
                                    f"keep that header inside {name}'s .cpp files or a private header")

    for breach in breaches:
        print(f"layering: {breach}")
    if breaches:
        print(f"layering: {len(breaches)} breach(es); DEPS in src/<subsystem>/CMakeLists.txt must list "
              "exactly the lower subsystems whose headers the subsystem includes")
        return 1
    print(f"layering: {len(subsystems)} subsystems include only their declared, lower dependencies")
    return 0


if __name__ == "__main__":
    sys.exit(main())
