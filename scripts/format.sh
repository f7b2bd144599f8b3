#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format-14 and the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' '*.inl' | xargs -0 clang-format-14 -i
