#!/usr/bin/env bash
# An installation plays from wherever it is moved to, on its own assets:
# installs the build into a scratch prefix, checks what went there (the game,
# its assets, the menu entry, the icons), moves the prefix elsewhere and plays
# level 1 from there with CUPID_NO_SOURCE_ASSETS=1, under which the game does
# not fall back on the source tree's assets (the build folder's own game,
# which has nothing installed beside it, must then fail to start).
#   tests/shell/installed_game.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fail() { echo "installed_game: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
p="$work/first"
[ -x "$p/bin/cupid" ] || fail "no bin/cupid"
for f in Scenes/GameScene.json Level/001.json Audios/Button.wav; do
  [ -s "$p/share/cupid/assets/$f" ] || fail "no share/cupid/assets/$f"
done
# Every asset of the tree (the synthesised sound too), and nothing else.
(cd "$source_dir/assets" && find . -type f | sort) >"$work/tree.list"
(cd "$p/share/cupid/assets" && find . -type f | sort) >"$work/installed.list"
diff "$work/tree.list" "$work/installed.list" >&2 || fail "share/cupid/assets differs from the tree's assets (above)"
entry="$p/share/applications/cupid.desktop"
[ -f "$entry" ] || fail "no share/applications/cupid.desktop"
if ! command -v desktop-file-validate >/dev/null; then
  fail "desktop-file-validate is missing (scripts/setup installs desktop-file-utils)"
fi
desktop-file-validate "$entry" || fail "the menu entry does not validate"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -x "$p/bin/$exec_name" ] || fail "the entry starts \"$exec_name\", which is not in bin/"
theme="$p/share/icons/hicolor"
[ -f "$theme/scalable/apps/$icon_name.svg" ] || fail "no scalable icon $icon_name.svg"
for size in 48 256; do
  png="$theme/${size}x${size}/apps/$icon_name.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims="$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done

# Moved elsewhere: the first prefix is gone, the source tree is out of reach.
mv "$p" "$work/moved"
p="$work/moved"
mkdir "$work/save"
CUPID_NO_SOURCE_ASSETS=1 "$p/bin/cupid" --headless --autoplay 1 --save-dir "$work/save" >"$work/play.out" 2>"$work/play.err"
status=$?
[ "$status" -eq 0 ] || { tail -5 "$work/play.err" >&2; fail "the moved game ended with status $status"; }
grep -q "^autoplay: level 1 passed" "$work/play.out" || { cat "$work/play.out" >&2; fail "the moved game did not pass level 1"; }
[ -s "$work/save/settings.json" ] || fail "the moved game saved nothing"

# The same switch keeps the build folder's game from the source tree: it has no assets then.
CUPID_NO_SOURCE_ASSETS=1 "$build/cupid" --headless --max-frames 1 --save-dir "$work/save" >/dev/null 2>"$work/build.err"
status=$?
[ "$status" -eq 1 ] && grep -q "cannot find the game's assets" "$work/build.err" ||
  { cat "$work/build.err" >&2; fail "CUPID_NO_SOURCE_ASSETS=1 did not keep the build's game off the source tree (status $status)"; }
# --assets still names the folder: one that is not there stops the game, naming it.
"$p/bin/cupid" --headless --max-frames 1 --assets "$work/nothing-here" --save-dir "$work/save" >/dev/null 2>"$work/named.err"
[ $? -eq 1 ] && grep -q "nothing-here" "$work/named.err" || { cat "$work/named.err" >&2; fail "--assets did not take precedence"; }
echo "installed_game: installed, moved and played level 1 from $p"
