#!/bin/sh
# Keeps the platform seam: the platform (platform/) includes nothing of the
# game's folders or of tools/, and the game's folders include only the
# standard library, their own headers and the platform's contract (never
# SDL, emscripten, the operating system, a backend's own headers or
# platform/backend.h).  Prints every include that breaks a rule and exits 1
# when there is one; run by ctest (the test "seams") and so by scripts/test.sh.
#     scripts/check-seams.sh [SOURCE-ROOT]
set -eu

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

game_folders="shell ui game options storage config print help"

# The headers of the C++20 standard library (and the C library's <c...> forms).
standard="algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version"

# Every #include line of the C++ files below the given folders, as
# FILE:LINE:TEXT.
includes() {
    for dir in "$@"; do
        [ -d "$dir" ] || continue
        find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) | sort | while read -r f; do
            grep -n -E '^[[:space:]]*#[[:space:]]*include' "$f" | sed "s|^|$f:|"
        done
    done
}

standard_list=$(echo $standard)
blank=$(printf ' \t')

faults=$(mktemp)
trap 'rm -f "$faults"' EXIT

# The header an include line names, in $header, and how ($form: quoted,
# angled, or empty when the line names none).  A quoted one is found as the
# compiler finds it: beside the file that includes it, else from the root,
# with "." and ".." taken out (platform/../game/rules.h is game/rules.h).
find_header() { # FILE TEXT
    rest=${2#*include}
    rest=${rest#"${rest%%[!$blank]*}"}
    form= header=
    case $rest in
    '"'*'"'*)
        form=quoted header=${rest#\"} header=${header%%\"*}
        [ -e "${1%/*}/$header" ] && header=${1%/*}/$header
        case $header in
        ./* | */./* | ../* | */../*) header=$(realpath -m -s --relative-to=. "$header") ;;
        esac
        ;;
    '<'*'>'*) form=angled header=${rest#<} header=${header%%>*} ;;
    esac
}

# The platform reaches into no game folder and no tool.
includes platform | while IFS= read -r line; do
    find_header "${line%%:*}" "${line#*:*:}"
    case $header in
    */*)
        case " $game_folders tools " in
        *" ${header%%/*} "*) echo "$line   (the platform includes a header of the game or of a tool)" ;;
        esac
        ;;
    esac
done >>"$faults"

# The game's folders: standard headers in angle brackets, and headers of
# this tree in quotes, never a backend's own.
includes $game_folders | while IFS= read -r line; do
    find_header "${line%%:*}" "${line#*:*:}"
    case $form in
    quoted)
        case $header in
        platform/backend.h | platform/sdl/* | platform/web/* | platform/headless/*)
            echo "$line   (a backend's own header: game code never knows which backend runs)" ;;
        *)
            [ -f "$header" ] || echo "$line   (not a header of this tree)" ;;
        esac
        ;;
    angled)
        case " $standard_list " in
        *" $header "*) ;;
        *) echo "$line   (not a header of the standard library)" ;;
        esac
        ;;
    *)
        echo "$line   (an include this check cannot read)"
        ;;
    esac
done >>"$faults"

if [ -s "$faults" ]; then
    echo "check-seams: includes across the platform seam:" >&2
    cat "$faults" >&2
    exit 1
fi
echo "check-seams: the platform and the game keep to their sides"
