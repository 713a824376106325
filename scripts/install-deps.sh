#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset tools need (the music tool
# gen_sounds.py also wants fluidsynth, fluid-soundfont-gm, sox and vorbis-tools: see
# tools/README.md; nothing at build or test time uses them; tools/recompress_pngs.py wants optipng).
# Idempotent:
# does nothing when everything is there. Needs root for apt-get; otherwise prints the command.
# With --web it also installs what the web build and its browser tests need: Debian's
# emscripten, dpkg-dev for unpacking the libraries' source packages (scripts/web-deps.sh), and
# Node.js with npm and Chromium for the tests (tests/web).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji fonts-droid-fallback
  xvfb xauth openssl python3 python3-pil
  python3-fonttools  # tools/subset_fonts.py and its check of the shipped fonts
  lintian            # the package check of the install test
  webp               # cwebp: tools/pack_assets.py makes the installed pictures lossless WebP
  libwebkit2gtk-4.1-dev  # the desktop web view helper; the game falls back to the browser without it
  nodejs chromium  # the web build's browser tests (Playwright comes from npm: tests/web)
)
if [ "${1:-}" = "--web" ]; then
  PACKAGES+=(emscripten dpkg-dev chromium nodejs)
  # A Node.js from elsewhere may bring its own npm; Debian's is a package of its own.
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}"
  echo "install-deps: run as root:  apt-get update && DEBIAN_FRONTEND=noninteractive ${cmd[*]}"
  exit 1
fi
echo "install-deps: installing ${missing[*]}"

# Another apt or dpkg (an unattended upgrade, a second build) may hold the package locks. Wait
# for them, up to QM_APT_WAIT seconds in all (default 300), rather than fail at once.
deadline=$(($(date +%s) + ${QM_APT_WAIT:-300}))
apt_retry() {
  local out status
  out=$(mktemp)
  while :; do
    status=0
    "$@" -o DPkg::Lock::Timeout=30 2>&1 | tee "$out" || status=$?
    [ $status -eq 0 ] && rm -f "$out" && return 0
    if ! grep -q -e 'Could not get lock' -e 'Unable to acquire the dpkg frontend lock' \
      -e 'Unable to lock directory' "$out"; then
      rm -f "$out"
      return $status
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "install-deps: the package locks are still held after ${QM_APT_WAIT:-300} s; giving up" >&2
      rm -f "$out"
      return $status
    fi
    echo "install-deps: another package manager holds the lock; waiting"
    sleep 5
  done
}
apt_retry apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt_retry "${cmd[@]}"
