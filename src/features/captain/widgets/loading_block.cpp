/*
 * Builds a padded block around a spinner; the given parent owns it, and the ring's colour is taken
 * from the theme once, at creation.
 */
#include "features/captain/widgets/loading_block.h"

#include "core/theme/app_theme.h"
#include "core/widgets/spinner_ring.h"

#include <QVBoxLayout>

QWidget *loadingBlock(QWidget *parent) {
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 160, 0, 160);
    auto *ring = new SpinnerRing(AppTheme::instance()->colors().primary, 40, block);
    ring->setAccessibleName(QStringLiteral("جارٍ التحميل"));
    column->addWidget(ring, 0, Qt::AlignCenter);
    return block;
}
