#!/usr/bin/env bash
# compile_fail_test.sh SOURCE COMPILER FLAGS...: SOURCE compiles with
# VNL_CALLS_IN_ORDER defined, and without it the compiler reports an error on
# every line marked "swapped" (and nowhere else), so that what the source
# shows cannot compile fails for the reason it shows.
set -uo pipefail
source_file="$1"
compiler="$2"
shift 2

if ! in_order=$("$compiler" "$@" -fsyntax-only -DVNL_CALLS_IN_ORDER "$source_file" 2>&1); then
  echo "the calls in their right order do not compile:"
  echo "$in_order"
  exit 1
fi

if swapped=$("$compiler" "$@" -fsyntax-only "$source_file" 2>&1); then
  echo "the swapped calls compile"
  exit 1
fi

expected=$(grep -n '// swapped$' "$source_file" | cut -d: -f1 | sort -n)
reported=$(grep -oE "^${source_file}:[0-9]+:[0-9]+: error:" <<<"$swapped" |
           cut -d: -f2 | sort -nu)
if [[ -z "$expected" || "$expected" != "$reported" ]]; then
  echo "errors expected on lines" $expected "of $source_file, reported on lines" $reported
  echo "$swapped"
  exit 1
fi
echo "$(wc -w <<<"$expected") swapped calls refused:"
grep -E "^${source_file}:[0-9]+:[0-9]+: error:" <<<"$swapped"
