#!/bin/sh
# Runs a test program in a folder of its own, so that test programs can run
# side by side in any order: whatever a test writes beside its program (the
# Resources tree, saved games, level files) lands in that folder, never in
# the build's shared bin/ folder, which other tests (the asset check among
# them) read meanwhile. The folder holds a hard link to the program (its
# executable directory is then the folder), a copy of the generated
# Resources tree and links to the other programs; it is removed afterwards.
#
#   run-in-own-folder.sh <program> [arguments...]
set -u
program="$1"
shift
bin="$(cd "$(dirname "$program")" && pwd)"
name="$(basename "$program")"
root="$(dirname "$bin")/test-folders"
mkdir -p "$root" || exit 1
own="$(mktemp -d "$root/$name.XXXXXX")" || exit 1
trap 'rm -rf "$own"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for entry in "$bin"/*; do
  base="$(basename "$entry")"
  if [ "$base" = "$name" ]; then
    ln "$entry" "$own/$base" 2>/dev/null || cp "$entry" "$own/$base" || exit 1
  elif [ "$base" = Resources ]; then
    cp -R "$entry" "$own/Resources" || exit 1
  elif [ -f "$entry" ]; then
    ln -s "$entry" "$own/$base"
  fi
done
cd "$own" || exit 1
"./$name" "$@"
