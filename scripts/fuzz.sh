#!/usr/bin/env bash
# Builds the clang fuzz preset and runs every fuzz target for FUZZ_SECONDS (default 60) each.
# Targets start from a copy of their committed corpus (fuzz/corpus/<name>/); new inputs stay in
# build/fuzz/work/, findings go to build/fuzz/findings/. Add a finding to the committed corpus
# once the fault is mended. FUZZ_TARGETS limits the run to the named targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 2)
targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}
cmake --preset fuzz >/dev/null
# Only the programs that run are built.
cmake --build --preset fuzz -j "$jobs" --target $(printf 'fuzz_%s ' $targets)
status=0
for name in $targets; do
  exe=build/fuzz/fuzz_$name
  [ -x "$exe" ] || exe=$(find build/fuzz -name "fuzz_$name" -type f -perm -u+x | head -n 1)
  if [ -z "$exe" ] || [ ! -x "$exe" ]; then echo "fuzz_$name is not built"; status=1; continue; fi
  work=build/fuzz/work/$name; findings=build/fuzz/findings/$name
  mkdir -p "$work" "$findings"
  cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  echo "== fuzz_$name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" "$work" 2>"build/fuzz/$name.log"; then
    echo "fuzz_$name found a fault: see build/fuzz/$name.log and $findings/"; status=1
  else
    tail -n 1 "build/fuzz/$name.log"
  fi
done
exit $status
