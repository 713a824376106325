#!/usr/bin/env bash
# Takes a screenshot of every screen and pop-up into docs/screenshots/<lang>/: the new player's
# path through the script runner (loading screen, main menu, settings, shop, gallery, props page,
# the tutorial step by step), then every form the form gallery knows by name; and the screens whose
# words are longest in a 1280 x 720 window (docs/screenshots/<lang>/landscape/). English, French
# and Spanish.
# Usage: tools/screenshots.sh [BUILD_DIR]   (run from the repository root after a build)
set -euo pipefail
build=${1:-build}
bin=$build/quillmar
[ -x "$bin" ] || { echo "screenshots: no $bin; build first (make build)" >&2; exit 1; }
root=docs/screenshots
# The menu's forms, the level's, the payment panels and the simulated ads and store; a name the build does not know is skipped.
forms=(GetGoldUI ConfirmDialogUI GameUI PauseUI WinUI LoseUI RebornUI SurpriseRewardUI HintUI
       PurchasePanel CardForm PaymentFailed SimInterstitialUI SimRewardedUI SimStoreDialogUI GameUI@bomb
       Loading@tip3 Toast@coins WinUI@nolink)
# In a landscape window: the screens with the most words, the win and lose screens, the tutorial,
# the loading tips, a purchase toast and the banner.
landscape=(MainUI SettingUI GoldNotEnoughUI GalleryUI IntroductionUI PauseUI WinUI LoseUI RebornUI NoviceGuide
           GameUI@3 PurchasePanel CardForm Loading@tip3 Toast@coins SimAdBannerUI)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for lang in en fr es; do
  out=$root/$lang
  mkdir -p "$out" "$out/landscape"
  rm -f "$out"/*.png "$out"/landscape/*.png
  sed "s|@OUT@|$out|g" tools/screenshots/flow.txt >"$work/flow.txt"
  rm -rf "$work/data" "$work/walked"
  "$bin" --headless --lang "$lang" --seed 7 --data-dir "$work/data" --script "$work/flow.txt" >/dev/null
  n=20
  # The forms open on the record the walk left (its consent answered, the tutorial seen).
  cp -r "$work/data" "$work/walked"
  for form in "${forms[@]}"; do
    rm -rf "$work/data"
    cp -r "$work/walked" "$work/data"
    file=$out/$n-$(echo "$form" | sed 's/UI$//' | tr 'A-Z@' 'a-z-').png
    if "$bin" --headless --lang "$lang" --seed 7 --data-dir "$work/data" --form "$form" --screenshot "$file" \
         >"$work/log" 2>&1; then
      n=$((n + 1))
    else
      rm -f "$file"
      echo "screenshots: skipped $form ($(tail -1 "$work/log"))"
    fi
  done
  for form in "${landscape[@]}"; do
    rm -rf "$work/data"
    cp -r "$work/walked" "$work/data"
    file=$out/landscape/$(echo "$form" | tr 'A-Z@' 'a-z-').png
    "$bin" --headless --lang "$lang" --seed 7 --size 1280x720 --data-dir "$work/data" --form "$form" \
      --screenshot "$file" >"$work/log" 2>&1 || { rm -f "$file"; echo "screenshots: skipped $form (1280x720)"; }
  done
  # Smaller files for the repository (same pixels), when Pillow is there.
  /usr/bin/python3 - "$out" <<'PY' 2>/dev/null || true
import sys, glob
from PIL import Image
for f in glob.glob(sys.argv[1] + "/*.png") + glob.glob(sys.argv[1] + "/landscape/*.png"):
    Image.open(f).convert("RGB").save(f, optimize=True)
PY
  echo "screenshots: $(ls "$out" | wc -l) pictures in $out"
done
