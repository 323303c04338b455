# Sanitizer settings for running the instrumented builds (build-asan/, build-fuzz/).
# ./test.sh sources this; source it by hand before running their programs directly:
#   . tests/sanitizers/env.sh && build-asan/tests/csv/fulgara_csv_tests
_fulgara_sanitizers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Every report ends the process with an error, so the test that caused it fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Only leaks that third-party libraries leave at exit are suppressed (see lsan.supp).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$_fulgara_sanitizers_dir/lsan.supp:print_suppressions=0}
unset _fulgara_sanitizers_dir
