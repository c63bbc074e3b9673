#!/bin/sh
# The Debian package, end to end, in a scratch copy of the clone:
#   - the package's version follows the project's (CMakeLists.txt project());
#   - dpkg-buildpackage -us -uc -b builds it (no tests inside the build);
#   - lintian finds nothing on the .changes, informational tags included;
#   - unpacked with dpkg-deb -x, it holds exactly the files listed below,
#     every program says its name and version, the desktop entry and the
#     metainfo pass their validators, every manual page renders without a
#     warning, and the launcher from that root, with an empty HOME, seeds the
#     game folder and starts the game under a private Xvfb up to its main
#     menu (the window shows what the packaged tervalor-headless shows);
#   - as root, dpkg -i then dpkg -r leave no file behind.
# Run from anywhere inside a clone:  sh tests/package/run.sh
# JOBS sets the build's parallel jobs (default: the number of cores).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
passed=0
failed=0

ok() { passed=$((passed + 1)); echo "ok: $*"; }
not_ok() { failed=$((failed + 1)); echo "FAILED: $*"; }
finish() {
    echo "package: $passed passed, $failed failed"
    [ "$failed" -eq 0 ] && exit 0
    exit 1
}

for tool in git dpkg-buildpackage lintian desktop-file-validate appstreamcli man Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null 2>&1 || { not_ok "$tool is not installed (scripts/packages.txt)"; finish; }
done
for tool in /usr/bin/convert /usr/bin/compare; do
    [ -x "$tool" ] || { not_ok "ImageMagick's $tool is not installed"; finish; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tervalor-package.XXXXXX")
xpid=""
gpid=""
installed=""
cleanup() {
    [ -z "$gpid" ] || kill "$gpid" 2>/dev/null || true
    [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
    # Stopped between dpkg -i and dpkg -r: the machine gets its state back.
    [ -z "$installed" ] || dpkg -r tervalor >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---------------------------------------------------------------- versions
version=$(sed -n 's/^project(tervalor VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
package_version=$(cd "$root" && dpkg-parsechangelog -S Version)
upstream=${package_version#*:}
upstream=${upstream%-*}
if [ -n "$version" ] && [ "$upstream" = "$version" ]; then
    ok "debian/changelog's $package_version follows the project's version $version"
else
    not_ok "debian/changelog's version $package_version does not follow the project's version '$version'"
fi
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/packaging/org.tervalor.Tervalor.metainfo.xml" | head -n 1)
if [ "$release" = "$version" ]; then
    ok "the metainfo's newest release is $version"
else
    not_ok "the metainfo's newest release is '$release', the project's version $version"
fi

# ---------------------------------------------------------------- build
# The clone's files as they are now (committed or not, ignored ones left
# out), so that the package is built from exactly what would be committed.
mkdir "$work/src"
# (A clone owned by another user, as when run unprivileged, is read all the same.)
(cd "$root" && git -c safe.directory="$root" ls-files -z --cached --others --exclude-standard) |
    (cd "$root" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    (cd "$root" && tar --null -T - -cf -) | tar -C "$work/src" -xf -

if (cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1; then
    ok "dpkg-buildpackage -us -uc -b"
else
    tail -n 40 "$work/build.log"
    not_ok "dpkg-buildpackage -us -uc -b (the end of its log is above)"
    finish
fi
deb="$work/tervalor_${package_version#*:}_$(dpkg --print-architecture).deb"
changes="$work/tervalor_${package_version#*:}_$(dpkg --print-architecture).changes"
[ -f "$deb" ] && [ -f "$changes" ] || { not_ok "no $deb or $changes"; finish; }

# Every tag counts, informational and pedantic ones too.
lintian --display-info --pedantic "$changes" >"$work/lintian.txt" 2>"$work/lintian.err" || true
if grep -q '^[EWIPX]:' "$work/lintian.txt" || grep -v 'running with root privileges' "$work/lintian.err" | grep -q .; then
    cat "$work/lintian.txt" "$work/lintian.err"
    not_ok "lintian found something (above)"
else
    ok "lintian: no error, no warning, no informational tag"
fi

# ---------------------------------------------------------------- contents
unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
(cd "$unpacked" && find . ! -type d | sed 's|^\./|/|' | sort) >"$work/files.txt"
sort >"$work/expected.txt" <<EOF
/usr/bin/tervalor-headless
/usr/bin/tervalor-prn
/usr/games/tervalor
/usr/games/tervalor-launch
/usr/libexec/tervalor/tervalor-message
/usr/share/applications/org.tervalor.Tervalor.desktop
/usr/share/doc/tervalor/README.md.gz
/usr/share/doc/tervalor/changelog.Debian.gz
/usr/share/doc/tervalor/copyright
/usr/share/icons/hicolor/16x16/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/22x22/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/24x24/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/32x32/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/48x48/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/64x64/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/128x128/apps/org.tervalor.Tervalor.png
/usr/share/icons/hicolor/256x256/apps/org.tervalor.Tervalor.png
/usr/share/lintian/overrides/tervalor
/usr/share/man/fr/man1/tervalor-headless.1.gz
/usr/share/man/fr/man1/tervalor-prn.1.gz
/usr/share/man/fr/man6/tervalor-launch.6.gz
/usr/share/man/fr/man6/tervalor.6.gz
/usr/share/man/man1/tervalor-headless.1.gz
/usr/share/man/man1/tervalor-prn.1.gz
/usr/share/man/man6/tervalor-launch.6.gz
/usr/share/man/man6/tervalor.6.gz
/usr/share/metainfo/org.tervalor.Tervalor.metainfo.xml
/usr/share/tervalor/AIDE.TXT
/usr/share/tervalor/CONFIGUR.MAT
/usr/share/tervalor/LISTFICH.FIC
/usr/share/tervalor/SCORES.FIC
EOF
if diff -u "$work/expected.txt" "$work/files.txt"; then
    ok "the package holds exactly the expected files"
else
    not_ok "the package's files differ from the expected ones (- expected, + in the package)"
fi
for name in CONFIGUR.MAT LISTFICH.FIC SCORES.FIC AIDE.TXT; do
    cmp -s "$root/data/$name" "$unpacked/usr/share/tervalor/$name" || not_ok "usr/share/tervalor/$name differs from data/$name"
done
if head -n 1 "$unpacked/usr/share/doc/tervalor/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -q '^License: GPL-2.0-or-later' "$unpacked/usr/share/doc/tervalor/copyright" &&
    grep -q 'A. V. Hershey' "$unpacked/usr/share/doc/tervalor/copyright" &&
    grep -q 'console-data' "$unpacked/usr/share/doc/tervalor/copyright"; then
    ok "the copyright is machine-readable and credits the fonts' sources"
else
    not_ok "the copyright file is not the machine-readable one with the fonts' credits"
fi

for program in usr/games/tervalor usr/games/tervalor-launch usr/bin/tervalor-prn usr/bin/tervalor-headless \
    usr/libexec/tervalor/tervalor-message; do
    name=${program##*/}
    # Without a display: --version never opens a window.
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$unpacked/$program" --version 2>&1 </dev/null) ||
        said="(exit status $?) $said"
    if [ "$said" = "$name $version" ]; then
        ok "$name --version"
    else
        not_ok "$name --version said '$said', not '$name $version'"
    fi
done

if out=$(desktop-file-validate "$unpacked/usr/share/applications/org.tervalor.Tervalor.desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate"
else
    echo "$out"
    not_ok "desktop-file-validate"
fi
if out=$(appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.tervalor.Tervalor.metainfo.xml" 2>&1); then
    ok "appstreamcli validate --no-net"
else
    echo "$out"
    not_ok "appstreamcli validate --no-net"
fi

# Every page, English and French, renders without a warning, names the
# project's version, and every installed program has both.
for page in $(cd "$unpacked" && find usr/share/man -type f | sort); do
    if MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$unpacked/$page" >"$work/page.txt" 2>"$work/page.err" &&
        [ ! -s "$work/page.err" ] && grep -q "Tervalor $version" "$work/page.txt"; then
        ok "man --warnings -l $page"
    else
        cat "$work/page.err"
        not_ok "man --warnings -l $page"
    fi
done
for page in man6/tervalor.6 man6/tervalor-launch.6 man1/tervalor-prn.1 man1/tervalor-headless.1; do
    for dir in "" fr/; do
        [ -f "$unpacked/usr/share/man/$dir$page.gz" ] || not_ok "no manual page usr/share/man/$dir$page.gz"
    done
done

# ---------------------------------------------------------------- the game
# The launcher of the unpacked root, with an empty HOME, under an X server
# of its own: the folder is seeded and the main menu appears.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
read -r number <"$work/display"
mkdir "$work/home"
(
    cd /
    export DISPLAY=":$number" HOME="$work/home" SDL_AUDIODRIVER=dummy
    unset XDG_DATA_HOME
    exec "$unpacked/usr/games/tervalor-launch"
) >"$work/game.log" 2>&1 &
gpid=$!

# The main menu as the packaged headless runner shows it, the date and the
# clock cells of the status line left out (the window shows today's).
mkdir "$work/headless"
cp "$unpacked"/usr/share/tervalor/* "$work/headless/"
printf 'shot menu.png\n' >"$work/headless/script.txt"
(cd "$work/headless" && "$unpacked/usr/bin/tervalor-headless" script.txt) >/dev/null 2>&1 || true
mask() { /usr/bin/convert "$1" -fill black -draw 'rectangle 6,460 174,474' "$2"; }

# The example of tervalor-headless(1), in both languages, runs as the page
# says: to its end, with status 0, writing its shot.
for lang in en fr; do
    mkdir "$work/example-$lang"
    cp "$unpacked"/usr/share/tervalor/* "$work/example-$lang/"
    sed -n '/^\.EX$/,/^\.EE$/p' "$root/man/$lang/tervalor-headless.1" | sed '1d;$d' | sed 's/\\-/-/g' \
        >"$work/example-$lang/example.txt"
    shot=$(awk '$1 == "shot" { print $2 }' "$work/example-$lang/example.txt")
    if (cd "$work/example-$lang" && "$unpacked/usr/bin/tervalor-headless" example.txt) >/dev/null 2>&1 &&
        [ -n "$shot" ] && [ -s "$work/example-$lang/$shot" ]; then
        ok "the example of the $lang page of tervalor-headless runs as it says"
    else
        not_ok "the example of the $lang page of tervalor-headless does not run to its end with status 0"
    fi
done
mask "$work/headless/menu.png" "$work/menu-headless.png"

win=""
deadline=$(($(date +%s) + 30))
while [ -z "$win" ] && [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$gpid" 2>/dev/null; do
    win=$(DISPLAY=":$number" xdotool search --name '^Tervalor$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] || sleep 0.1
done
seen=""
differ=""
while [ -n "$win" ] && [ -z "$seen" ] && [ "$(date +%s)" -lt "$deadline" ]; do
    if DISPLAY=":$number" xwd -silent -id "$win" 2>/dev/null |
        /usr/bin/convert xwd:- -sample '640x480!' "png:$work/window.png" 2>/dev/null; then
        mask "$work/window.png" "$work/menu-window.png"
        differ=$(/usr/bin/compare -metric AE "$work/menu-window.png" "$work/menu-headless.png" null: 2>&1 || true)
        [ "$differ" = "0" ] && seen=1
    fi
    [ -n "$seen" ] || sleep 0.1
done
if [ -n "$seen" ]; then
    ok "the unpacked launcher started the game from an empty HOME: its main menu is on the screen"
else
    cat "$work/game.log"
    not_ok "the unpacked launcher's game never showed the main menu (window '$win', $differ pixels differ at the end)"
fi
folder="$work/home/.local/share/tervalor"
for name in CONFIGUR.MAT LISTFICH.FIC SCORES.FIC AIDE.TXT; do
    cmp -s "$unpacked/usr/share/tervalor/$name" "$folder/$name" || not_ok "the launcher did not seed $name"
done
kill "$gpid" 2>/dev/null || true
wait "$gpid" 2>/dev/null || true
gpid=""
kill "$xpid" 2>/dev/null || true
wait "$xpid" 2>/dev/null || true
xpid=""

# ---------------------------------------------------------------- install
# Everything a package may leave outside the player's folder, less what
# dpkg and the triggers keep for themselves (their logs, their database,
# the caches that man-db, the desktop database and the icon theme rebuild).
system_files() {
    find /usr /etc /var /opt -xdev \( -path /var/log -o -path /var/cache -o -path /var/tmp \
        -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/backups -o -path "$work" \) -prune \
        -o ! -name icon-theme.cache ! -name mimeinfo.cache -print 2>/dev/null | sort
}
# dpkg, waiting (a minute at most) while an install elsewhere on the machine
# holds its lock.
dpkg_waiting() {
    tries=0
    while :; do
        if dpkg "$@" >"$work/dpkg-try.log" 2>&1; then
            cat "$work/dpkg-try.log"
            return 0
        fi
        if ! grep -q 'lock' "$work/dpkg-try.log" || [ "$tries" -ge 60 ]; then
            cat "$work/dpkg-try.log"
            return 1
        fi
        tries=$((tries + 1))
        sleep 1
    done
}
if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: dpkg -i and dpkg -r: not run as root"
elif state=$(dpkg-query -W -f='${db:Status-Status}' tervalor 2>/dev/null) && [ "$state" != not-installed ]; then
    echo "SKIPPED: dpkg -i and dpkg -r: the package tervalor is on this machine already ($state; left alone)"
else
    system_files >"$work/before.txt"
    installed=1
    if dpkg_waiting -i "$deb" >"$work/dpkg.log" 2>&1; then
        if [ -x /usr/games/tervalor ] && [ "$(/usr/games/tervalor-launch --version)" = "tervalor-launch $version" ]; then
            ok "dpkg -i installs the game"
        else
            not_ok "dpkg -i did not put the game in /usr/games"
        fi
        dpkg_waiting -r tervalor >>"$work/dpkg.log" 2>&1 || not_ok "dpkg -r tervalor"
        installed=""
        system_files >"$work/after.txt"
        left=$(ls /var/lib/dpkg/info/tervalor.* /var/lib/dpkg/info/tervalor:* 2>/dev/null || true)
        if diff -u "$work/before.txt" "$work/after.txt" && [ -z "$left" ]; then
            ok "dpkg -r leaves no file behind"
        else
            echo "$left"
            not_ok "dpkg -i then dpkg -r changed the files above"
        fi
    else
        cat "$work/dpkg.log"
        not_ok "dpkg -i"
    fi
fi

finish
