#pragma once

class QWidget;

// What an instructor page shows while its first answer is on the way: a spinning ring, centred,
// with room above and below, named for screen readers.
QWidget *loadingBlock(QWidget *parent);
