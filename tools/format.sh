#!/usr/bin/env bash
# Formats the C++ sources by the top folder's .clang-format (the settings the code was written
# in), or tells how far the tree is from them.
#
#   tools/format.sh            formats every tracked .cpp/.h in place
#   tools/format.sh --check    lists each file that formatting would change; exit 1 when any
#   tools/format.sh --count    how many lines formatting would change, and in how many files
#
# The sources are the ones git tracks (nothing under build/). The settings are fitted to
# Debian 12's clang-format 14: another major version may format a few constructs otherwise,
# so --check says which version it ran. Without clang-format it fails with the package to
# install (tools/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=format
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  --count) mode=count ;;
  *) echo "usage: tools/format.sh [--check | --count]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ sources found" >&2
  exit 2
fi

case "${mode}" in
  format)
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format -i --style=file
    echo "format: formatted ${#files[@]} files with $(clang-format --version)"
    ;;
  check)
    # One line per file that would change, each written whole (the runs go side by side).
    unformatted=$(printf '%s\0' "${files[@]}" |
      xargs -0 -P "$(nproc)" -I{} sh -c 'clang-format --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' _ {} |
      sort)
    if [ -n "${unformatted}" ]; then
      echo "${unformatted}"
      echo "format: $(echo "${unformatted}" | wc -l) file(s) differ from .clang-format ($(clang-format --version)); run tools/format.sh" >&2
      exit 1
    fi
    echo "format: all ${#files[@]} files follow .clang-format"
    ;;
  count)
    # Lines of today's files that formatting changes or removes, and lines it writes in their
    # place, from a diff of each file against its formatted self (one line per file).
    read -r changed written touched < <(printf '%s\0' "${files[@]}" |
      xargs -0 -P "$(nproc)" -I{} sh -c 'clang-format --style=file "$1" | diff -U0 "$1" - |
        awk "/^-/ && !/^---/ { m++ } /^\+/ && !/^\+\+\+/ { p++ } END { print m + 0, p + 0 }"' _ {} |
      awk '{ m += $1; p += $2; if ($1 + $2 > 0) t++ } END { print m + 0, p + 0, t + 0 }')
    total=$(cat "${files[@]}" | wc -l)
    echo "format: ${changed} of ${total} lines change (${written} written in their place) in ${touched} of ${#files[@]} files"
    ;;
esac
