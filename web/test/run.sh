#!/usr/bin/env bash
# The browser test of the page in $1: its Node packages are installed once into the cache folder
# (outside the source tree), then the script drives Debian's Chromium through them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${VS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vaultspire-web}"
modules="$cache/node-$(sha256sum "$here/package.json" | cut -c1-16)"
if [ ! -f "$modules/.installed" ]; then
    rm -rf "$modules"
    mkdir -p "$modules"
    cp "$here/package.json" "$modules/"
    echo "web test: installing $(grep -o '"puppeteer-core": *"[^"]*"' "$here/package.json") from npm" >&2
    (cd "$modules" && npm install --no-audit --no-fund --omit=dev --loglevel=error >"$modules/npm.log" 2>&1) ||
        { cat "$modules/npm.log" >&2; exit 1; }
    touch "$modules/.installed"
fi
VS_NODE_MODULES="$modules/node_modules" exec node "$here/page-test.mjs" "$1"
