#!/usr/bin/env bash
# Installs the built program the way a player gets it and runs it from an unrelated folder
# without --assets: `install` uses cmake --install into a fresh prefix, `deb` builds the Debian
# package with CPack, runs lintian on it (any error or warning fails) and unpacks it into a fresh
# root. Both print the installed size. Usage: install_check.sh install|deb BUILD
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
source_assets=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../assets" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

case $mode in
  install)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
    prefix=$work/prefix
    ;;
  deb)
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
    deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "cpack wrote no .deb"
    info=$(dpkg-deb -f "$deb" Package Depends Section)
    echo "$info"
    grep -q '^Package: quillmar' <<<"$info" || fail "package name is not quillmar"
    grep -q 'libsdl2-2.0-0' <<<"$info" || fail "the package does not depend on the SDL2 library"
    if command -v lintian >/dev/null; then
      # Root is how CI runs; lintian only warns about it on its own error stream.
      lintian --pedantic -I -E "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || true
      cat "$work/lintian.txt"
      if grep -qE '^[EW]: ' "$work/lintian.txt" || grep -v 'root privileges' "$work/lintian.err" | grep -q .; then
        cat "$work/lintian.err"
        fail "lintian reports errors or warnings"
      fi
      echo "lintian: no errors or warnings ($(grep -cE '^[IPX]: ' "$work/lintian.txt") notes)"
    else
      fail "lintian is missing (scripts/install-deps.sh installs it)"
    fi
    dpkg-deb -x "$deb" "$work/root"
    prefix=$work/root/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

for f in games/quillmar share/applications/quillmar.desktop share/icons/hicolor/256x256/apps/quillmar.png \
         share/icons/hicolor/48x48/apps/quillmar.png share/quillmar/assets/Config/Index/ConfigIndex.json \
         share/man/man6/quillmar.6.gz share/doc/quillmar/copyright share/doc/quillmar/changelog.gz \
         share/quillmar/assets/Docs/privacy.en.html share/quillmar/assets/Docs/terms.es.html; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
# The payment page needs the web view helper wherever the build made one.
helper=libexec/quillmar/quillmar-webview
if [ -x "$build/quillmar-webview" ]; then
  [ -x "$prefix/$helper" ] || fail "missing $helper"
fi
for exe in games/quillmar $helper; do
  [ -e "$prefix/$exe" ] || continue
  if readelf -S "$prefix/$exe" | grep -qE '\.(debug_info|symtab) '; then fail "$exe is not stripped"; fi
done
# Installed size, apparent bytes of every file (du -sb), with the largest parts.
size() { du -sb "$@" 2>/dev/null | awk '{s += $1} END {printf "%.2f MiB", s / 1048576}'; }
a=$prefix/share/quillmar/assets
echo "installed: $(size "$prefix") in all; program $(size "$prefix/games/quillmar"), web view $(size "$prefix/$helper"), \
pictures $(size "$a/Images"), sound $(size "$a/Sound"), templates $(size "$a/Prefabs"), configuration $(size "$a/Config"), \
fonts $(size "$a/Fonts"), icons $(size "$prefix/share/icons")"
grep -q '^Exec=quillmar$' "$prefix/share/applications/quillmar.desktop" || fail "desktop entry does not start quillmar"
grep -q '^Icon=quillmar$' "$prefix/share/applications/quillmar.desktop" || fail "desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/quillmar.desktop"; fi

# From a folder with no assets in sight, and without --assets.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
out=$("$prefix/games/quillmar" --check-config 2>&1) || { echo "$out"; fail "--check-config failed"; }
echo "$out" | tail -1
want="configuration under $(cd "$prefix/share/quillmar/assets" && pwd -P)"
grep -qF "$want" <<<"$out" || fail "the installed program did not use its installed assets (wanted: $want)"
"$prefix/games/quillmar" --headless --scene Game --data-dir "$work/data" --screenshot "$work/shot.png" >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; fail "the installed program did not run headless"; }
[ -s "$work/shot.png" ] || fail "no screenshot"
if grep -q "missing" "$work/run.log"; then cat "$work/run.log"; fail "the installed program reported missing resources"; fi
[ -f "$work/data/prefs.json" ] || fail "no preference file in the data folder"
# As installed the game names no payment server and keeps the test route off: its coin shop says
# payments are not available instead of offering web packs that would talk to a test server.
printf 'frames 2\nexpect GoldNotEnoughUI/Panel/WebShop/Unavailable active true\nexpect GoldNotEnoughUI/Panel/WebShop/Pack1 active false\n' \
  >"$work/shop.txt"
env -u QM_PAY_IS_TEST -u QM_PAY_TEST_URL -u QM_PAY_REAL_URL "$prefix/games/quillmar" --headless --data-dir "$work/shop" \
  --form GoldNotEnoughUI --script "$work/shop.txt" >"$work/shop.log" 2>&1 \
  || { cat "$work/shop.log"; fail "the installed game offers payments without a live server"; }
# The installed store is packed (JSON without white space, pictures as lossless WebP): a level
# drawn from it must come out pixel for pixel as the build tree's program draws it from the
# source tree's assets.
printf 'wait 0.5\ntap SimConsent/Card/AcceptBtn\nwait 0.3\ntap MainUI/PlayBtn\nwait 0.5\ntap NoviceGuide/OKBtn\nwait 1\n' >"$work/level.txt"
for side in installed source; do
  if [ $side = installed ]; then exe=$prefix/games/quillmar; from=(); else exe=$build/quillmar; from=(--assets "$source_assets"); fi
  "$exe" "${from[@]}" --headless --scene Game --seed 5 --lang en --data-dir "$work/data-$side" --script "$work/level.txt" \
    --screenshot "$work/level-$side.png" >"$work/level-$side.log" 2>&1 || { cat "$work/level-$side.log"; fail "the level did not open ($side)"; }
done
cmp -s "$work/level-installed.png" "$work/level-source.png" || fail "the installed assets draw the level differently from the source tree's"
echo "install_check $mode: ok"
