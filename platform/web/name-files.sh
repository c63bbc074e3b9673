#!/bin/sh
# The page's style sheet, its scripts and the game's module, copied into
# the output folder under names that carry the first 12 hex digits of their
# content's SHA-256 (page.js -> page.0123456789ab.js), with index.html and
# the offline copy (sw.js) naming them so.  A file that changes gets a new
# name: a host may let browsers keep these files without asking again
# (README, "Dans un navigateur"), and a return visit then asks the server
# for the page alone.  index.html, sw.js and everything else keep their
# names (and are asked for again at every load).  web.mk runs this.
#     sh platform/web/name-files.sh OUT MODULE-FOLDER
# MODULE-FOLDER holds tervalor-web.js and tervalor-web.wasm as Emscripten
# wrote them; the others come from platform/web/.
set -eu

out=$1
module=$2
here=$(dirname "$0")
html=""
js=""
for name in page.css layout.js touch.js page.js export.js tervalor-web.js tervalor-web.wasm; do
    case $name in
        tervalor-web.*) from="$module/$name" ;;
        *) from="$here/$name" ;;
    esac
    stem=${name%.*}
    ext=${name##*.}
    hash=$(sha256sum <"$from" | cut -c1-12)
    # Earlier builds' copies (and the plain name of older builds) go.
    rm -f "$out/$name" "$out/$stem".????????????."$ext"
    cp "$from" "$out/$stem.$hash.$ext"
    html="$html s|\"$name\"|\"$stem.$hash.$ext\"|g;"
    js="$js s|'$name'|'$stem.$hash.$ext'|g;"
done
sed "$html" "$here/index.html" >"$out/index.html.new"
sed "$js" "$here/sw.js" >"$out/sw.js.new"
mv "$out/index.html.new" "$out/index.html"
mv "$out/sw.js.new" "$out/sw.js"
