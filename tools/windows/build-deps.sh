#!/usr/bin/env bash
# Builds the libraries the Windows plug-in links and Debian ships only for
# Linux, as static MinGW-w64 libraries, into one prefix:
#   tools/windows/build-deps.sh <folder>     (prefix: <folder>/prefix)
#
# Debian's JUCE leaves out its bundled zlib, PNG, JPEG, FLAC and Ogg Vorbis
# code and links the system libraries instead; the Windows build needs the
# same libraries built for Windows. zlib comes from Debian's MinGW package;
# the rest are built from Debian's source packages (with Debian's patches),
# at the versions below, so every machine builds the same code. GoogleTest is
# built from the sources Debian's libgtest-dev ships.
#
# A library is built only when its stamp in the prefix is missing or records
# another version or another recipe (a checksum of the shell functions that
# build it and of the toolchain file), so a second run costs nothing.
# Needs what tools/windows/setup.sh installs.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 <folder>" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$1"
top=$(cd "$1" && pwd)
prefix=$top/prefix
src=$top/src
work=$top/build
mkdir -p "$prefix" "$src" "$work"

toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
jobs=$(nproc)

# Debian source package and the version known to build here. When a mirror no
# longer carries that version, the newest one it does carry is used instead
# (with a warning), as Debian only keeps current versions on its mirrors.
declare -A pinned=(
    [libogg]=1.3.5-3
    [libvorbis]=1.3.7-1
    [flac]=1.4.2+ds-2
    [libpng1.6]=1.6.39-2+deb12u5
    [libjpeg-turbo]=1:2.1.5-2
    [libsodium]=1.0.18-1+deb12u1
)

log() { echo "deps (windows): $*"; }

stamp_of() { echo "$prefix/.stamp-$1"; }

# The checksum of how a library is built: its build function, the helpers
# it uses and the toolchain file.
recipe_of() { # build-function
    { declare -f "$1" cmake_build add_cflag; cat "$toolchain"; } | sha256sum | cut -c1-16
}

up_to_date() { # name version build-function
    local s
    s=$(stamp_of "$1")
    [ -f "$s" ] && [ "$(cat "$s")" = "$2 $(recipe_of "$3")" ]
}

# Downloads and unpacks a source package; prints the unpacked folder.
fetch_source() { # package
    local pkg=$1 want=${pinned[$1]} version dir
    local versions
    versions=$( (echo "$want"; apt-cache showsrc --only-source "$pkg" 2>/dev/null \
        | sed -n 's/^Version: //p' | sort -u | sort -r -V) | awk '!seen[$0]++')
    for version in $versions; do
        # No colon from an epoch in the folder name: make cannot take it.
        dir="$src/$pkg-${version//:/_}"
        if [ -f "$dir/.unpacked" ]; then
            echo "$dir"
            return 0
        fi
        rm -rf "$dir"
        mkdir -p "$dir"
        if (cd "$dir" && apt-get source -q --only-source "$pkg=$version" > fetch.log 2>&1); then
            [ "$version" = "$want" ] || log "WARNING: $pkg $want is no longer available, using $version" >&2
            local unpacked
            unpacked=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1)
            mv "$unpacked" "$dir/source"
            touch "$dir/.unpacked"
            echo "$dir"
            return 0
        fi
        log "could not fetch $pkg $version:" >&2
        tail -n 3 "$dir/fetch.log" >&2
    done
    log "no source of $pkg could be fetched (is tools/windows/setup.sh done, with deb-src entries?)" >&2
    return 1
}

# Configures, builds and installs one CMake project. $targets, when set, limits
# the build to those targets (the libraries, not their tools and tests).
cmake_build() { # name source-dir [cmake args...]
    local name=$1 dir=$2 t
    local build_targets=()
    for t in ${targets:-}; do build_targets+=(--target "$t"); done
    shift 2
    rm -rf "$work/$name"
    cmake -S "$dir" -B "$work/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKV_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" > "$work/$name.configure.log" 2>&1 \
        || { tail -n 40 "$work/$name.configure.log"; return 1; }
    cmake --build "$work/$name" -j"$jobs" "${build_targets[@]}" > "$work/$name.build.log" 2>&1 \
        || { tail -n 40 "$work/$name.build.log"; return 1; }
    cmake --install "$work/$name" > "$work/$name.install.log" 2>&1 \
        || { tail -n 40 "$work/$name.install.log"; return 1; }
}

build_package() { # package function
    local pkg=$1 fn=$2 dir version
    if up_to_date "$pkg" "${pinned[$pkg]}" "$fn" \
        || up_to_date "$pkg" "$(cat "$(stamp_of "$pkg").version" 2>/dev/null)" "$fn"; then
        return 0
    fi
    dir=$(fetch_source "$pkg")
    version=$(sed -n 's/^Version: //p' "$dir"/*.dsc)
    log "building $pkg $version"
    "$fn" "$dir/source"
    echo "$version" > "$(stamp_of "$pkg").version"
    echo "$version $(recipe_of "$fn")" > "$(stamp_of "$pkg")"
}

build_libogg() {
    cmake_build libogg "$1" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

build_libvorbis() {
    cmake_build libvorbis "$1" -DBUILD_TESTING=OFF
}

build_flac() {
    # Only libFLAC: JUCE reads and writes native FLAC streams, no Ogg FLAC.
    # GCC's stack protector would need libssp in every program that links it.
    # HAVE_ASSOC_MATH=OFF keeps out the fast-math flags (associative and
    # reciprocal math) that libFLAC otherwise compiles its float code with.
    targets=FLAC cmake_build flac "$1" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
        -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF -DHAVE_ASSOC_MATH=OFF
    # Without FLAC__NO_DLL the headers declare every function as imported
    # from a DLL, which a static libFLAC cannot satisfy.
    add_cflag flac FLAC__NO_DLL
}

# Adds a definition to the Cflags of a .pc file in the prefix: the prefix
# holds static libraries only, and the headers must be told so.
add_cflag() { # pc-name definition
    local pc=$prefix/lib/pkgconfig/$1.pc
    grep -q -- "-D$2" "$pc" || sed -i -E "s/^(Cflags:.*)$/\\1 -D$2/" "$pc"
    grep -q -- "-D$2" "$pc" || { log "could not add -D$2 to $pc"; return 1; }
}

build_libpng() {
    cmake_build libpng "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

build_libjpeg() {
    # No SIMD: it would need the nasm assembler, and JPEG decoding speed does
    # not matter to the plug-in.
    cmake_build libjpeg-turbo "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF
    # JUCE's JPEG loader defines JPEG_INTERNALS, which needs jpegint.h.
    install -m 644 "$1/jpegint.h" "$prefix/include/"
    # The Windows jconfig.h skips its typedef of `boolean` when <rpcndr.h>
    # (pulled in by <windows.h>) came first. JUCE includes jpeglib.h inside a
    # namespace of its own, where rpcndr.h's global typedef is not what the
    # jpeg declarations need, so make the typedef unconditional (same type).
    sed -i -E '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/\1/}' \
        "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h" \
        || { log "jconfig.h does not have the expected typedef of boolean"; return 1; }
}

build_libsodium() {
    # Debian's libsodium source is the upstream tree without the generated
    # configure script. The stack protector is left out for the same reason
    # as FLAC's; no -march=native (--enable-opt stays off).
    rm -rf "$work/libsodium"
    cp -a "$1" "$work/libsodium"
    (
        cd "$work/libsodium"
        autoreconf -fi > autoreconf.log 2>&1 || { tail -n 40 autoreconf.log; exit 1; }
        ./configure --host=$triple --prefix="$prefix" --libdir="$prefix/lib" \
            --disable-shared --enable-static --disable-ssp --disable-dependency-tracking \
            > configure.log 2>&1 || { tail -n 40 configure.log; exit 1; }
        make -j"$jobs" > build.log 2>&1 || { tail -n 40 build.log; exit 1; }
        make install > install.log 2>&1 || { tail -n 40 install.log; exit 1; }
    )
    # As FLAC__NO_DLL above: the headers must not declare DLL imports.
    add_cflag libsodium SODIUM_STATIC
}

build_googletest() {
    local version
    version=$(dpkg-query -W -f='${Version}' libgtest-dev)
    if up_to_date googletest "$version" build_googletest; then return 0; fi
    log "building GoogleTest $version (from /usr/src/googletest)"
    # No GoogleMock: no test built for Windows uses it. No pthreads either:
    # GoogleTest uses Windows' own threads there.
    cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
    echo "$version $(recipe_of build_googletest)" > "$(stamp_of googletest)"
}

# zlib is Debian's MinGW package; libpng's build finds it in the MinGW sysroot.
if [ ! -f /usr/$triple/lib/libz.a ]; then
    log "libz-mingw-w64-dev is missing: run tools/windows/setup.sh" >&2
    exit 1
fi

build_package libogg build_libogg
build_package libvorbis build_libvorbis
build_package flac build_flac
build_package libpng1.6 build_libpng
build_package libjpeg-turbo build_libjpeg
build_package libsodium build_libsodium
build_googletest
log "libraries ready in $prefix"
