#!/usr/bin/env bash
# Checks the two packages without changing the system: builds them with cpack from build/, asks
# apt whether the Debian package would install here with nothing else to fetch, starts the app
# from the unpacked Debian package, and installs the signed per-user package for a throw-away
# user and starts it from there. Prints "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build"
TITLE="Velmoran Typing Tutor"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi
export GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1

work="$(mktemp -d -t velmoran-packages-XXXXXX)"
passed=0
failed=0
ok() { echo "ok   $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# Starts an executable with a fresh home, waits for its window, then ends it.
starts() {
  local executable="$1" name="$2" home="$work/home-$2"
  [ -x "$executable" ] || return 1
  mkdir -p "$home"
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
    "$executable" >"$work/$name.log" 2>&1 &
  local pid=$!
  local window
  window="$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name "$TITLE" 2>/dev/null | head -1)"
  sleep 1
  window_class="$(xprop -id "$window" WM_CLASS 2>/dev/null)"
  if [ -z "$window" ] || ! kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "  $(tail -5 "$work/$name.log")"
    return 1
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null
  return 0
}

cpack_log="$work/cpack.log"
if ! (cd "$build" && cpack -G "DEB;TGZ" -B "$work/out") >"$cpack_log" 2>&1; then
  bad "cpack builds both packages" "$(tail -5 "$cpack_log")"
  echo "$passed passed, $failed failed"
  exit 1
fi
deb="$(ls "$work"/out/velmoran-typing-tutor_*.deb 2>/dev/null)"
tgz="$(ls "$work"/out/velmoran-typing-tutor-*-linux-*.tar.gz 2>/dev/null)"
if [ -z "$deb" ] || [ -z "$tgz" ]; then
  bad "cpack builds both packages" "$(ls "$work/out" 2>&1)"
  echo "$passed passed, $failed failed"
  exit 1
fi
ok "cpack builds both packages"

# The Debian package: its files, its dependencies and the app it holds.
contents="$(dpkg-deb -c "$deb")"
missing=""
for file in ./usr/bin/velmoran-typing-tutor ./usr/share/applications/com.velmoran.typingtutor.desktop \
            ./usr/share/icons/hicolor/256x256/apps/com.velmoran.typingtutor.png \
            ./usr/share/icons/hicolor/scalable/apps/com.velmoran.typingtutor.svg; do
  grep -q " $file\$" <<<"$contents" || missing="$missing $file"
done
if [ -n "$missing" ] || grep -q "install-for-user" <<<"$contents"; then
  bad "the Debian package holds the app, its menu entry and icons" "missing:$missing"
else
  ok "the Debian package holds the app, its menu entry and icons"
fi
depends="$(dpkg-deb -f "$deb" Depends)"
simulated="$(apt-get -s install "$deb" 2>&1)"
if grep -q "libwebkitgtk-6.0" <<<"$depends" && grep -q "libarchive" <<<"$depends" &&
   grep -q "fonts-noto-core | fonts-lohit-deva" <<<"$depends" &&
   [ "$(grep -c '^Inst ' <<<"$simulated")" = 1 ] && grep -q '^Inst velmoran-typing-tutor ' <<<"$simulated"; then
  ok "the Debian package's dependencies are declared and met on this machine"
else
  bad "the Debian package's dependencies are declared and met on this machine" "Depends: $depends; apt: $(tail -3 <<<"$simulated")"
fi
dpkg-deb -x "$deb" "$work/deb-root"
if starts "$work/deb-root/usr/bin/velmoran-typing-tutor" deb; then
  ok "the app from the Debian package starts"
else
  bad "the app from the Debian package starts" "no window"
fi
# Docks tie a window to its menu entry on X11 by the window's class.
wm_class="$(sed -n 's/^StartupWMClass=//p' "$work/deb-root/usr/share/applications/com.velmoran.typingtutor.desktop")"
if [ -n "$wm_class" ] && [ "$window_class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ]; then
  ok "the window's class is the menu entry's StartupWMClass"
else
  bad "the window's class is the menu entry's StartupWMClass" "entry: $wm_class; window: $window_class"
fi

# The per-user package: signed, installed by its own installer, started from the per-user layout.
"$build/velmoran-sign" keygen "$work/key.pem" "$work/key.pub" >/dev/null &&
  "$build/velmoran-sign" sign "$work/key.pem" "$tgz" "$(dpkg-deb -f "$deb" Version)" >/dev/null
if "$build/velmoran-sign" verify "$work/key.pub" "$tgz" "$tgz.sig" >/dev/null; then
  ok "the per-user package is signed and its signature verifies"
else
  bad "the per-user package is signed and its signature verifies" "velmoran-sign failed"
fi
# Signing checks that the app inside was built with the signing key's public half.
"$build/velmoran-sign" keygen "$work/other.pem" "$work/other.pub" >/dev/null
signs=""
for built in "" "$(cat "$work/other.pub")" "$(cat "$work/key.pub")"; do
  cp "$tgz" "$work/to-sign.tar.gz"
  if VELMORAN_SIGNING_KEY="$work/key.pem" cmake -DSIGNER="$build/velmoran-sign" -DPACKAGE="$work/to-sign.tar.gz" \
       -DVERSION="$(dpkg-deb -f "$deb" Version)" -DPLATFORM=linux-test "-DPUBLIC_KEY=$built" \
       -P "$root/cmake/sign_package.cmake" >"$work/sign.log" 2>&1 && [ -e "$work/to-sign.tar.gz.sig" ]; then
    signs="${signs}signed "
  else
    signs="${signs}refused "
  fi
  rm -f "$work/to-sign.tar.gz.sig"
done
if [ "$signs" = "refused refused signed " ]; then
  ok "a package is signed only for an app built with the signing key's public half"
else
  bad "a package is signed only for an app built with the signing key's public half" "$signs"
fi
# The build signs from its own folder; a relative key name is read from the source folder, where it was made.
mkdir -p "$work/build-folder"
cp "$tgz" "$work/to-sign.tar.gz"
if (cd "$work/build-folder" && VELMORAN_SIGNING_KEY=key.pem cmake -DSIGNER="$build/velmoran-sign" \
      -DPACKAGE="$work/to-sign.tar.gz" -DVERSION="$(dpkg-deb -f "$deb" Version)" -DPLATFORM=linux-test \
      "-DPUBLIC_KEY=$(cat "$work/key.pub")" -DSOURCE_DIR="$work" -P "$root/cmake/sign_package.cmake") \
     >"$work/sign.log" 2>&1 && [ -e "$work/to-sign.tar.gz.sig" ]; then
  ok "a key named relative to the source folder signs from the build folder"
else
  bad "a key named relative to the source folder signs from the build folder" "$(tail -n 3 "$work/sign.log")"
fi
rm -f "$work/to-sign.tar.gz.sig"
home="$work/home-user"
mkdir -p "$home" "$work/unpacked"
tar -xzf "$tgz" -C "$work/unpacked"
top="$(ls "$work/unpacked")"
version="$(dpkg-deb -f "$deb" Version)"
if HOME="$home" XDG_DATA_HOME="$home/.local/share" "$work/unpacked/$top/install-for-user.sh" >"$work/install.log" 2>&1 &&
   [ "$(readlink "$home/.local/share/velmoran-typing-tutor/current")" = "versions/$version" ] &&
   [ -x "$home/.local/share/velmoran-typing-tutor/versions/$version/bin/velmoran-typing-tutor" ] &&
   grep -q "^Exec=\"$home/.local/share/velmoran-typing-tutor/current/bin/velmoran-typing-tutor\"\$" \
     "$home/.local/share/applications/com.velmoran.typingtutor.desktop" &&
   [ -e "$home/.local/share/icons/hicolor/256x256/apps/com.velmoran.typingtutor.png" ]; then
  ok "the per-user package installs into the updater's layout"
else
  bad "the per-user package installs into the updater's layout" "$(tail -3 "$work/install.log")"
fi
if starts "$home/.local/bin/velmoran-typing-tutor" user; then
  ok "the app from the per-user install starts"
else
  bad "the app from the per-user install starts" "no window"
fi

# A menu entry must start the app whatever the home's name holds and wherever the installer ran from.
odd_home="$work/home R&D \"lab\" \$x \`y\` 100% a=b"
mkdir -p "$odd_home/Downloads"
launched=""
if (cd "$odd_home/Downloads" && HOME="$odd_home" XDG_DATA_HOME="" VELMORAN_INSTALL_ROOT=../Apps/velmoran CDPATH=. \
      "$work/unpacked/$top/install-for-user.sh") >"$work/install-odd.log" 2>&1 &&
   [ -x "$odd_home/.local/bin/velmoran-typing-tutor" ]; then
  HOME="$odd_home" XDG_DATA_HOME="$odd_home/.local/share" XDG_CACHE_HOME="$odd_home/.cache" \
    XDG_CONFIG_HOME="$odd_home/.config" \
    gio launch "$odd_home/.local/share/applications/com.velmoran.typingtutor.desktop" >>"$work/install-odd.log" 2>&1
  window="$(timeout 60 xdotool search --sync --onlyvisible --name "$TITLE" 2>/dev/null | head -1)"
  pid="$(xdotool getwindowpid "$window" 2>/dev/null)"
  [ -n "$pid" ] && launched="$(readlink "/proc/$pid/exe")"
  if [ -n "$pid" ]; then
    kill "$pid"
    # Not our child: wait for it (and its web processes) to go before the folder is removed.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    sleep 1
  fi
fi
if [ "$launched" = "$odd_home/Apps/velmoran/versions/$version/bin/velmoran-typing-tutor" ]; then
  ok "the per-user menu entry starts the app from an odd home and a relative install folder"
else
  bad "the per-user menu entry starts the app from an odd home and a relative install folder" \
    "started: ${launched:-nothing}; $(tail -3 "$work/install-odd.log")"
fi

echo "$passed passed, $failed failed"
if [ "$failed" = 0 ]; then
  rm -rf "$work"
else
  echo "files kept in $work"
fi
[ "$failed" = 0 ]
