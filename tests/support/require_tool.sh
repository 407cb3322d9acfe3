# Sourced by the shell tests: the rule of tests/support/require_tool.h for
# tools a script needs. Without the tool the script skips (exit code 77,
# which ctest counts as a skip, and a "SKIPPED: reason" line for make test's
# summary); under CI (CI set and not empty) it fails instead.
require_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  tool_missing "$1"
}

# The same for what is not a command: tool_missing "root privileges".
tool_missing() {
  if [ -n "${CI:-}" ]; then
    echo "FAILED: $1 is missing; CI is set, so this test fails instead of skipping"
    exit 1
  fi
  echo "SKIPPED: $1 is missing, so this test did not run"
  exit 77
}
