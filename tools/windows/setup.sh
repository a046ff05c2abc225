#!/usr/bin/env bash
# Installs what the Windows cross build and its Wine checks need on Debian 12,
# and only what is missing, so it is safe to run again:
#   - MinGW-w64 GCC with posix threads (std::thread and std::mutex need them),
#     the MinGW headers and Debian's MinGW zlib;
#   - Wine, to run the Windows test programs on this machine;
#   - source-package access (deb-src) and the tools to unpack and build the
#     codec and crypto libraries that tools/windows/build-deps.sh makes.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
    wine64 wine
    dpkg-dev xz-utils ca-certificates make cmake
    autoconf automake libtool    # libsodium's Debian source has no generated configure script
    libgtest-dev                 # also ships GoogleTest's sources, built for Windows too
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

need_update=0

# apt-get source needs deb-src entries. Mirror the machine's own binary
# entries (same mirrors, suites and keys) rather than naming a mirror here.
if ! grep -rqsE '^[[:space:]]*(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "setup (windows): adding deb-src entries"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:[[:space:]]*deb([[:space:]]|$)/Types: deb-src\1/' /etc/apt/sources.list.d/debian.sources \
            | $SUDO tee /etc/apt/sources.list.d/kestrivane-deb-src.sources > /dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
            | $SUDO tee /etc/apt/sources.list.d/kestrivane-deb-src.list > /dev/null
    else
        echo "setup (windows): no Debian sources list found to derive deb-src entries from" >&2
        exit 1
    fi
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})) || ((need_update)); then
    $SUDO apt-get update -q
fi

if ((${#missing[@]})); then
    echo "setup (windows): installing ${missing[*]}"
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "setup (windows): all packages present"
fi
