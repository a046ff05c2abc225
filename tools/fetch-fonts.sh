#!/usr/bin/env bash
# Fetches the TrueType fonts the plug-in embeds into .deps/fonts, from pinned
# npm packages of the open-font-licensed Google Fonts releases. Files already
# present (with the expected checksum) are kept, so running it again is cheap.
# The font binaries are never committed; their licences live in
# resources/licences.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/.deps/fonts"

# package@version | file inside the package | name we store it as | sha256
fonts=(
    "@expo-google-fonts/noto-sans-jp@0.4.3|400Regular/NotoSansJP_400Regular.ttf|NotoSansJP-Regular.ttf|d930d5d52d15231c283089760f84584272ad5e37e14607ba0d19c798e7a9caec"
    "@expo-google-fonts/noto-sans-jp@0.4.3|700Bold/NotoSansJP_700Bold.ttf|NotoSansJP-Bold.ttf|c5b7b9d6a6eb682b0d4e6bbb38509575fd2759a28f147daa74714d1359a7909e"
    "@expo-google-fonts/jetbrains-mono@0.4.1|400Regular/JetBrainsMono_400Regular.ttf|JetBrainsMono-Regular.ttf|b6b1ff4ddefe36d7f2a6174e1d001cab374e594519ee9049af028d577b64c5f5"
    "@expo-google-fonts/jetbrains-mono@0.4.1|700Bold/JetBrainsMono_700Bold.ttf|JetBrainsMono-Bold.ttf|a2349098b9e45419e7bf0e2958d6c4937a049dded37387b08be725be4c7615f3"
    "@expo-google-fonts/sora@0.4.2|400Regular/Sora_400Regular.ttf|Sora-Regular.ttf|647631fce2f0cda4e5e87209bbd6a96b18042577d8917075e75b2eeb901ca9cd"
    "@expo-google-fonts/sora@0.4.2|700Bold/Sora_700Bold.ttf|Sora-Bold.ttf|7917122683e80cb2f3dcea1efd2381a4b2c010501e64ffe0b28c739751118867"
)

have_font() {
    local file=$1 sum=$2
    [ -s "$dest/$file" ] || return 1
    [ -z "$sum" ] && return 0
    echo "$sum  $dest/$file" | sha256sum --check --status
}

missing_packages=()
for entry in "${fonts[@]}"; do
    IFS='|' read -r package inner file sum <<< "$entry"
    if ! have_font "$file" "$sum"; then
        missing_packages+=("$package")
    fi
done

if ((${#missing_packages[@]} == 0)); then
    echo "fetch-fonts: all fonts present in $dest"
    exit 0
fi

if ! command -v npm > /dev/null 2>&1; then
    echo "fetch-fonts: npm not found, installing it"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends npm
fi

mkdir -p "$dest"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One download per package, however many of its files we need.
declare -A unpacked=()
for package in "${missing_packages[@]}"; do
    [ -n "${unpacked[$package]:-}" ] && continue
    dir="$work/$(echo "$package" | tr '/@' '__')"
    mkdir -p "$dir"
    echo "fetch-fonts: downloading $package"
    tarball="$(cd "$dir" && npm pack --silent "$package" | tail -n 1)"
    tar -xzf "$dir/$tarball" -C "$dir"
    unpacked[$package]="$dir/package"
done

for entry in "${fonts[@]}"; do
    IFS='|' read -r package inner file sum <<< "$entry"
    have_font "$file" "$sum" && continue
    source_file="${unpacked[$package]}/$inner"
    if [ ! -s "$source_file" ]; then
        echo "fetch-fonts: $inner is missing from $package" >&2
        exit 1
    fi
    if [ -n "$sum" ] && ! echo "$sum  $source_file" | sha256sum --check --status; then
        echo "fetch-fonts: checksum mismatch for $inner in $package" >&2
        exit 1
    fi
    # Copy then rename, so an interrupted run never leaves a truncated font behind.
    cp "$source_file" "$dest/$file.part"
    mv "$dest/$file.part" "$dest/$file"
    echo "fetch-fonts: stored $file"
done
