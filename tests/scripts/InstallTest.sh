#!/usr/bin/env bash
# `cmake --install` into a staging folder (DESTDIR) puts the game where a Linux
# desktop looks for it and nothing else; the desktop entry and the metadata
# pass their validators; the installed game starts from its own resources,
# outside the source tree, and without them ends with its start-up message
# instead of falling back to the source tree. Installs only: builds nothing.
set -u
build=$1
source=$2
game=$3
failures=0
if [[ ! -x $game ]]; then
  echo "the game is not built in $build: nothing to install"
  exit 77
fi
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessellora-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
prefix=/usr
root=$stage$prefix
resources=$root/share/tessellora

install_game() {
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
}

# The exact tree outside the resources folder: a file of the tests, the
# benchmarks or the tools showing up here fails.
expected_files() {
  echo bin/tessellora
  echo share/applications/tessellora.desktop
  echo share/metainfo/tessellora.metainfo.xml
  echo share/man/man6/tessellora.6
  echo share/mime/packages/tessellora.xml
  echo share/doc/Tessellora/README.md
  for side in 16 22 24 32 48 64 128 256 512; do
    echo "share/icons/hicolor/${side}x${side}/apps/tessellora.png"
  done
}

install_game
(cd "$root" && find . -path ./share/tessellora -prune -o -type f -printf '%P\n') | sort >"$work/got"
expected_files | sort >"$work/wanted"
diff -u "$work/wanted" "$work/got" >"$work/tree.diff" || { cat "$work/tree.diff"; fail "installed tree differs"; }
[[ -x $root/bin/tessellora ]] || fail "the executable is not executable"

# The resources folder is the source tree's, whole: skins, "Gui" pictures,
# outline templates, tips, help pages and the supplied jigsaws when there are any.
for item in Skins Gui Pieces tips.txt tipsexp.txt Help/MkDocs/index.html; do
  [[ -e $resources/$item ]] || fail "resources lack $item"
done
diff -r "$source/resources/bundle" "$resources" >/dev/null || fail "installed resources differ from resources/bundle"

# A PNG picture's width and height, from its header.
png_size() {
  local b
  read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  ((${#b[@]} == 8)) || return
  echo "$((b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]))x$((b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7]))"
}
for side in 16 22 24 32 48 64 128 256 512; do
  size=$(png_size "$root/share/icons/hicolor/${side}x${side}/apps/tessellora.png")
  [[ $size == "${side}x${side}" ]] || fail "icon in ${side}x${side} is $size"
done

# Installing again over an older installation leaves no stale file behind.
touch "$resources/Gui/RenamedSinceThen.png"
install_game
[[ -e $resources/Gui/RenamedSinceThen.png ]] && fail "a stale resource survived reinstalling"
diff -r "$source/resources/bundle" "$resources" >/dev/null || fail "reinstalled resources differ from resources/bundle"

desktop-file-validate "$root/share/applications/tessellora.desktop" >"$work/desktop.log" 2>&1
[[ $? -eq 0 && ! -s $work/desktop.log ]] || { cat "$work/desktop.log"; fail "desktop-file-validate complained"; }
appstreamcli validate --no-net "$root/share/metainfo/tessellora.metainfo.xml" >"$work/metainfo.log" 2>&1 ||
  { cat "$work/metainfo.log"; fail "appstreamcli validate failed"; }
grep -E '^(E|W): ' "$work/metainfo.log" && fail "appstreamcli reported errors or warnings"

# A direct install (no DESTDIR) registers the game's file types in the
# file-type database of its prefix. Installed where the system's own types
# live, a jigsaw and a saved game are known by their own names and the game's
# icon, not as a JavaScript module. --strip installs the executable without
# its symbol table.
direct=$work/direct
DESTDIR= cmake --install "$build" --prefix "$direct" --strip >"$work/direct.log" 2>&1 ||
  { cat "$work/direct.log"; fail "a direct cmake --install --strip failed"; }
grep -qx 'application/x-tessellora-jigsaw' "$direct/share/mime/types" 2>/dev/null ||
  fail "a direct install did not refresh the file-type database"
system=$work/system/mime
mkdir -p "$system/packages"
cp /usr/share/mime/packages/*.xml "$direct/share/mime/packages/tessellora.xml" "$system/packages/"
XDG_DATA_DIRS=$work/system update-mime-database "$system" >"$work/mime.log" 2>&1
[[ $? -eq 0 && ! -s $work/mime.log ]] || { cat "$work/mime.log"; fail "update-mime-database complained"; }
mkdir -p "$work/files"
for row in "jsm application/x-tessellora-jigsaw Tessellora jigsaw" \
  "jss application/x-tessellora-saved-game Tessellora saved game"; do
  read -r extension type comment <<<"$row"
  sample=$work/files/Beach.$extension
  printf 'v\000\000\001\377' >"$sample" # binary, like the files the game writes
  info=$(env XDG_DATA_HOME="$work/no-data" XDG_DATA_DIRS="$work/system" \
    gio info -a standard::content-type,standard::icon "$sample" 2>&1)
  grep -qx "  standard::content-type: $type" <<<"$info" || { echo "$info"; fail "*.$extension is not $type"; }
  grep -qx '  standard::icon: tessellora,.*' <<<"$info" || { echo "$info"; fail "$type lacks the game's icon"; }
  grep -q "<comment>$comment</comment>" "$system/$type.xml" 2>/dev/null ||
    fail "$type is not called \"$comment\""
done
readelf -S --wide "$root/bin/tessellora" | grep -q '\.symtab' || fail "the staged executable has no symbols to strip"
readelf -S --wide "$direct/bin/tessellora" | grep -q '\.symtab' && fail "--strip left the symbol table"

# The installed game, started from a folder outside the source tree with
# nothing pointing at any resources folder.
run_installed() {
  (cd "$work" && env -u TESSELLORA_RESOURCES "$@" HOME="$work/home" TESSELLORA_DATA="$work/data" \
    QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null TESSELLORA_STARTUP_PROBE=1 \
    timeout 120 "$root/bin/tessellora" >"$work/run.log" 2>&1)
}
mkdir -p "$work/home"
(cd "$stage" && find . -printf '%P %s %T@\n' | sort) >"$work/before"
run_installed
status=$?
[[ $status -eq 0 ]] || { cat "$work/run.log"; fail "the installed game exited with $status"; }
grep -q '^startup probe: first paint' "$work/run.log" || fail "the installed game painted no window"
grep -qx "startup probe: resources folder $resources/" "$work/run.log" ||
  { cat "$work/run.log"; fail "the installed game did not use $resources/"; }
(cd "$stage" && find . -printf '%P %s %T@\n' | sort) >"$work/after"
diff "$work/before" "$work/after" >/dev/null || fail "the installed game wrote into its installed folders"

rm -rf "$resources"
run_installed
status=$?
[[ $status -ne 0 ]] || fail "the game without its resources exited with 0"
grep -qx 'startup probe: message "Unable to find application bundle resource path, please reinstall"' "$work/run.log" ||
  { cat "$work/run.log"; fail "the game without its resources did not end with the start-up message"; }
grep -q '^startup probe: first paint' "$work/run.log" && fail "the game without its resources opened its window"

# TESSELLORA_RESOURCES still names the folder an installed game uses.
chosen=$work/chosen
cp -r "$source/resources/bundle" "$chosen"
run_installed TESSELLORA_RESOURCES="$chosen"
status=$?
[[ $status -eq 0 ]] || { cat "$work/run.log"; fail "the installed game with TESSELLORA_RESOURCES exited with $status"; }
grep -qx "startup probe: resources folder $chosen/" "$work/run.log" ||
  { cat "$work/run.log"; fail "the installed game did not use TESSELLORA_RESOURCES"; }

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "installed tree, validators and installed start-up are as expected"
