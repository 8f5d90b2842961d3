#!/usr/bin/env bash
# Writes the demo lesson videos into seed/: a moving square, the lesson's number and a running
# clock (so a seek shows at a glance), with a quiet beep each second (so volume and mute can be
# heard). H.264 baseline and AAC in MP4 with the index at the front: they play while they
# download, and both Media Foundation (Windows) and GStreamer decode them. Each stays under 1 MB.
#
# Run by hand when they should change; needs ffmpeg with libx264 (not a build dependency: the
# videos are committed).
set -euo pipefail
cd "$(dirname "$0")/.."
font=$(fc-match -f '%{file}' 'Noto Sans:bold')

make_video() { # name, number shown, seconds, background
    local name=$1 number=$2 seconds=$3 colour=$4
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "color=c=${colour}:s=640x360:r=25:d=${seconds}" \
        -f lavfi -i "sine=frequency=660:beep_factor=6:sample_rate=22050:duration=${seconds}" \
        -vf "drawbox=x='mod(t*80,680)-40':y=260:w=40:h=40:color=0xf59e0b@1:t=fill,\
drawtext=fontfile=${font}:text='${number}':fontcolor=white@0.85:fontsize=56:x=(w-tw)/2:y=70,\
drawtext=fontfile=${font}:text='%{eif\:t/60\:d\:2}\:%{eif\:mod(t,60)\:d\:2}':fontcolor=white:fontsize=72:x=(w-tw)/2:y=150" \
        -c:v libx264 -profile:v baseline -pix_fmt yuv420p -preset veryslow -crf 32 -g 50 \
        -c:a aac -b:a 24k -ac 1 -af volume=0.15 -movflags +faststart "seed/${name}.mp4"
}

make_video sample-lesson 0 10 0x334155 # the placeholder of a lesson without a video
make_video lesson-1 1 20 0x1e3a8a
make_video lesson-2 2 45 0x065f46
make_video lesson-3 3 75 0x7c2d12
