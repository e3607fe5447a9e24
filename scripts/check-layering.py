#!/usr/bin/env python3
"""Checks that every subsystem includes only what it declares.

Each src/<subsystem>/CMakeLists.txt declares `pyrdon_subsystem(<name> DEPS
...)`. Every #include "<other>/..." in that subsystem's files must name a
subsystem in its DEPS, that subsystem must stand below it in the build order
of src/CMakeLists.txt, and every declared dependency must be used: the list
is exact, so the layers a subsystem leans on can be read off one line.

Usage: check-layering.py <source root>; exits 1 and lists every breach.
"""

import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/', re.MULTILINE)
SUBSYSTEM = re.compile(r"pyrdon_subsystem\s*\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.DOTALL)
ORDER = re.compile(r"foreach\s*\(\s*sub\s+([^)]*)\)", re.DOTALL)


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
