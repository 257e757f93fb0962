#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; prints the files that do not and how to fix them.
# `--fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(find app bench director engine fuzz platform props shell tests tools triggers \
                          -type f \( -name '*.cpp' -o -name '*.h' \) -not -path '*/node_modules/*' | sort)
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
  printf 'not formatted as .clang-format says (%s): %s\n' "$(clang-format --version)" "${bad[*]}"
  echo "fix with: bash tools/format_check.sh --fix"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
