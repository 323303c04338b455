#!/usr/bin/env bash
# Configures (once) and builds one build folder with Ninja through ccache.
#
#   scripts/build.sh [ninja args]           build/       program, tests, benchmarks (Release)
#   FULGARA_VARIANT=asan scripts/build.sh   build-asan/  tests under AddressSanitizer and
#                                                        UndefinedBehaviorSanitizer (gcc),
#                                                        all but the windows' tests
#   FULGARA_VARIANT=fuzz scripts/build.sh   build-fuzz/  the libFuzzer programs only (clang)
#
# BUILD_DIR overrides the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
VARIANT=${FULGARA_VARIANT:-release}

# Paths under the tree are hashed relative to it, so every worktree and every fresh clone
# on this machine reuses the same cached objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# The instrumented builds carry line tables; without this ccache would hash the build
# folder's absolute path into them and no other clone could reuse them.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Lets ccache reuse objects built with the precompiled Qt headers.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

TARGET=()
case "$VARIANT" in
  release)
    BUILD_DIR=${BUILD_DIR:-build}
    CONFIG=(-DCMAKE_BUILD_TYPE=Release -DFULGARA_WERROR=ON)
    ;;
  asan)
    BUILD_DIR=${BUILD_DIR:-build-asan}
    # Unoptimised: it compiles almost twice as fast as -O1, and the tests it runs spend
    # their time in SQLite, sockets and the sanitizers' own checks rather than our code.
    CONFIG=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -DNDEBUG"
      -DFULGARA_WERROR=ON -DFULGARA_BUILD_BENCH=OFF -DFULGARA_GUI=OFF
      "-DFULGARA_SANITIZE=address;undefined")
    ;;
  fuzz)
    BUILD_DIR=${BUILD_DIR:-build-fuzz}
    # The gcc build holds the warnings line; clang's extra warnings in code owned
    # elsewhere must not stop the fuzzers from building.
    CONFIG=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" -DFULGARA_WERROR=OFF
      -DFULGARA_BUILD_TESTS=OFF -DFULGARA_BUILD_BENCH=OFF -DFULGARA_FUZZ=ON)
    TARGET=(--target fulgara_fuzzers)
    ;;
  *)
    echo "error: unknown FULGARA_VARIANT '$VARIANT' (release, asan or fuzz)" >&2
    exit 2
    ;;
esac

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${CONFIG[@]}"
fi
cmake --build "$BUILD_DIR" "${TARGET[@]}" -- "$@"
