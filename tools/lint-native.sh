#!/usr/bin/env bash
# clang-tidy over the native code, with the checks of .clang-tidy, on every project source the build's
# compile database lists but the tests' (generated sources live in the build folder and are left out)
# and on the project headers they include. Prints each finding once and exits 1 when there is any.
#
#   tools/lint-native.sh [BUILD_DIR]      (default: $QUORLIN_BUILD_DIR, else build)
#
# The build folder must have been configured (the top CMakeLists.txt exports compile_commands.json).
# Sources are checked in parallel, one clang-tidy per core.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-${QUORLIN_BUILD_DIR:-build}}
DATABASE="$BUILD_DIR/compile_commands.json"
if [ ! -f "$DATABASE" ]; then
  echo "lint-native: no $DATABASE (configure the build first)" >&2
  exit 2
fi
REPO=$(pwd)
BUILD_ABS=$(cd "$BUILD_DIR" && pwd)

# The database's C and C++ sources that lie in this checkout and outside the build folder. The tests'
# own sources are left out: they took half of clang-tidy's time, and both compilers' warnings (which fail
# the test run's builds) and the sanitized run of the tests check them.
mapfile -t SOURCES < <(node -e '
  const [database, repo, build] = process.argv.slice(1);
  const files = new Set(require(database).map((entry) => require("path").resolve(entry.directory, entry.file)));
  for (const file of [...files].sort()) {
    if (file.startsWith(repo + "/") && !file.startsWith(build + "/") && !file.includes("/tests/") && /\.(c|cc|cpp)$/.test(file)) console.log(file);
  }' "$REPO/$DATABASE" "$REPO" "$BUILD_ABS")
if [ ${#SOURCES[@]} -eq 0 ]; then
  echo "lint-native: $DATABASE lists no project source" >&2
  exit 2
fi

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
started=$SECONDS
status=0
printf '%s\0' "${SOURCES[@]}" |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$BUILD_DIR" --quiet \
    --header-filter="^$REPO/(host|Loader|runtime|common|bench|fuzz)/" >"$OUT" 2>&1 || status=$?

# A header's finding comes once per source that includes it: each is printed once, relative to here.
FINDINGS=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): ' "$OUT" | sed "s|^$REPO/||" | sort -u || true)
COUNT=0
[ -n "$FINDINGS" ] && COUNT=$(printf '%s\n' "$FINDINGS" | wc -l)
if [ -n "$FINDINGS" ]; then
  # Each finding with the lines clang-tidy shows under it.
  awk -v repo="$REPO/" '
    /^\/.*:[0-9]+:[0-9]+: (warning|error): / { sub("^" repo, ""); key = $0; show = !(key in seen); seen[key] = 1 }
    /^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing/ { next }
    show { print }' "$OUT"
elif [ "$status" -ne 0 ]; then
  # clang-tidy failed without a finding to show (it could not run, or a source did not compile).
  cat "$OUT"
  COUNT=1
fi
echo "native lint: ${#SOURCES[@]} sources, $COUNT finding(s) ($((SECONDS - started)) s)"
[ "$COUNT" -eq 0 ]
