#!/usr/bin/env bash
# Checks that the C++ sources follow the repository's .clang-format: prints each file that is off with
# the command that fixes it and exits 1 when any is off (2 when clang-format is missing).
#
#   tools/check_format.sh              check engine game tools tests bench fuzz web
#   tools/check_format.sh --fix        format the files that are off, in place
#   tools/check_format.sh [--fix] FILE...   only these files
#
# The sources are the .cpp and .h files git knows of (tracked, or new and not ignored) and the
# extensionless standard-library stand-ins in web/compat; build output and installed packages are not in
# these folders. clang-format is Debian's (scripts/setup.sh --tests installs it): another version may
# format some lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=false
files=()
for arg in "$@"; do
  case "$arg" in
    --fix) fix=true ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "format: unknown option $arg (see --help)" >&2; exit 2 ;;
    *) [ -f "$arg" ] || { echo "format: no such file $arg" >&2; exit 2; }; files+=("$arg") ;;
  esac
done
command -v clang-format >/dev/null || { echo "format: clang-format not installed (scripts/setup.sh --tests)" >&2; exit 2; }

if [ ${#files[@]} -eq 0 ]; then
  dirs=(engine game tools tests bench fuzz web)
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list=$(git ls-files --cached --others --exclude-standard -- "${dirs[@]}")
  else
    list=$(for d in "${dirs[@]}"; do [ -d "$d" ] && find "$d" -type f; done || true)
  fi
  while IFS= read -r f; do
    [ -f "$f" ] && files+=("$f")  # a tracked file deleted in the work tree is gone
  done < <(grep -E '\.(cpp|h)$|^web/compat/[^/.]+$' <<<"$list" | sort -u)
fi
[ ${#files[@]} -eq 0 ] && { echo "format: no files to check"; exit 0; }

# The files clang-format would change (or cannot read), one name a line.
off() {
  printf '%s\0' "$@" | xargs -0 -n 1 -P "$(nproc)" sh -c \
    'clang-format --dry-run -Werror --ferror-limit=1 "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' _ | sort
}
mapfile -t bad < <(off "${files[@]}")
version=$(clang-format --version | sed 's/.*version \([0-9.]*\).*/\1/')

if [ ${#bad[@]} -eq 0 ]; then
  echo "format: all ${#files[@]} checked files follow .clang-format (clang-format $version)"
  exit 0
fi
if $fix; then
  clang-format -i "${bad[@]}"
  mapfile -t still < <(off "${bad[@]}")
  printf 'format: formatted %s\n' "${bad[@]}"
  if [ ${#still[@]} -gt 0 ]; then
    printf 'format: still off after formatting (clang-format does not settle): %s\n' "${still[@]}" >&2
    exit 1
  fi
  echo "format: ${#bad[@]} of ${#files[@]} files formatted (clang-format $version)"
  exit 0
fi
echo "format: ${#bad[@]} of ${#files[@]} files are off .clang-format (clang-format $version); fix each with:"
printf '  clang-format -i %s\n' "${bad[@]}"
echo "or all of them with: tools/check_format.sh --fix"
exit 1
