#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the README's screenshots again. The program runs headless from
# screenshots.script on a small sample tree (drive C:) and takes them with its
# own `shot` command; they land next to this file.
#   docs/screenshots/make.sh [DIRASSIST]     (default: build/dirassist)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/dirassist}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
export TZ=UTC  # the listing shows the dates as made here
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# file PATH SIZE: a file of SIZE bytes with a fixed date, so that the
# listing is the same at every run.
file() {
    mkdir -p "$(dirname "$tree/$1")"
    head -c "$2" /dev/zero >"$tree/$1"
    touch -d "1994-03-$3 10:$4" "$tree/$1"
}
mkdir -p "$tree/DOCS/MANUALS" "$tree/GAMES/CHESS" "$tree/PROJECTS/WEBSITE" "$tree/TOOLS"
file DOCS/LETTERS/AUNT.TXT 1834 02 15
file DOCS/LETTERS/BANK.TXT 2211 07 42
file PROJECTS/REPORT/REPORT.DOC 48128 21 09
file PROJECTS/REPORT/DRAFT1.DOC 40960 14 31
file PROJECTS/REPORT/DRAFT2.DOC 45056 17 56
file PROJECTS/REPORT/FIGURES.XLS 21504 18 12
file PROJECTS/REPORT/BUDGET.XLS 9728 11 27
file PROJECTS/REPORT/NOTES.TXT 3172 21 48
file PROJECTS/REPORT/README.TXT 812 09 05
file TOOLS/EDIT.COM 19145 01 00

# The shots are written relative to the directory the program starts in:
# this one, which lies outside drive C:, so the program starts in C:\.
cd "$here"
env -u DIRASSIST_ADAPTER -u DIRASSIST_DISPLAY -u DIRASSIST_EXIT_REPORT -u DIRASSIST_MOUSE \
    DIRASSIST_DRIVE_C="$tree" DIRASSIST_TRASH=off XDG_CONFIG_HOME=/nonexistent \
    "$bin" --script screenshots.script
