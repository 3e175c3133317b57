#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12, 13 or testing), then configures
# and builds a CMake preset if one is named: scripts/setup.sh [release|debug|sanitize|lint]
# SFML_FROM_SOURCE=ON builds SFML 3.0.2 from its source as part of the build instead of taking
# the installed SFML; FETCHCONTENT_SOURCE_DIR_SFML names a local copy of that source. The
# presets read both from the environment.
set -euo pipefail

. "$(dirname "$0")/lib/common.sh"
. "$here/scripts/lib/packages.sh"

packages=("${test_packages[@]}")
[ "${SFML_FROM_SOURCE:-OFF}" != ON ] || packages+=("${sfml_source_packages[@]}")
"$here/scripts/lib/install-missing.sh" "${packages[@]}"

# axe-core, for the page's accessibility audit, from npm at the version its lock file pins, into
# tests/e2e/axe/node_modules; left as it is while it matches. Debian's npm only where there is
# none: a Node.js from elsewhere brings its own, which Debian's would conflict with.
command -v npm >/dev/null || "$here/scripts/lib/install-missing.sh" npm
axe="$here/tests/e2e/axe"
if ! npm ls --prefix "$axe" >/dev/null 2>&1; then
    step "Installing axe-core from npm into $axe/node_modules"
    npm ci --prefix "$axe" --ignore-scripts --no-audit --no-fund
fi

[ $# -gt 0 ] || exit 0
cd "$here"
step "Configuring and building (CMake preset '$1')"
cmake --preset "$1" | grep "Building with SFML"
cmake --build --preset "$1" --parallel "$(nproc)"
