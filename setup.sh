#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorlin, builds it, and starts the editor or runs every test.
#   ./setup.sh start   install what is needed, build, start the editor
#   ./setup.sh test    install what is needed, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${QUORLIN_BUILD_DIR:-build}
# The same native code built with the address and undefined-behaviour sanitizers (test only).
ASAN_BUILD_DIR=${QUORLIN_ASAN_BUILD_DIR:-build-asan}

APT_PACKAGES=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libarchive-dev libpng-dev zlib1g-dev
  nlohmann-json3-dev libgtest-dev googletest
  nodejs npm
  xvfb xauth x11-utils libx11-dev libxtst-dev libxfixes-dev libxdamage-dev webkit2gtk-driver chromium imagemagick locales zip
  fonts-wqy-microhei
  clang libclang-rt-14-dev
  clang-tidy clang-format
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node 20 or newer may come from elsewhere than Debian's package; then its npm is used as it is.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
  fi
  local wanted=()
  for p in "${missing[@]}"; do [ -n "$p" ] && wanted+=("$p"); done
  if [ ${#wanted[@]} -gt 0 ]; then
    echo "Installing system packages: ${wanted[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${wanted[@]}"
  fi
  if [ -L node_modules ]; then
    # npm ci would empty the folder the link points to, which another checkout may be using.
    echo "node_modules is a link: using it as it is, without reinstalling"
  elif [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "Installing page libraries and test tools (npm ci)"
    npm ci --no-audit --no-fund
  fi
}

# Line tables are all the debug information a crash report needs; the rest only slows the build.
# Arguments go to cmake (the test run makes any compiler warning fail this build).
build() {
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# Unoptimised: it builds in a third of the time and the sanitizers find the same faults. Line tables
# are all the debug information their reports need. Built with clang: its instrumented code builds in a
# sixth less time than GCC's, and its tests run faster; its warnings add to those of the GCC build above.
# Each target's sources are compiled as one (a unity build): the shared headers are read once a target,
# which halves this build's processor time. Any compiler warning fails this build.
build_sanitized() {
  cmake -S . -B "$ASAN_BUILD_DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DQUORLIN_ASAN=ON -DQUORLIN_WARNINGS_AS_ERRORS=ON >/dev/null
  # The test programs only: the programs themselves and their packed page are built, warning-free, above.
  cmake --build "$ASAN_BUILD_DIR" --target native_tests -j"$(nproc)"
}

start_editor() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the editor inside a virtual X display (Xvfb), where it is not visible."
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$BUILD_DIR/quorlin_app" "$@"
  fi
  exec "$BUILD_DIR/quorlin_app" "$@"
}

# Runs "$@" and says how long it took.
timed() {
  local started=$SECONDS status=0
  "$@" || status=$?
  echo "   ($((SECONDS - started)) s)"
  return $status
}

native_tests() {
  # Tests that need a window get a virtual display of their own.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir "$1" --output-on-failure -j"$(nproc)"
}

# Prints the files given after the array named $1 with those it lists first, in its order; the rest as they come.
longest_first() {
  local -n first=$1
  shift
  local file
  for file in "${first[@]}"; do [[ " $* " == *" $file "* ]] && echo "$file"; done
  for file in "$@"; do [[ " ${first[*]} " == *" $file "* ]] || echo "$file"; done
  return 0
}

# The tests that start the real programs each start an X display of their own and take the first free
# ports of the programs' range, so several files can run at once where there are cores for it (a program
# under test with its web processes keeps about two busy, but much of a file's time goes in waiting for
# what the window shows). The page tests (jsdom, headless Chromium) run beside them when there are cores to
# spare. Each file's report is printed when it ends.
page_tests() {
  local programs=() pages=() plain=() file status=0
  # The browser's files take longest: they come before the plain ones.
  for file in $(find tests editor -name '*.test.mjs' -not -path '*/node_modules/*' | sort); do
    if [[ $file == tests/e2e/* ]] || grep -q "startEditor\|startXvfb\|quorlin_app\|quorlin_loader" "$file"; then
      programs+=("$file")
    elif [[ $file == *.chromium.test.mjs ]]; then
      pages+=("$file")
    else
      plain+=("$file")
    fi
  done
  pages+=("${plain[@]}")
  # The longest files of each lane start first, so that none is left running alone at the end and the lanes
  # end together: those measured longest, then for the pages the browser's before the plain ones, and for the
  # programs the rest largest first. (`node --test` would sort them by name: tools/run-tests.mjs keeps this order.)
  local longest_pages=(tests/page/libraries.chromium.test.mjs tests/page/languages.chromium.test.mjs
    tests/export/utilities.chromium.test.mjs tests/shell/accessible.chromium.test.mjs tests/model/history-truth.test.mjs
    tests/export/controls.chromium.test.mjs tests/page/start-page.chromium.test.mjs tests/canvas/patch.test.mjs
    tests/export/export.chromium.test.mjs tests/export/runtime.chromium.test.mjs
    tests/canvas/canvas-and-page.chromium.test.mjs tests/page/page.chromium.test.mjs tests/page/startup.test.mjs)
  local longest_programs=(tests/e2e/frame-fit.test.mjs tests/e2e/own-page.test.mjs tests/e2e/letting-go.test.mjs
    tests/e2e/toolbars-fit.test.mjs tests/e2e/shell-input.test.mjs tests/e2e/edits-noted.test.mjs
    tests/e2e/second-project.test.mjs tests/e2e/media.test.mjs tests/e2e/zip-import.test.mjs)
  mapfile -t pages < <(longest_first longest_pages "${pages[@]}")
  mapfile -t programs < <(longest_first longest_programs $(ls -S "${programs[@]}"))
  export QUORLIN_BUILD_DIR
  QUORLIN_BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
  # Two files of each kind at a time on eight cores (a plain page test, one processor's work, counts half), and
  # the places of a kind whose files are all done go to the other. Three of each from the start ended no
  # sooner: the suite is bound by the processors, and the more files run at once, the more processor time
  # each of them takes.
  local lanes=$(( $(nproc) / 4 ))
  local program_lanes=${QUORLIN_PROGRAM_LANES:-$(( $(nproc) >= 8 ? 2 : 1 ))}
  local places=$(( lanes + program_lanes ))
  if [ "$lanes" -lt 1 ]; then
    lanes=1
    places=1
  fi
  # QUORLIN_PROGRAM_CPUS=0,1 squeezes the programs under test onto those processors, to show that the
  # result does not depend on the machine's speed.
  if [ -n "${QUORLIN_PROGRAM_CPUS:-}" ]; then
    echo "   (the end-to-end files run on processors $QUORLIN_PROGRAM_CPUS only)"
  fi
  node tools/run-tests.mjs "$places" "$lanes" "$program_lanes" "${pages[@]}" -- "${programs[@]}" || status=1
  return $status
}

# ESLint over the page and the scripts it writes into exported pages; any finding fails, and so does
# code not laid out as tools/format lays it out.
page_lint() {
  node tools/lint-page.mjs && tools/format --check
}

# clang-tidy over the native code; any finding fails.
native_lint() {
  tools/lint-native.sh "$BUILD_DIR"
}

# Both, the page's checks beside clang-tidy; their report follows the native one.
lint() {
  local report pid status=0
  report=$(mktemp)
  page_lint >"$report" 2>&1 &
  pid=$!
  native_lint || status=1
  wait "$pid" || status=1
  cat "$report"
  rm -f "$report"
  return $status
}

# Runs "$@" as the phase named $1, keeping its output, so that a failure is named again at the end
# of a long run, where a CI log is read first.
phase() {
  local name=$1 log status=0
  shift
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    {
      echo "   $name failed:"
      # Each failing test with the first lines of its error, failing CTest cases, compiler findings.
      awk '
        /# SKIP/ { next }
        /^[[:space:]]*(not )?ok [0-9]+ / { grab = 0; cont = 0 }
        /^[[:space:]]*not ok [0-9]+ / { print; grab = 1; next }
        grab && /^[[:space:]]*(error|expected|actual):/ { print; cont = 1; lines = 0; next }
        grab && cont && /^[[:space:]]*(code|stack|name|operator|failureType|location|duration_ms|generatedMessage):/ { cont = 0 }
        grab && cont && lines < 6 && !/^[[:space:]]*(\.\.\.|---)$/ { print; lines++; next }
        /^[[:space:]]+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run|Child aborted)\)|^[^ :]+:[0-9]+(:[0-9]+)?: / { print }
      ' "$log" | sed 's/^\s*/     /' | head -80 || true
    } >>"$FAILURES"
  fi
  rm -f "$log"
  return $status
}

# The native tests, the page and end-to-end tests and, at a lower priority, the rest (clang-tidy, the
# sanitized build with its tests, and fuzzing) all start once the build is done. The rest is
# one chain, not several: the suite is bound by the processors, and more work at once only slows the tests of
# the real window. Fuzzing alone runs beside the chain: it keeps one processor busy for its whole run, and left
# at the chain's end it would run alone there. The native tests and the chain keep their reports, which follow
# the tests' own; a failure is named at the end.
SIDE_NICE=10

# Waits for a job that keeps its report in the file $2 (and its failures in $2.failures), then prints the
# report and adds the failures to the run's.
collect() {
  local status=0
  wait "$1" || status=1
  cat "$2"
  cat "$2.failures" >>"$FAILURES" 2>/dev/null || true
  rm -f "$2" "$2.failures"
  return $status
}

# The page's lint needs no build: started at the chain's priority as soon as the packages are in, it runs in
# what the build leaves idle. Its report comes before the chain's.
start_page_lint() {
  PAGE_LINT=$(mktemp)
  (
    renice -n "$SIDE_NICE" -p "$BASHPID" >/dev/null
    FAILURES=$PAGE_LINT.failures
    echo "== lint (ESLint over the page, the code's layout; during the build)"
    phase "page lint" timed page_lint
  ) >"$PAGE_LINT" 2>&1 &
  PAGE_LINT_PID=$!
}

side_checks() {
  local status=0 fuzz fuzz_pid
  fuzz=$(mktemp)
  (
    echo "== fuzzing (the local server's connections, request parser and routes; beside the rest)"
    phase "fuzzing" timed fuzz/run.sh "${QUORLIN_FUZZ_SECONDS:-60}"
  ) >"$fuzz" 2>&1 &
  fuzz_pid=$!
  echo "== clang-tidy over the native code"
  phase "native lint" timed native_lint || status=1
  echo "== native tests under the address and undefined-behaviour sanitizers"
  phase "sanitized build and native tests" timed build_and_test_sanitized || status=1
  wait "$fuzz_pid" || status=1
  cat "$fuzz"
  rm -f "$fuzz"
  return $status
}

run_tests() {
  local status=0 native native_pid side side_pid
  TESTS_STARTED=$SECONDS
  FAILURES=$(mktemp)
  # The native tests end long before the others: started beside them, their last slow tests leave no
  # processor idle.
  native=$(mktemp)
  (
    FAILURES=$native.failures
    echo "== native tests"
    phase "native tests" timed native_tests "$BUILD_DIR"
  ) >"$native" 2>&1 &
  native_pid=$!
  side=$(mktemp)
  (
    renice -n "$SIDE_NICE" -p "$BASHPID" >/dev/null
    FAILURES=$side.failures
    side_checks
  ) >"$side" 2>&1 &
  side_pid=$!
  echo "== page and end-to-end tests (the native tests, the checks and the sanitized build run beside them; their"
  echo "   reports follow)"
  phase "page and end-to-end tests" timed page_tests || status=1
  collect "$native_pid" "$native" || status=1
  collect "$PAGE_LINT_PID" "$PAGE_LINT" || status=1
  collect "$side_pid" "$side" || status=1
  echo "== summary"
  if [ "$status" -eq 0 ]; then echo "   every phase passed"; else cat "$FAILURES"; fi
  echo "   total: $SECONDS s, of which $((SECONDS - TESTS_STARTED)) s tests"
  rm -f "$FAILURES"
  return $status
}

# An undefined-behaviour report prints the stack it was made from, as an address report does.
build_and_test_sanitized() {
  build_sanitized && UBSAN_OPTIONS=print_stacktrace=1 native_tests "$ASAN_BUILD_DIR"
}

case "${1:-}" in
  start) shift; install_packages; build; start_editor "$@" ;;
  test) install_packages; start_page_lint; build -DQUORLIN_WARNINGS_AS_ERRORS=ON; run_tests ;;
  # The lint phase alone; it needs the build's compile database and generated sources.
  lint) build; echo "== lint (ESLint over the page, clang-tidy over the native code)"; timed lint ;;
  *) echo "usage: ./setup.sh start | test | lint" >&2; exit 2 ;;
esac
