#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian's own tools do (lintian, the desktop-entry
# and AppStream validators: any error or warning fails), checks what it declares and how its
# programs are hardened (checksec), unpacks it into a scratch root, finds the manual pages there
# and after `cmake --install`, and runs the end-to-end tests given after the version against
# the programs installed there.
# Usage: check-package.sh BUILD_DIR VERSION E2E_TEST_COMMAND...
set -euo pipefail

build=$1
version=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
deb=$(ls "$scratch"/*.deb)
echo "built $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(field Package)" = sparkfield-boxpair ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "version is '$(field Version)', expected $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
# The package depends on the package of each library the programs load by name: SFML's own
# where it is a shared library, and where SFML is built into the programs, what it loads.
for program in sparkfield boxpair; do
    binary="$build/$program/$program"
    for needed in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # ldd names each library "NAME => PATH", but the dynamic loader by its path alone.
        path=$(ldd "$binary" | awk -v name="$needed" '$1 == name { print $3 } $1 ~ ("/" name "$") { print $1 }')
        [ -n "$path" ] || fail "$program needs $needed, which ldd does not find"
        library=$(readlink -f "$path")
        # Matched by its last two path parts, as merged-/usr systems list some under /lib.
        package=$(dpkg -S "*/$(basename "$(dirname "$library")")/$(basename "$library")" | head -n 1 | cut -d: -f1)
        [ -n "$package" ] || fail "$program loads $needed, which no package holds"
        field Depends | grep -qw "$package" || fail "does not depend on $package ($needed): $(field Depends)"
    done
done

# lintian --info explains every finding; informational notes (I:) are not findings.
lintian --info "$deb" >"$scratch/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$scratch/lintian.log"; then
    cat "$scratch/lintian.log" >&2
    fail "lintian has errors or warnings"
fi
echo "lintian: no errors or warnings"

root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
for program in sparkfield boxpair; do
    [ -x "$root/usr/bin/$program" ] || fail "no usr/bin/$program in the package"
done

# Each program carries the build's hardening: relocations made read-only once resolved at start
# (full RELRO), stack canaries, a stack that cannot run code, loading at any address, and
# fortified calls.
for program in sparkfield boxpair; do
    report=$(checksec --format=json --file="$root/usr/bin/$program")
    for property in '"relro":"full"' '"canary":"yes"' '"nx":"yes"' '"pie":"yes"' '"fortify_source":"yes"'; do
        grep -qF "$property" <<<"$report" || fail "$program lacks $property: $report"
    done
done
echo "programs hardened: full RELRO, canary, NX, PIE, FORTIFY"

# What a menu and a software centre read, as installed: each file valid by its own validator,
# and every name one file gives found in the tree (the metainfo's desktop entry, the entry's
# program and icon).
desktop-file-validate --no-hints "$root"/usr/share/applications/*.desktop || fail "desktop entries are not valid"
[ "$(ls "$root"/usr/share/applications/*.desktop | wc -l)" = 2 ] || fail "expected two desktop entries"
grep -qx 'Terminal=true' "$root"/usr/share/applications/*boxpair.desktop || fail "boxpair's entry opens no terminal"
grep -qx 'Terminal=false' "$root"/usr/share/applications/*sparkfield.desktop || fail "sparkfield's entry opens a terminal"
for entry in "$root"/usr/share/applications/*.desktop; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$program" ] && [ -x "$root/usr/bin/$program" ] ||
        fail "$(basename "$entry") starts '$program', which the package does not install"
    # What a menu shows and searches: a name, what kind of program it is, a line about it and
    # words it is found by.
    for key in Name GenericName Comment Keywords; do
        grep -q "^$key=." "$entry" || fail "$(basename "$entry") gives a menu no $key"
    done
    # A menu and a software centre show the program under one name, file it in one place and
    # find it by the same words: the entry's name, categories and keywords are those of the
    # metainfo that launches it.
    metainfo=$(grep -l ">$(basename "$entry")</launchable>" "$root"/usr/share/metainfo/*.metainfo.xml) ||
        fail "no metainfo launches $(basename "$entry")"
    named=$(sed -n 's|^  <name>\(.*\)</name>$|\1|p' "$metainfo")
    [ "$(sed -n 's/^Name=//p' "$entry")" = "$named" ] || fail "$(basename "$entry") is named otherwise than its metainfo's '$named'"
    filed=$(sed -n 's|.*<category>\(.*\)</category>.*|\1|p' "$metainfo" | sort | tr '\n' ' ')
    [ "$(sed -n 's/^Categories=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort | tr '\n' ' ')" = "$filed" ] ||
        fail "$(basename "$entry") is filed under other categories than its metainfo's: $filed"
    found_by=$(sed -n 's|.*<keyword>\(.*\)</keyword>.*|\1|p' "$metainfo" | sort | tr '\n' ' ')
    [ "$(sed -n 's/^Keywords=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort | tr '\n' ' ')" = "$found_by" ] ||
        fail "$(basename "$entry") is found by other words than its metainfo's: $found_by"
    for size in scalable/apps/"$icon".svg 48x48/apps/"$icon".png; do
        [ -s "$root/usr/share/icons/hicolor/$size" ] || fail "$(basename "$entry") shows the icon '$icon', not installed as $size"
    done
done
if ! appstreamcli validate-tree --no-net "$root" >"$scratch/appstream.log" 2>&1 ||
    grep -E '^ +[EW]: ' "$scratch/appstream.log"; then
    cat "$scratch/appstream.log" >&2
    fail "AppStream metadata, as installed, has errors or warnings"
fi
# Every other name an installed file gives is installed too: each metainfo's own id (its file's
# name), the desktop entry it launches and the program it provides; each manual page's name (its
# file's, and its program's) and the pages it refers the reader to.
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
    file=$(basename "$metainfo")
    tag() { sed -n "s|.*<$1>\(.*\)</${1%% *}>.*|\1|p" "$metainfo"; }
    [ "$(tag id).metainfo.xml" = "$file" ] || fail "$file gives the id '$(tag id)'"
    launched=$(tag 'launchable type="desktop-id"')
    [ -f "$root/usr/share/applications/$launched" ] || fail "$file launches '$launched', which is not installed"
    [ -n "$(tag binary)" ] || fail "$file provides no program"
    for binary in $(tag binary); do
        [ -x "$root/usr/bin/$binary" ] || fail "$file provides '$binary', which is not installed"
    done
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
    name=$(basename "$page" .1.gz)
    [ -x "$root/usr/bin/$name" ] || fail "$(basename "$page") is the page of '$name', which is not installed"
    text=$(zcat "$page")
    grep -q "^\.TH ${name^^} 1 " <<<"$text" || fail "$(basename "$page") is titled otherwise: $(grep '^\.TH' <<<"$text")"
    grep -q "^$name \\\\- " <<<"$text" || fail "$(basename "$page") names another program in its NAME section"
    for seen in $(sed -n 's/^\.BR \([^ ]*\) (1)$/\1/p' <<<"$text"); do
        [ -s "$root/usr/share/man/man1/$seen.1.gz" ] || fail "$(basename "$page") refers to $seen(1), which is not installed"
    done
done
echo "desktop entries and AppStream metadata, as installed: valid, and every name they give found; the manual pages' names too"
# Every word a reader meets in the installed manual pages, menu entries and software-centre
# metadata is spelt as British English has it, or is one of this project's own (words.txt).
words="$(dirname "$0")/words.txt"
read_text=$(
    for page in "$root"/usr/share/man/man1/*.1.gz; do MANWIDTH=200 man --nh --nj -l "$page" 2>/dev/null; done
    sed -n 's/^\(Name\|GenericName\|Comment\|Keywords\)=//p' "$root"/usr/share/applications/*.desktop | tr ';' ' '
    sed -e 's/<[^>]*>/ /g' "$root"/usr/share/metainfo/*.metainfo.xml)
unknown=$(hunspell -d en_GB -l <<<"$read_text" | LC_ALL=C sort -u | LC_ALL=C comm -23 - "$words" | tr '\n' ' ')
[ -z "$unknown" ] || fail "misspelt, or words of this project's to add to tests/package/words.txt: $unknown"
echo "manual pages, menu entries and metainfo: every word spelt right"

# `man PROGRAM` finds the page where the package puts it, and where `cmake --install` does.
cmake --install "$build" --prefix "$scratch/prefix" --component programs >/dev/null
for manpath in "$root/usr/share/man" "$scratch/prefix/share/man"; do
    for program in sparkfield boxpair; do
        MANPATH="$manpath" man -w "$program" >/dev/null || fail "man $program finds no page in $manpath"
        MANPATH="$manpath" MANWIDTH=80 man "$program" 2>&1 | grep -q "EXIT STATUS" ||
            fail "man $program does not show its page"
        warnings=$(MANPATH="$manpath" MANWIDTH=80 man --warnings "$program" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man $program warns: $warnings"
    done
done
echo "manual pages: found after installing either way"

PACKAGED_PROGRAMS="$root/usr/bin" "$@"
