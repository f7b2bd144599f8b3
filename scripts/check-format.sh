#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format-14 makes of it with the
# repository's .clang-format; prints the differences. scripts/format.sh formats them.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.inl')
clang-format-14 --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format wants them"
