#!/usr/bin/env bash
# Sets everything up, builds the game (only what playing needs), and runs it: in a window when
# there is a display; otherwise it says so and plays the headless autoplay demo, writing the
# trace and two screenshots. Any `pelagor` options go after it (e.g. --window 1280x720).
# The demo plays on a throwaway store, so your own progress is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target pelagor pelagor_assets pelagor_activity_jar

game=build/dev/pelagor
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset); playing the headless autoplay demo instead."
demo=build/dev/demo
mkdir -p "$demo"

# The demo taps where the buttons are at the window size asked for (the game lays itself out
# from a 1024x768 design: PLAY by each axis's scale, the guns by the smaller one, centred).
width=1024 height=768
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --window) size=${args[i + 1]:-} ;;
    --window=*) size=${args[i]#--window=} ;;
    *) continue ;;
  esac
  if [[ "$size" =~ ^([0-9]+)x([0-9]+)$ ]]; then width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}; fi
done
read -r play_x play_y gun_x gun_y < <(awk -v w="$width" -v h="$height" 'BEGIN {
  sx = w / 1024; sy = h / 768; s = sx < sy ? sx : sy; off = sx > s ? (sx - s) * 512 : 0
  printf "%.1f %.1f %.1f %.1f\n", 578 * sx, 135 * sy, 512 * s + off, 395 * s }')

cat > "$demo/demo.script" <<SCRIPT
# Main menu -> gun selection -> the first gun -> level 1, played by the autoplayer.
wait 1.5
tap $play_x $play_y
wait 1
tap $gun_x $gun_y
wait 20
screenshot $demo/hunt.png
wait 20
state
screenshot $demo/result.png
SCRIPT
rm -f "$demo/progress.db"* "$demo/hunt.png" "$demo/result.png"
"$game" --headless --autoplay --seed 7 --store "$demo/progress.db" \
  --script "$demo/demo.script" --trace "$demo/trace.jsonl" "$@"

# The demo counts only when it reached the hunt and then the result screen.
if ! grep -q '"kind":"scene","screen":"Screen1"' "$demo/trace.jsonl" \
   || ! grep -q '"kind":"scene","screen":"RingAlert"' "$demo/trace.jsonl"; then
  echo "play: the demo did not reach the hunt and the result screen; see $demo/trace.jsonl" >&2
  exit 1
fi
echo "play: demo finished; trace in $demo/trace.jsonl, screenshots in $demo/hunt.png and $demo/result.png"
