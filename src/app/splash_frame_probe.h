#pragma once

class QWidget;

// The start-up benchmark's watch on the client (--bench-first-frame): a FirstFrameProbe on the
// root window, looking for the splash's logo where it rests. The splash must be the top page.
void watchSplashFrames(QWidget *root);
