#!/usr/bin/env bash
# Builds the shipped programs of each given preset twice, from two clean exports of the commit
# HEAD in two folders of different path lengths, and fails unless both builds give the same bytes.
# Prints each program's SHA-256, so that anyone who builds the same commit can compare.
#   tools/check-reproducible.sh windows windows-x86
# Files not committed never reach these builds (a note says when the working tree has some). A
# build that fails is reported as a failed build, with the end of its log. JOBS (default 3) is
# each build's -j.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  echo "usage: tools/check-reproducible.sh PRESET... (e.g. windows windows-x86): no preset named, nothing checked" >&2
  exit 2
fi

programs=(Gravelin.exe Kestrow.exe)
jobs=${JOBS:-3}
work=build/reproducible
# Two trees whose paths differ in length, so that a source or build path that reaches a binary shows.
trees=("$work/first" "$work/second-source-tree")
commit=$(git rev-parse HEAD)

export_head() {
  local tree=$1
  rm -rf "$tree"
  mkdir -p "$tree"
  git archive --format=tar "$commit" | tar -xf - -C "$tree"
}

# build_preset TREE PRESET: builds the two programs; on failure says so and shows the log's end.
build_preset() {
  local tree=$1 preset=$2 log=$1/build-$2.log
  if (cd "$tree" &&
    cmake --preset "$preset" -DRUN_WINDOWS_PROGRAMS=OFF &&
    cmake --build --preset "$preset" -j "$jobs" --target Gravelin Kestrow) >"$log" 2>&1; then
    return 0
  fi
  echo "BUILD FAILED: $preset in $tree (log: $log); nothing compared for $preset. Its last lines:" >&2
  tail -n 20 "$log" >&2
  return 1
}

compare_preset() {
  local preset=$1 differs=0 program
  for program in "${programs[@]}"; do
    local first=${trees[0]}/build/$preset/bin/$program second=${trees[1]}/build/$preset/bin/$program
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

echo "commit $commit, exported twice: ${trees[*]}"
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  echo "note: the working tree has changes that are not committed; they are not in these builds"
fi
for tree in "${trees[@]}"; do export_head "$tree"; done

failed=0
for preset in "$@"; do
  printf '\n%s:\n' "$preset"
  built=1
  for tree in "${trees[@]}"; do
    build_preset "$tree" "$preset" || { built=0; break; }
  done
  if [ $built -eq 0 ]; then
    failed=1
    continue
  fi
  compare_preset "$preset" || failed=1
done
if [ $failed -eq 0 ]; then
  echo "reproducible: both builds of each program are byte-identical"
fi
exit $failed
