#!/usr/bin/env bash
# Mutation run: plants small changes into the product's code and installed data, one at a time,
# in a scratch copy (build/mutants/tree), runs the tests that cover the changed file and reports
# what no test noticed; the report is also left in build/mutants/report.txt.
#   scripts/mutants.sh                     every mutant of every file in reach
#   scripts/mutants.sh boxpair/AgentStep.cpp ...   those files only
#   scripts/mutants.sh --sample 300        a sample from every file, drawn from the commit, 300 s
# The operators and which tests cover which file are tables in scripts/lib/mutants.py; the
# mutants that change nothing a user could see are listed in tests/mutation/equivalent.tsv.
set -euo pipefail

. "$(dirname "$0")/lib/common.sh"
export here builds

# The page's build takes SFML's source from this folder; as CI does, from shared/'s archive.
if [ -z "${FETCHCONTENT_SOURCE_DIR_SFML:-}" ]; then
    export FETCHCONTENT_SOURCE_DIR_SFML=/tmp/sfml-src/SFML-3.0.2
    archive="$here/../shared/sfml/SFML-3.0.2.tar.gz"
    if [ ! -d "$FETCHCONTENT_SOURCE_DIR_SFML" ] && [ -f "$archive" ]; then
        step "Unpacking SFML's source into /tmp/sfml-src"
        mkdir -p /tmp/sfml-src
        tar -xzf "$archive" -C /tmp/sfml-src
    fi
fi

exec /usr/bin/python3 "$here/scripts/lib/mutants.py" "$@"
