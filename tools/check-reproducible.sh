#!/usr/bin/env bash
# Builds the shipped programs of each given preset a second time, from a copy of the source tree
# in another folder, and fails unless both builds give the same bytes. Prints each program's
# SHA-256, so that anyone who builds the same commit can compare.
#   tools/check-reproducible.sh windows windows-x86
# The first build is the preset's own (build/<preset>/bin), made before this runs.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(Gravelin.exe Kestrow.exe)
# Another path, of another length, so that a source or build path that reaches a binary shows.
second_tree=build/reproducible/second-source-tree

copy_source_tree() {
  rm -rf "$second_tree"
  mkdir -p "$second_tree"
  # The working tree as it stands (committed or not), without builds and what git ignores.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$second_tree"
}

compare_preset() {
  local preset=$1 differs=0
  printf '\n%s: second build in %s/build/%s\n' "$preset" "$second_tree" "$preset"
  (cd "$second_tree" &&
    cmake --preset "$preset" -DRUN_WINDOWS_PROGRAMS=OFF >/dev/null &&
    cmake --build --preset "$preset" --target Gravelin Kestrow >/dev/null)
  for program in "${programs[@]}"; do
    local first=build/$preset/bin/$program second=$second_tree/build/$preset/bin/$program
    if [ ! -f "$first" ]; then
      echo "missing: $first (build the $preset preset first)" >&2
      return 1
    fi
    printf '%s  %s\n' "$(sha256sum "$first" | cut -d' ' -f1)" "$preset/$program"
    if ! cmp -s "$first" "$second"; then
      echo "DIFFERS: $preset/$program: the two builds are not byte-identical:" >&2
      cmp -l "$first" "$second" | head -n 20 >&2 || true
      echo "  (first differing bytes: offset, octal value in each build)" >&2
      differs=1
    fi
  done
  return $differs
}

copy_source_tree
failed=0
for preset in "$@"; do
  compare_preset "$preset" || failed=1
done
if [ $failed -eq 0 ]; then
  echo "reproducible: both builds of each program are byte-identical"
fi
exit $failed
