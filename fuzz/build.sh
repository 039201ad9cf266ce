#!/usr/bin/env bash
# Builds one harness per decoder with g++ under AddressSanitizer and UndefinedBehaviorSanitizer,
# each linked with the seeded mutation driver. Output: fuzz/build/fuzz_<name>.
# `extract` (the whole text road) and `images` (image export) link the core library of the
# sanitizer build in build-asan, which they make first (as scripts/test-sanitized does).
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/build
mkdir -p "$out"
flags=(-std=c++23 -O1 -g -ffp-contract=off -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wall -Wextra -Wpedantic -Isrc -Ifuzz)
common=(fuzz/driver.cpp src/core/error/error.cpp)

declare -A sources=(
  [ascii85]="src/core/codec/ascii85.cpp"
  [asciihex]="src/core/codec/asciihex.cpp"
  [runlength]="src/core/codec/runlength.cpp"
  [lzw]="src/core/codec/lzw.cpp"
  [jbig2]="src/core/codec/jbig2_reader.cpp src/core/codec/jbig2_writer.cpp"
  [ccitt]="src/core/codec/ccitt_parser.cpp src/core/codec/ccitt_decoder.cpp src/core/codec/ccitt_runs.cpp src/core/codec/ccitt_tree.cpp src/core/codec/ccitt_tables.cpp src/core/codec/ccitt_lookup.cpp src/core/utils/numfmt.cpp"
)
if (($# > 0)); then names=("$@"); else names=("${!sources[@]}" extract images); fi
core_libs=(build-asan/src/core/libveltrin_core.a -lz -lcrypto -licuuc -licui18n -ltbb -lfreetype -ldl)
if [[ " ${names[*]} " == *" extract "* || " ${names[*]} " == *" images "* ]]; then
  BUILD_DIR=build-asan VELTRIN_SANITIZE=address scripts/build -DVELTRIN_BUILD_PYTHON=OFF \
    -DVELTRIN_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
fi
pids=()
for name in "${names[@]}"; do
  # shellcheck disable=SC2086  # the source lists split on purpose
  if [[ $name == extract || $name == images ]]; then
    g++ "${flags[@]}" -o "$out/fuzz_$name" "fuzz/fuzz_$name.cpp" fuzz/driver.cpp "${core_libs[@]}" &
  else
    g++ "${flags[@]}" -o "$out/fuzz_$name" "fuzz/fuzz_$name.cpp" "${common[@]}" ${sources[$name]} &
  fi
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
((status == 0)) || { echo "a harness failed to build" >&2; exit 1; }
echo "built: ${names[*]}"
