#!/usr/bin/env bash
# Makes one sound of the asset pack from scratch: synthesised with sox, voices spoken by
# espeak-ng, encoded with lame (whose Xing/LAME header lets decoders trim the encoder delay,
# so effects start at once and the music loops without a gap).
#
#   make_sounds.sh NAME OUTPUT.mp3
#
# NAME is the file name the game loads ("GunSound.mp3", "Empty GUN.mp3", ...). Every run
# gives the same bytes: sox runs in repeatable mode, so its noise is seeded the same way.
set -euo pipefail

name=${1:?usage: make_sounds.sh NAME OUTPUT.mp3}
out=${2:?usage: make_sounds.sh NAME OUTPUT.mp3}

SOX=${SOX:-sox}
LAME=${LAME:-lame}
ESPEAK=${ESPEAK:-espeak-ng}

work=$(mktemp -d "${TMPDIR:-/tmp}/pelagor-snd.XXXXXX")
trap 'rm -rf "$work"' EXIT

RATE=44100
# A mono 44.1 kHz signal from sox's synthesiser. Arguments after the file are effects.
gen() { local f=$1; shift; "$SOX" -R -V1 -n -r "$RATE" -c 1 -b 16 "$f" "$@"; }
# Mixes the given files (all mono, same rate) into the last argument.
mix() { local outf=${*: -1}; local n=$(($# - 1)); "$SOX" -R -V1 -m "${@:1:$n}" "$outf"; }
# Final level: peak at -1 dBFS.
finish() { "$SOX" -R -V1 "$1" "$2" gain -n -1; }
# Effects are mono; the music is stereo and uses its own settings.
encode_effect() { "$LAME" --quiet --noreplaygain -m m -b 96 --resample 44.1 -q 2 "$1" "$out"; }

case "$name" in
buttonclick12.mp3)
  # A short, soft tick: a falling sine blip over a tiny burst of bright noise.
  gen "$work/a.wav" synth 0.05 sine 2600-900 fade q 0.001 0.05 0.045 gain -4
  gen "$work/b.wav" synth 0.012 whitenoise highpass 3000 fade q 0.0005 0.012 0.011 gain -10 pad 0 0.038
  mix "$work/a.wav" "$work/b.wav" "$work/m.wav"
  finish "$work/m.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

GunSound.mp3)
  # A full rifle report: a bright crack, a body of band-limited noise that dies away,
  # and a low thump for weight.
  gen "$work/crack.wav" synth 0.06 whitenoise highpass 1800 fade q 0.0005 0.06 0.055 gain -2
  gen "$work/body.wav" synth 1.1 brownnoise lowpass 2600 fade l 0.002 1.1 1.08 gain 6
  gen "$work/thump.wav" synth 0.4 sine 110-38 fade q 0.001 0.4 0.38 gain -2
  mix "$work/crack.wav" "$work/body.wav" "$work/thump.wav" "$work/m.wav"
  "$SOX" -R -V1 "$work/m.wav" "$work/r.wav" reverb 30 50 60 100 0 0 gain -n -1 trim 0 1.2
  finish "$work/r.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

snipershot.mp3)
  # Sharper and louder at the front than the plain shot, then an echo rolling back
  # from far away over the water.
  gen "$work/crack.wav" synth 0.04 whitenoise highpass 2500 fade q 0.0003 0.04 0.038 gain 2
  gen "$work/snap.wav" synth 0.5 pinknoise bandpass 1500 1200 fade l 0.001 0.5 0.49 gain 4
  gen "$work/thump.wav" synth 0.3 sine 140-45 fade q 0.001 0.3 0.29 gain -4
  mix "$work/crack.wav" "$work/snap.wav" "$work/thump.wav" "$work/m.wav"
  "$SOX" -R -V1 "$work/m.wav" "$work/e.wav" pad 0 1.4 echos 0.8 0.9 240 0.32 520 0.18 880 0.09 \
    lowpass 6000 trim 0 1.9 fade q 0 1.9 0.5
  finish "$work/e.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

"Empty GUN.mp3")
  # Dry fire: the hammer falls on an empty chamber, a small metal click and its rattle.
  gen "$work/a.wav" synth 0.012 whitenoise bandpass 3200 1500 fade q 0.0003 0.012 0.011 gain 6
  gen "$work/b.wav" synth 0.02 whitenoise bandpass 1800 900 fade q 0.0005 0.02 0.018 gain 0 pad 0.05
  gen "$work/c.wav" synth 0.03 sine 4200 fade q 0.0005 0.03 0.028 gain -14
  mix "$work/a.wav" "$work/b.wav" "$work/c.wav" "$work/m.wav"
  "$SOX" -R -V1 "$work/m.wav" "$work/p.wav" pad 0 0.12
  finish "$work/p.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

"Reload Gun.mp3")
  # Magazine in (a slide and a solid clack), then the bolt: back with a scrape, forward
  # with a heavier clack.
  gen "$work/slide1.wav" synth 0.10 whitenoise bandpass 2500 2000 fade t 0.03 0.10 0.04 gain -10
  gen "$work/clack1.wav" synth 0.05 brownnoise bandpass 900 600 fade q 0.0005 0.05 0.045 gain 10 pad 0.10
  gen "$work/tick1.wav" synth 0.015 whitenoise bandpass 4000 2000 fade q 0.0003 0.015 0.014 gain 2 pad 0.10
  gen "$work/bolt1.wav" synth 0.03 whitenoise bandpass 3000 1500 fade q 0.0005 0.03 0.028 gain 4 pad 0.48
  gen "$work/slide2.wav" synth 0.16 pinknoise bandpass 2200 1800 fade t 0.03 0.16 0.06 gain -6 pad 0.51
  gen "$work/bolt2.wav" synth 0.02 whitenoise bandpass 3500 2000 fade q 0.0005 0.02 0.018 gain 4 pad 0.68
  gen "$work/slide3.wav" synth 0.12 pinknoise bandpass 2600 1800 fade t 0.02 0.12 0.05 gain -6 pad 0.80
  gen "$work/clack2.wav" synth 0.07 brownnoise bandpass 700 500 fade q 0.0005 0.07 0.065 gain 12 pad 0.92
  gen "$work/tick2.wav" synth 0.02 whitenoise bandpass 3800 2000 fade q 0.0003 0.02 0.018 gain 4 pad 0.92
  mix "$work/slide1.wav" "$work/clack1.wav" "$work/tick1.wav" "$work/bolt1.wav" "$work/slide2.wav" \
    "$work/bolt2.wav" "$work/slide3.wav" "$work/clack2.wav" "$work/tick2.wav" "$work/m.wav"
  "$SOX" -R -V1 "$work/m.wav" "$work/p.wav" pad 0 0.1 reverb 20 50 30
  finish "$work/p.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

beattentive2.mp3 | yourtimeisup1.mp3)
  # A clear, firm spoken line, like a spotter's call: a little slower than espeak's
  # default, lightly compressed, with a touch of room.
  if [ "$name" = beattentive2.mp3 ]; then text="Be attentive!"; else text="Your time is up!"; fi
  "$ESPEAK" -v en-us+m3 -s 140 -p 38 -a 180 -w "$work/v.wav" "$text"
  "$SOX" -R -V1 "$work/v.wav" -r "$RATE" -c 1 -b 16 "$work/p.wav" highpass 110 lowpass 7500 \
    compand 0.01,0.15 -60,-60,-30,-14,-10,-8,0,-6 0 -60 0.02 reverb 15 50 20 pad 0.05 0.15
  finish "$work/p.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

NewLevel.mp3)
  # A bright, short fanfare: a rising C-major arpeggio that lands on a held chord.
  note() { # file start length pitch gain
    local tail
    tail=$(awk -v l="$3" 'BEGIN { printf "%.3f", l * 0.6 }')
    gen "$1" synth "$3" pluck "$4" synth "$3" triangle mix "$4" fade q 0.005 "$3" "$tail" gain "$5" pad "$2"
  }
  note "$work/n1.wav" 0.00 0.30 C5 -6
  note "$work/n2.wav" 0.11 0.30 E5 -6
  note "$work/n3.wav" 0.22 0.30 G5 -6
  note "$work/n4.wav" 0.33 1.10 C6 -5
  note "$work/n5.wav" 0.33 1.10 G5 -9
  note "$work/n6.wav" 0.33 1.10 E5 -9
  note "$work/n7.wav" 0.33 1.10 C5 -9
  gen "$work/sh.wav" synth 0.6 pinknoise highpass 6000 fade q 0.01 0.6 0.5 gain -26 pad 0.33
  mix "$work"/n?.wav "$work/sh.wav" "$work/m.wav"
  "$SOX" -R -V1 "$work/m.wav" "$work/p.wav" reverb 40 50 70 pad 0 0.2
  finish "$work/p.wav" "$work/f.wav"
  encode_effect "$work/f.wav"
  ;;

"DapplewickBG_sound 896.mp3")
  "$(dirname "$0")/make_music.sh" "$out"
  ;;

*)
  echo "make_sounds.sh: no recipe for '$name'" >&2
  exit 2
  ;;
esac
