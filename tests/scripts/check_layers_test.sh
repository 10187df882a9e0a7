#!/usr/bin/env bash
# The layer check on small source trees: each case plants one file and says whether the check
# must pass, and which line it must name when it fails.
# Usage: check_layers_test.sh PATH/TO/check-layers
set -uo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case name | file to plant | its contents | expected: pass, or the text of the complaint
run_case() {
  local name="$1" file="$2" contents="$3" expected="$4"
  local root="$work/$name/src"
  mkdir -p "$root/base" "$root/ecu" "$root/measure" "$root/analysis" "$root/app"
  # A model header and a window header for the includes below to point at.
  printf '#pragma once\n' >"$root/ecu/model.h"
  printf '#pragma once\n#include <QDialog>\n' >"$root/ecu/tform.h"
  mkdir -p "$(dirname "$root/$file")"
  printf '%b' "$contents" >"$root/$file"
  local out status
  out=$("$check" "$root" 2>&1)
  status=$?
  if [[ "$expected" == pass ]]; then
    if ((status != 0)); then
      echo "FAIL $name: expected to pass, got: $out"
      failures=$((failures + 1))
    fi
  elif ((status == 0)) || [[ "$out" != *"$expected"* ]]; then
    echo "FAIL $name: expected a failure naming '$expected', got ($status): $out"
    failures=$((failures + 1))
  fi
}

run_case model_down measure/run.cpp '#include "ecu/model.h"\n' pass
run_case model_up link/port.cpp '\n#include "ecu/model.h"\n' \
  'link/port.cpp:2: model file of '"'"'link'"'"' includes "ecu/model.h"'
run_case model_reaches_app ecu/cmd.h '#include "app/program.h"\n' \
  'ecu/cmd.h:1: model file of '"'"'ecu'"'"' includes "app/program.h"'
run_case analysis_skips_link analysis/chart.cpp '#include "link/exchange.h"\n' \
  'analysis/chart.cpp:1'
run_case window_uses_models measure/tview.cpp '#include <QWidget>\n#include "ecu/model.h"\n#include "ui/canvas_qt.h"\n' pass
run_case window_uses_foreign_window measure/tview.cpp '#include <QWidget>\n#include "ecu/tform.h"\n' \
  'measure/tview.cpp:2: window file of '"'"'measure'"'"' includes "ecu/tform.h"'
run_case window_reaches_app ecu/tform.cpp '#include "ecu/tform.h"\n#include "app/program.h"\n' \
  'ecu/tform.cpp:2: window file of '"'"'ecu'"'"' includes "app/program.h"'
run_case app_takes_all app/tmain.cpp '#include "ecu/tform.h"\n#include "measure/x.h"\n' pass
run_case unknown_folder extra/x.cpp '#include "base/y.h"\n' "folder 'extra' has no row"

if ((failures)); then
  exit 1
fi
echo "check-layers: every case as expected"
