#!/usr/bin/env bash
# Fetches Debian's own sources of the libraries the web build needs, into $1, with a private apt
# setup (deb-src lines for this system's own mirrors and keyrings) so the system's apt is left alone.
set -euo pipefail

dest="$1"
shift
apt_dir="$dest/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" "$apt_dir/preferences.d"

# The system's sources, turned into source lines: deb822 files and one-line lists alike.
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$apt_dir/sources.list"
done

cat >"$apt_dir/apt.conf" <<CONF
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir";
Dir::Cache::archives "$apt_dir/archives";
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
APT::Get::Only-Source "true";
CONF
export APT_CONFIG="$apt_dir/apt.conf"
apt-get -q update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }

codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
cd "$dest"
for pkg in "$@"; do
    # The main archive first: some security pockets list sources their mirror does not carry.
    if ! apt-get -q source "$pkg/$codename" >"$apt_dir/source-$pkg.log" 2>&1; then
        apt-get -q source "$pkg" >"$apt_dir/source-$pkg.log" 2>&1 || { cat "$apt_dir/source-$pkg.log" >&2; exit 1; }
    fi
done
