#!/usr/bin/env bash
# The manual check on the built manual, and on spoiled copies it must refuse: a manual that lost
# a section's first page, and sections that name one picture more than the manual holds.
#   check_manual_test.sh CHECK_MANUAL MANUAL.pdf SOURCE_DIR
set -euo pipefail
check=$1
pdf=$2
sources=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$check" "$pdf" "$sources"

# Without the page on which the third section starts.
pdfseparate "$pdf" "$work/p-%03d.pdf"
title=$(grep -m1 '^# ' "$(find "$sources" -maxdepth 1 -name '*.md' | sort | sed -n 3p)" | sed 's/^# //')
for p in "$work"/p-*.pdf; do
  if pdftotext "$p" - | grep -v '^$' | head -1 | grep -qxF "$title"; then rm "$p"; break; fi
done
pdfunite "$work"/p-*.pdf "$work/short.pdf"
if bash "$check" "$work/short.pdf" "$sources" 2>"$work/err"; then
  echo "a manual without the start of \"$title\" passed" >&2
  exit 1
fi
grep -qF "\"$title\"" "$work/err" || { cat "$work/err" >&2; exit 1; }

# A section that names a picture more than the manual has on its pages.
cp -r "$sources" "$work/more"
last=$(find "$work/more" -maxdepth 1 -name '*.md' | sort | tail -1)
printf '\n![One more](main.png)\n' >>"$last"
if bash "$check" "$pdf" "$work/more" 2>"$work/err"; then
  echo "a section with a missing picture passed" >&2
  exit 1
fi
grep -qF "$(basename "$last")" "$work/err" || { cat "$work/err" >&2; exit 1; }
echo "check_manual_test: the manual passes, both spoiled copies are refused"
