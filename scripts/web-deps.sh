#!/usr/bin/env bash
# Builds the libraries the web build links against (SDL2, FreeType, SDL2_ttf, SDL2_image,
# SDL2_mixer and OpenSSL's libcrypto) for WebAssembly, from Debian's source packages, into
# DEPS (default build-web/deps): sources and downloads under DEPS/src, the installed headers and
# static libraries under DEPS/prefix. Versions are pinned and every download is checked against
# its SHA-256; a library already built with the same version and flags is left alone, so a
# second run does nothing.
#
# Debian's source packages come through apt once it also knows deb-src entries. They are derived
# from the machine's own Debian sources (same addresses, type deb-src) and kept, with apt's lists
# for them, in QM_WEB_APT_DIR (default ~/.cache/quillmar-web-apt): the system's lists stay as
# they are.
#
# Usage: scripts/web-deps.sh [DEPS]      (JOBS=N sets the build's parallelism)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEPS=$(realpath -m "${1:-$ROOT/build-web/deps}")
PREFIX=$DEPS/prefix
SRC=$DEPS/src
JOBS=${JOBS:-$(nproc)}
APT_DIR=${QM_WEB_APT_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmar-web-apt}
# Emscripten's JavaScript optimizer needs Debian's acorn, which the machine's node does not find
# on its own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# source package, Debian version, SHA-256 of its .dsc (which in turn lists the sums of the
# tarballs; dpkg-source checks those when it unpacks).
PINS=(
  "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136"
  "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
  "libsdl2-ttf 2.20.1+dfsg-2 46a54b380c3a81ddda5a62d31204621411276cafdebd97011b4ad2c0f085e64b"
  "libsdl2-image 2.6.3+dfsg-1 185eaaba97a90b71f2c951a60c61b7ea400129b0fefe5b9272cabd709ec0c7ed"
  "libsdl2-mixer 2.6.2+dfsg-2 ef16e515917151751644bc9413383864527bbb58707803deb683e0c91b0aacc0"
  "openssl 3.0.20-1~deb12u2 a614474a2773c23b10c0d65f4eccbcf93fdac4749afb7c26d76e1b0340154d3d"
)

# The configure flags of each library: a change here rebuilds that library.
CMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$PREFIX"
  "-DCMAKE_PREFIX_PATH=$PREFIX" "-DCMAKE_FIND_ROOT_PATH=$PREFIX" -DBUILD_SHARED_LIBS=OFF)
FLAGS_libsdl2="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF"
FLAGS_freetype="-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
FLAGS_libsdl2_ttf="-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF"
FLAGS_libsdl2_image="-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF"
FLAGS_libsdl2_mixer="-DSDL2MIXER_VORBIS=STB -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF"
# libcrypto only (MD5 and Base64 for the payment code); the usual web configuration.
FLAGS_openssl="linux-generic32 no-asm no-threads no-shared no-dso no-engine no-tests no-ui-console no-afalgeng no-async"

flags_of() { local v="FLAGS_${1//-/_}"; echo "${!v}"; }
stamp_of() { echo "$PREFIX/.built-$1"; }
wanted_stamp() { echo "$2 $(flags_of "$1")"; }

up_to_date() {
  local name=$1 version=$2
  [ -f "$(stamp_of "$name")" ] && [ "$(cat "$(stamp_of "$name")")" = "$(wanted_stamp "$name" "$version")" ]
}

all_done=1
[ -f "$PREFIX/include/nlohmann/json.hpp" ] || all_done=0
for pin in "${PINS[@]}"; do
  read -r name version _ <<<"$pin"
  up_to_date "$name" "$version" || all_done=0
done
if [ $all_done -eq 1 ]; then
  echo "web-deps: all libraries up to date in $PREFIX"
  exit 0
fi

for tool in emcc emcmake emmake emconfigure dpkg-source python3; do
  command -v "$tool" >/dev/null || {
    echo "web-deps: $tool is missing; run scripts/install-deps.sh --web (as root)" >&2
    exit 1
  }
done

# apt's options for a private set of source lists.
APT_OPTS=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o "Dir::State::status=/var/lib/dpkg/status")
# apt's download user cannot enter a private folder of root's.
[ "$(id -u)" -ne 0 ] || APT_OPTS+=(-o "APT::Sandbox::User=root")

# Writes deb-src copies of the machine's Debian entries (one-line and deb822 files) into
# APT_DIR/sources.list.d. An entry counts as Debian's when it is signed by Debian's archive key,
# or names no key and its path is /debian or /debian-security.
write_deb_src() {
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  python3 - "$APT_DIR/sources.list.d/debian-src.sources" <<'PY'
import glob, re, sys

def is_debian(uri, signed_by):
    if signed_by:
        return "debian-archive-keyring" in signed_by
    return re.search(r"/debian(-security)?/?$", uri) is not None

stanzas = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except OSError:
        continue
    for line in lines:
        line = line.split("#", 1)[0].strip()
        m = re.match(r"^deb\s+(\[(?P<opts>[^\]]*)\]\s+)?(?P<uri>\S+)\s+(?P<suite>\S+)\s*(?P<comps>.*)$", line)
        if not m:
            continue
        opts = m.group("opts") or ""
        signed = re.search(r"signed-by=(\S+)", opts)
        signed = signed.group(1) if signed else ""
        if is_debian(m.group("uri"), signed):
            stanzas.append({"URIs": m.group("uri"), "Suites": m.group("suite"),
                            "Components": m.group("comps"), "Signed-By": signed})
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    text = open(path, encoding="utf-8").read()
    for block in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and key:
                fields[key] += "\n" + line
                continue
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip()
        if "deb" not in fields.get("Types", "").split() or fields.get("Enabled", "yes") == "no":
            continue
        for uri in fields.get("URIs", "").split():
            if is_debian(uri, fields.get("Signed-By", "")):
                stanzas.append({"URIs": uri, "Suites": fields.get("Suites", ""),
                                "Components": fields.get("Components", ""),
                                "Signed-By": fields.get("Signed-By", "")})
if not stanzas:
    sys.exit("web-deps: no Debian entry found in the machine's apt sources")
with open(sys.argv[1], "w", encoding="utf-8") as out:
    for s in stanzas:
        out.write("Types: deb-src\n")
        for k in ("URIs", "Suites", "Components", "Signed-By"):
            if s[k]:
                out.write(f"{k}: {s[k]}\n")
        out.write("\n")
PY
  apt-get "${APT_OPTS[@]}" update -qq
}

# Downloads NAME=VERSION into SRC (unless its .dsc is already there), checks the .dsc's sum and
# unpacks it with Debian's patches applied.
fetch() {
  local name=$1 version=$2 sum=$3
  local upstream=${version#*:}
  local dsc="$SRC/${name}_${upstream}.dsc" dir="$SRC/$name-$version"
  mkdir -p "$SRC"
  if [ ! -f "$dsc" ]; then
    [ -f "$APT_DIR/.lists-ready" ] || { write_deb_src >&2 && touch "$APT_DIR/.lists-ready"; }
    # Lists from an earlier run may be out of date: fetch them again once before giving up.
    (cd "$SRC" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$name=$version" >&2) ||
      (write_deb_src >&2 && cd "$SRC" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$name=$version" >&2) || {
      echo "web-deps: apt could not fetch $name $version; it offers:" >&2
      apt-cache "${APT_OPTS[@]}" showsrc "$name" | grep '^Version:' >&2 || true
      exit 1
    }
  fi
  echo "$sum  $dsc" | sha256sum -c --quiet - || {
    echo "web-deps: $dsc does not have the pinned SHA-256" >&2
    exit 1
  }
  if [ ! -d "$dir" ]; then
    rm -rf "$dir.tmp"
    dpkg-source -x "$dsc" "$dir.tmp" >"$SRC/$name.unpack.log" 2>&1 || {
      cat "$SRC/$name.unpack.log" >&2
      exit 1
    }
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

build_cmake() {
  local name=$1 dir=$2
  local -a flags
  read -r -a flags <<<"$(flags_of "$name")"
  rm -rf "$dir/build-em"
  emcmake cmake -S "$dir" -B "$dir/build-em" -G Ninja "${CMAKE_COMMON[@]}" "${flags[@]}" >"$dir/configure.log" 2>&1 || {
    tail -30 "$dir/configure.log" >&2
    exit 1
  }
  cmake --build "$dir/build-em" -j "$JOBS" >"$dir/build.log" 2>&1 || {
    tail -30 "$dir/build.log" >&2
    exit 1
  }
  cmake --install "$dir/build-em" >/dev/null
}

build_openssl() {
  local dir=$1
  local -a flags
  read -r -a flags <<<"$FLAGS_openssl"
  (
    cd "$dir"
    make distclean >/dev/null 2>&1 || true
    emconfigure ./Configure "${flags[@]}" --prefix="$PREFIX" --openssldir=/etc/ssl \
      --cross-compile-prefix= >configure.log 2>&1 || {
      tail -30 configure.log >&2
      exit 1
    }
    emmake make -j "$JOBS" build_generated libcrypto.a >build.log 2>&1 || {
      tail -30 build.log >&2
      exit 1
    }
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    cp libcrypto.a "$PREFIX/lib/"
    rm -rf "$PREFIX/include/openssl"
    cp -r include/openssl "$PREFIX/include/"
  )
}

mkdir -p "$PREFIX/include"
# nlohmann/json is header-only: Debian's headers are copied into the prefix, so the web compiler
# never sees the host's /usr/include.
if [ ! -f "$PREFIX/include/nlohmann/json.hpp" ]; then
  [ -f /usr/include/nlohmann/json.hpp ] || {
    echo "web-deps: /usr/include/nlohmann/json.hpp is missing (nlohmann-json3-dev)" >&2
    exit 1
  }
  cp -r /usr/include/nlohmann "$PREFIX/include/"
fi
# The sources first, one after the other (apt keeps one download at a time).
declare -A DIRS VERSIONS
for pin in "${PINS[@]}"; do
  read -r name version sum <<<"$pin"
  if up_to_date "$name" "$version"; then
    echo "web-deps: $name $version up to date"
    continue
  fi
  DIRS[$name]=$(fetch "$name" "$version" "$sum")
  VERSIONS[$name]=$version
done

build_one() {
  local name=$1 version=${VERSIONS[$1]} start=$SECONDS
  if [ "$name" = openssl ]; then
    build_openssl "${DIRS[$name]}"
  else
    build_cmake "$name" "${DIRS[$name]}"
  fi
  wanted_stamp "$name" "$version" >"$(stamp_of "$name")"
  echo "web-deps: built $name $version in $((SECONDS - start)) s"
}

# Then the builds in two waves, the libraries of a wave side by side: SDL2's configuration is a
# long row of small compiler runs, which leaves the cores to FreeType and OpenSSL meanwhile; the
# SDL2_* libraries need SDL2 (and SDL2_ttf FreeType) installed first.
build_wave() {
  local -a pids=()
  local name failed=0
  for name in "$@"; do
    [ -n "${DIRS[$name]:-}" ] || continue
    build_one "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  [ $failed -eq 0 ] || exit 1
}
build_wave libsdl2 freetype openssl
build_wave libsdl2-ttf libsdl2-image libsdl2-mixer
for pin in "${PINS[@]}"; do
  read -r name version _ <<<"$pin"
  up_to_date "$name" "$version" || {
    echo "web-deps: $name is in no build wave" >&2
    exit 1
  }
done
echo "web-deps: libraries in $PREFIX"
