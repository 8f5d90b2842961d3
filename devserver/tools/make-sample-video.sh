#!/usr/bin/env bash
# Writes seed/sample-lesson.mp4: ten seconds of a moving test pattern, MPEG-4 Visual in MP4 with
# the index at the front (plays while it downloads; Media Foundation and GStreamer both decode it).
set -euo pipefail
cd "$(dirname "$0")/.."
gst-launch-1.0 -q videotestsrc num-buffers=300 pattern=ball motion=sweep \
    background-color=0xff1e3a8a foreground-color=0xfff59e0b \
  ! video/x-raw,width=480,height=270,framerate=30/1 ! videoconvert \
  ! avenc_mpeg4 bitrate=350000 ! mp4mux faststart=true ! filesink location=seed/sample-lesson.mp4
