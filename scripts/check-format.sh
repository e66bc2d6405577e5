#!/usr/bin/env bash
# Fails when a native source differs from what clang-format makes of it with the
# repository's .clang-format, naming each such file.
#
# Usage: check-format.sh [ROOT...]   (default: src, testing/cpp and tools beside this script)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if (($#)); then roots=("$@"); else roots=("$repo/src" "$repo/testing/cpp" "$repo/tools"); fi
style="--style=file:$repo/.clang-format"

unformatted=0
while IFS= read -r -d '' file; do
  if ! clang-format "$style" "$file" | cmp -s - "$file"; then
    echo "${file#"$repo"/}: not formatted (run: clang-format -i $file)"
    unformatted=$((unformatted + 1))
  fi
done < <(find "${roots[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ((unformatted)); then
  echo "$unformatted file(s) not formatted"
  exit 1
fi
echo "every native source is formatted"
