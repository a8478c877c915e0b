#!/usr/bin/env bash
# Installs what is missing, builds the hall client, assembles a program folder
# under build/demo/run and starts the hall through the launcher hand-off
# against the scripted hall server on loopback. Closing the window quits.
# The programs and data are refreshed at each run; the player's files (user/:
# saved accounts; games/: installed games; log/: earlier runs' logs) are kept.
# To start clean, delete build/demo/run first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The test command's build tree: one build serves both.
bash scripts/configure.sh
tree=build/test
cmake --build "$tree" -j "$(nproc)" --target hall launch_double gameclient hallserver

# The program folder: executable, launch.exe double, ver.ini, configuration, data/, ini/.
run=build/demo/run
mkdir -p "$run"
find "$run" -mindepth 1 -maxdepth 1 ! -name user ! -name games ! -name log -exec rm -rf {} +
# The launcher double installs a game as a copy of the game-client double beside it.
cp "$tree/hall" "$tree/tools/launch/launch.exe" "$tree/tools/gameclient/gameclient" "$run/"
cp -r data "$run/data"
# The configuration files of the data set belong in the program's ini/ folder.
mv "$run/data/ini" "$run/ini"
version=1.0.0
printf '[ver]\r\nver=%s\r\n' "$version" > "$run/ver.ini"
printf '[server]\r\nnum=1\r\nip1=127.0.0.1\r\n' > "$run/setting.ini"
printf '[Hall]\r\nID=1\r\n' > "$run/Hall.ini"
# The two font files the hall registers, from the installed free CJK faces
# when the data set brings none.
mkdir -p "$run/data/fonts"
[ -e "$run/data/fonts/simsun.ttc" ] || ln -s /usr/share/fonts/truetype/arphic/uming.ttc "$run/data/fonts/simsun.ttc"
[ -e "$run/data/fonts/simhei.ttf" ] || ln -s /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc "$run/data/fonts/simhei.ttf"

# The scripted hall server on the hall's port; the hall starts only once it listens.
port=9527
serverlog="$run/hallserver.log"
: >"$serverlog"
"$tree/tools/hallserver/hallserver" --port "$port" >"$serverlog" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q '^hallserver listening' "$serverlog" && break
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$serverlog" >&2
    echo "The demo hall server could not listen on 127.0.0.1:$port (is another program using that port?); the hall was not started." >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^hallserver listening' "$serverlog"; then
  echo "The demo hall server did not start listening on 127.0.0.1:$port; the hall was not started." >&2
  exit 1
fi

echo "Starting the hall from $run (version $version)."
(cd "$run" && ./launch.exe)
