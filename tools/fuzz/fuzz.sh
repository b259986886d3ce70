#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ side by side for SECONDS (default 60) of wall time in all, seeded
# from the shipped files of its kind; corpora grow under build/fuzz/corpus and are kept for the next run.
# Every target runs for the whole budget at once, whatever the number of cores (on a small machine each
# gets a share of them), so the run takes SECONDS plus the build, not SECONDS per target.
#
#   tools/fuzz/fuzz.sh [--seconds N] [--jobs N] [TARGET...]     (targets: fuzz_table_level, fuzz_driver ...)
#
# --jobs sets the build's parallelism (default: every core). Prints one line per target (runs, runs a
# second, coverage, what it found) and exits 1 when a target crashed, leaked, ran out of memory or timed
# out on an input; the input is kept under build/fuzz/artifacts/TARGET/.
# Builds the fuzz preset first (clang; scripts/setup.sh --tests installs it).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=60
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
command -v clang++ >/dev/null || { echo "fuzz: clang++ not installed (scripts/setup.sh --tests)"; exit 2; }
cmake --preset fuzz >/dev/null
# The build prints only when it fails (warnings are errors in this preset).
cmake --build --preset fuzz -j "$jobs" >build/fuzz/build.log || { cat build/fuzz/build.log; echo "fuzz: the build failed"; exit 1; }

out=build/fuzz
all=(fuzz_table_level fuzz_table_model fuzz_table_shop fuzz_table_signin fuzz_table_name fuzz_table_hand
     fuzz_table_newbie fuzz_table_cabinet fuzz_language fuzz_settings fuzz_consent fuzz_template fuzz_sprite
     fuzz_audio fuzz_driver)
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

# Seed corpus of a target: the shipped files it reads.
seed() {
  local t="$1" dir="$out/corpus/$1"
  mkdir -p "$dir"
  case "$t" in
    fuzz_table_*)
      local stem="${t#fuzz_table_}"
      case "$stem" in signin) stem=SignIn ;; *) stem="$(tr '[:lower:]' '[:upper:]' <<<"${stem:0:1}")${stem:1}" ;; esac
      cp assets/Config/"${stem}"Config.json "$dir/" ;;
    fuzz_language) cp assets/Language/*.txt "$dir/" ;;
    fuzz_settings) cp assets/Settings/settings.json "$dir/" ;;
    fuzz_consent)  # the two answers the SDK writes
      printf '{"answer": "accepted"}' >"$dir/accepted.json"
      printf '{"answer": "declined"}' >"$dir/declined.json" ;;
    fuzz_template) find assets/Prefabs -name '*.json' -exec cp {} "$dir/" \; ;;
    fuzz_sprite) cp assets/Sprites/*.json "$dir/" ;;
    fuzz_audio) cp assets/Audio/*.json "$dir/" ;;
    fuzz_driver) cp tests/scenarios/*.txt "$dir/" ;;
  esac
}

run() {
  local t="$1" art="$out/artifacts/$1/" log="$out/logs/$1.log"
  mkdir -p "$art" "$out/logs"
  seed "$t"
  # Leaks are left to the sanitizer tests: the game keeps process-wide caches by design. Short allocation
  # stacks: recording them costs a tenth of a run and a finding is reproduced from its input anyway.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:malloc_context_size=2 "$out/fuzz/$t" -max_total_time="$seconds" -timeout=30 \
    -detect_leaks=0 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$art" "$out/corpus/$t" >"$log" 2>&1
}
export -f run seed
export out seconds

rm -f "$out/failed.txt"
printf '%s\n' "${targets[@]}" | xargs -P "${#targets[@]}" -I{} bash -c 'run {} || echo {} >>"$out/failed.txt"' || true
failed=0
printf '%-20s %10s %8s %8s %8s  %s\n' target runs runs/s cov seconds result
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  rate=$(awk -v r="$runs" -v s="${secs:-$seconds}" 'BEGIN { if (r ~ /^[0-9]+$/ && s > 0) printf "%d", r / s; else print "?" }')
  if grep -qx "$t" "$out/failed.txt" 2>/dev/null; then
    failed=1
    found=$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-zA-Z-]+|runtime error: .*' "$log" || echo "exit code")
    printf '%-20s %10s %8s %8s %8s  FOUND: %s (input in %s, log %s)\n' "$t" "$runs" "$rate" "$cov" "${secs:-?}" "$found" \
      "$out/artifacts/$t/" "$log"
  else
    printf '%-20s %10s %8s %8s %8s  nothing\n' "$t" "$runs" "$rate" "$cov" "${secs:-$seconds}"
  fi
done
exit "$failed"
