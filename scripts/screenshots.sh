#!/usr/bin/env bash
# Renders the finished screens at 400, 800 and 1400 wide into
# docs/screenshots/: runs the end-to-end test (which starts a seeded
# vestra-server on 127.0.0.1 and drives the whole program offscreen) with
# picture taking switched on. Among them the student form: new (07), with
# its field errors (08) and in edit mode (10), and the registered student
# found in the list with its photo (09). The installments screen (12: the
# list with a chip chosen, 13: the desktop grid) comes from its screen test
# over a fixed list; the system lists administration
# with its sections and grades cards open (15). The settings screen and its
# dialogs (14) and the lists page with its swipe and add dialog (15-…) come
# from the settings screens' tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh
build="${VESTRA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target test_students_e2e vestra-server test_installments_page test_payment_sheet
cmake --build "$build" -j "$(nproc)" --target test_statement_preview_page
cmake --build "$build" -j "$(nproc)" --target test_students_e2e vestra-server test_installments_page test_payment_sheet \
  test_offline_session

out="$root/docs/screenshots"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/e2e/test_students_e2e"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/installments/presentation/test_installments_page" pictures
# The payment sheet with its errors (17).
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/installments/presentation/test_payment_sheet" pictures
# The statement preview (16-statement-preview-*) and statement pages rendered
# from the PDF: pages 1 and 2 of a long statement, a one-page statement
# (16-statement-page-1, -2, -single).
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/statement/test_statement_preview_page" renders
# The receipt after a payment and its share choices (18).
cmake --build "$build" -j "$(nproc)" --target test_receipt_dialog
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/installments/presentation/test_receipt_dialog" pictures
# The list export's progress dialog (20).
cmake --build "$build" -j "$(nproc)" --target test_export_progress_dialog
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/export/test_export_progress_dialog" pictures
# The offline notice in the sidebar with the user's name, and over the phone
# pages (19).
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/app/test_offline_session" theNoticeFollowsTheServer
# The settings screen at the three widths with its late-payer conditions
# dialog and about box (14), the system lists administration, a swipe, the
# add dialog and a refused delete (15).
cmake --build "$build" -j "$(nproc)" --target test_settings_page test_settings_constants_page
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/settings/test_settings_page"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=offscreen VESTRA_SHOT_DIR="$out" \
  "$build/tests/features/settings/test_settings_constants_page"
echo "Screens written to $out"
