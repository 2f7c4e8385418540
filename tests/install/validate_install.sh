#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks that it is what a
# desktop expects: the program, its languages beside it in share/, a valid
# desktop entry, a MIME type for *.vmd, the icon and valid AppStream data.
# Usage: validate_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || {
        echo "FAIL: $1 not found; install the Debian package $2 (scripts/setup.sh lists it)" >&2
        exit 1
    }
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need update-mime-database shared-mime-info
need xmllint libxml2-utils

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

# The program, and every language file of the source tree, unchanged.
[ -x "$prefix/bin/velmora" ] || fail "bin/velmora is missing or not executable"
languages=("$source"/languages/*.lng)
[ -e "${languages[0]}" ] || fail "no language files in $source/languages"
for lng in "${languages[@]}"; do
    [ -e "$lng" ] || continue
    installed="$prefix/share/velmora/Languages/$(basename "$lng")"
    cmp -s "$lng" "$installed" || fail "$(basename "$lng") not installed as share/velmora/Languages/$(basename "$lng")"
done

# The manual, as the page Help > Manual opens, with every picture it shows.
manual="$prefix/share/doc/velmora/manual.html"
[ -s "$manual" ] || fail "share/doc/velmora/manual.html is missing"
for picture in $(grep -o 'src="images/[^"]*"' "$manual" | sed 's/^src="//; s/"$//'); do
    [ -s "$prefix/share/doc/velmora/$picture" ] || fail "the manual shows $picture, which is not installed"
done
grep -q 'images/main-window.png' "$manual" || fail "the manual lost its pictures"

# The MIME type, read through shared-mime-info's own tool so a malformed
# package file or a wrong glob shows up as a missing entry.
mimexml="$prefix/share/mime/packages/velmora.xml"
mimetype=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$mimexml" 2>/dev/null || true)
[ -n "$mimetype" ] || fail "share/mime/packages/velmora.xml names no MIME type"
# (Told its own data folder, or it notes that the prefix is not searched.)
if XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2>&1 | grep .; then
    fail "update-mime-database complained about velmora.xml"
fi
grep -qx "50:$mimetype:\*\.vmd" "$prefix/share/mime/globs2" 2>/dev/null ||
    fail "*.vmd does not map to $mimetype"
grep -qx "$mimetype text/plain" "$prefix/share/mime/subclasses" 2>/dev/null ||
    fail "$mimetype is not a sub-class of text/plain"

# The desktop entry: valid, opens one file, in the Office menu, for our type.
desktop="$prefix/share/applications/velmora.desktop"
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejected velmora.desktop"
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(key Exec)" = "velmora %f" ] || fail "Exec is '$(key Exec)', expected 'velmora %f'"
    [[ ";$(key Categories)" == *";Office;"* ]] || fail "Categories lacks Office"
    [[ ";$(key MimeType)" == *";$mimetype;"* ]] || fail "MimeType lacks $mimetype"
    icon="$prefix/share/icons/hicolor/scalable/apps/$(key Icon).svg"
    [ -f "$icon" ] || fail "the desktop entry's icon $(key Icon) is not in hicolor/scalable/apps"
else
    fail "share/applications/velmora.desktop is missing"
fi

# The icon is the About dialog's artwork, and a well-formed SVG.
svg="$prefix/share/icons/hicolor/scalable/apps/velmora.svg"
cmp -s "$source/resources/velmora.svg" "$svg" || fail "the installed icon differs from resources/velmora.svg"
[ "$(xmllint --xpath 'local-name(/*)' "$svg" 2>/dev/null)" = svg ] || fail "velmora.svg is not an SVG document"

# AppStream: the metainfo file and its launchable against the desktop entry.
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metainfo in share/metainfo"
appstreamcli validate-tree --no-net --strict "$prefix" || fail "appstreamcli validate-tree reported issues"
if [ -f "${metainfo[0]}" ]; then
    launchable=$(xmllint --xpath 'string(//launchable[@type="desktop-id"])' "${metainfo[0]}")
    [ "$launchable" = velmora.desktop ] || fail "launchable is '$launchable', expected velmora.desktop"
    [ "$(xmllint --xpath 'string(//provides/mediatype)' "${metainfo[0]}")" = "$mimetype" ] ||
        fail "the metainfo does not provide $mimetype"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree valid"
