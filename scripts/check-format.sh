#!/usr/bin/env bash
# Checks that every C++ file of src/, tests/ and bench/ is laid out as .clang-format says:
# clang-format --dry-run -Werror prints each place that differs and the script fails on any.
#   scripts/check-format.sh              (CLANG_FORMAT: the program, default clang-format)
# To reformat instead: the same file list through clang-format -i.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
cd "$here"
# The layer test's sample tree is data: its include lines sit where the test expects them.
find src tests bench -path tests/layers/upward -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 "${CLANG_FORMAT:-clang-format}" --dry-run -Werror
echo "check-format: every C++ file of src/, tests/ and bench/ is formatted"
