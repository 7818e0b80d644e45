#!/usr/bin/env bash
# Checks that every tracked C++ file is as clang-format, with the repository's .clang-format,
# writes it; names each one that is not. Run by ./kestrix test before it builds anything.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "format check: not a git checkout, so no list of tracked files; skipped"
    exit 0
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0
# With -Werror, clang-format reports each file's first difference as an error, one line per file.
if report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    echo "format check: ${#files[@]} files as .clang-format writes them"
    exit 0
fi
mapfile -t unformatted < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -eq 0 ]; then
    printf '%s\n' "$report" >&2
    echo "format check: clang-format failed" >&2
    exit 1
fi
echo "format check: these files are not formatted as .clang-format says:" >&2
printf '    %s\n' "${unformatted[@]}" >&2
echo "Format them with: clang-format -i ${unformatted[*]}" >&2
exit 1
