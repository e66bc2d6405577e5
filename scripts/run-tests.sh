#!/usr/bin/env bash
# Runs every test: native (CTest), the native test programs again as built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the front end's type check
# (tsc), its structure checks (ESLint, with their planted violations), its
# layout (Prettier) and tests (Vitest), and end to end in the real window
# (WebKitWebDriver under Xvfb).
# The native, front-end and window suites run inside a private D-Bus session
# with an unlocked keyring, so credential tests use a real Secret Service
# without touching the user's own.
# Usage: scripts/run-tests.sh [build dir] [sanitized build dir]
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
sanitized_build="${2:-$build-sanitize}"
# The Node.js the install step may have brought into the build tree comes first.
export PATH="$PWD/$build/node/node_modules/.bin:$PATH"
export TAVORIN_SQLITE_VEC="$PWD/$build/vec0.so"
export TAVORIN_HEADLESS="$PWD/$build/tavorin-headless"
export TAVORIN_APP="$PWD/$build/tavorin"
status=0

echo "== native tests"
scripts/with-keyring.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1

echo "== native tests with AddressSanitizer and UndefinedBehaviorSanitizer"
if [ -f "$sanitized_build/CTestTestfile.cmake" ]; then
  # Reports go to files (each still ends its program), so a finding in a child
  # program (the headless core, the fake Ollama) fails the run even where its
  # test does not show the child's output.
  reports="$(cd "$sanitized_build" && pwd)/sanitizer-reports"
  rm -rf "$reports" && mkdir -m 1777 "$reports"
  ASAN_OPTIONS="log_path=$reports/report:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="log_path=$reports/report:print_stacktrace=1:halt_on_error=1" \
    scripts/with-keyring.sh ctest --test-dir "$sanitized_build" --output-on-failure -j "$(nproc)" || status=1
  for report in "$reports"/report.*; do
    [ -e "$report" ] || continue
    echo "-- $report"
    cat "$report"
    status=1
  done
else
  echo "no sanitized build in $sanitized_build (make test builds it)"
  status=1
fi

echo "== type check"
npx tsc --noEmit -p . || status=1

echo "== structure checks"
npx eslint ui src/shell || status=1
npx prettier --check --log-level warn "**/*.{ts,tsx,js,mjs,cjs}" || status=1
node --test scripts/lint/ || status=1

echo "== front-end tests"
scripts/with-keyring.sh npx vitest run || status=1

echo "== end-to-end tests"
scripts/with-keyring.sh xvfb-run -a -s "-screen 0 1920x1080x24" node --test --test-concurrency=1 e2e/*.test.js || status=1

exit $status
