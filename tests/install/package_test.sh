#!/usr/bin/env bash
# Packages an existing build folder with scripts/package, installs the package
# on this machine with dpkg, starts `velmora --version` from the PATH and
# removes the package again. Needs root; skipped (77) otherwise.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

build=$1
source=$2
version=$3
skip() {
    echo "SKIP: $*"
    exit 77
}
die() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "not a dpkg-based system"
# Never remove a copy somebody installed on purpose.
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed'; then
    skip "a velmora package is already installed here; not touching it"
fi

out=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then
        dpkg -r velmora >/dev/null || echo "FAIL: dpkg -r velmora failed" >&2
    fi
    rm -rf "$out"
}
trap cleanup EXIT

"$source/scripts/package" --no-build --build "$build" --output "$out"
debs=("$out"/velmora_*.deb)
[ -f "${debs[0]}" ] || die "scripts/package produced no velmora_*.deb"
deb=${debs[0]}

# The dependencies are the Qt libraries the program links, not a guess.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins; do
    [[ "$depends" == *"$lib"* ]] || die "the package does not depend on $lib"
done

installed=1
dpkg -i "$deb"
for f in /usr/share/applications/velmora.desktop /usr/share/mime/packages/velmora.xml \
    /usr/share/icons/hicolor/scalable/apps/velmora.svg; do
    [ -f "$f" ] || die "the package did not install $f"
done
ls /usr/share/velmora/Languages/*.lng >/dev/null || die "the package installed no language files"
# dpkg's triggers must have taught the desktop the new type and its program.
mimetype=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' /usr/share/mime/packages/velmora.xml)
grep -q ":$mimetype:\*\.vmd$" /usr/share/mime/globs2 || die "the MIME database does not map *.vmd to $mimetype"
grep -q "^$mimetype=.*velmora\.desktop" /usr/share/applications/mimeinfo.cache ||
    die "the desktop database does not open $mimetype with velmora.desktop"

program=$(command -v velmora || true)
[ "$program" = /usr/bin/velmora ] || die "velmora on the PATH is '$program', expected /usr/bin/velmora"
# A bounded run: a program that ignored --version would open its window and wait.
answer=$(QT_QPA_PLATFORM=offscreen timeout 30 velmora --version 2>&1) || die "velmora --version failed: $answer"
echo "velmora --version: $answer"
[[ "$answer" == *"$version"* ]] || die "velmora --version does not name version $version"

dpkg -r velmora
installed=0
[ ! -e /usr/bin/velmora ] || die "/usr/bin/velmora is still there after dpkg -r"
echo "package installs, runs and removes cleanly"
