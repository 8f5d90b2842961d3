/*
 * Offers the playback speeds as a column of buttons and hands the clicked one to a waiting
 * coroutine. choose() builds the sheet and awaits the overlay host; a click closes the overlay
 * with that row's speed, which is what the await returns. The rows are made once, in the
 * constructor, so the marked speed is the one passed in at that moment.
 */
#include "features/course/player/speed_sheet.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/overlay_host.h"
#include "features/course/player/playback_math.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCorner = 20;
}

SpeedSheet::SpeedSheet(double current, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SpeedSheet"));
    setAccessibleName(kHeading);
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(4);
    auto *heading = new QLabel(kHeading, this);
    heading->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h3, 18, 700));
    layout->addWidget(heading);
    auto *divider = new QFrame(this);
    AppStyle::setVariant(divider, "divider");
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    for (double speed : PlaybackMath::speeds()) {
        // A tolerant comparison, since both are doubles. If `current` matches none of the speeds,
        // no row is marked and the sheet gets no focus proxy.
        const bool chosen = qFuzzyCompare(speed, current);
        auto *row = new QPushButton(PlaybackMath::speedLabel(speed), this);
        row->setObjectName(QStringLiteral("SpeedRow"));
        row->setProperty("speed", speed);
        row->setCheckable(true);
        row->setChecked(chosen);
        row->setCursor(Qt::PointingHandCursor);
        AppStyle::setVariant(row, chosen ? "speedRowChosen" : "speedRow");
        if (chosen) {
            row->setIcon(AppIcon::icon(QStringLiteral("check"), colors.primaryText, 20));
            // Reversing the direction of this one button moves its check mark to the right of the
            // label.
            row->setLayoutDirection(Qt::RightToLeft);
        }
        // The speed is captured by value because the loop variable is gone by the time of the
        // click.
        connect(row, &QPushButton::clicked, this, [row, speed] { OverlayHost::close(row, speed); });
        layout->addWidget(row);
        m_rows.append(row);
        // Focus given to the sheet lands on the current speed, so the keyboard starts from there.
        if (chosen) setFocusProxy(row);
    }
}

void SpeedSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // In a sheet 300 high the shape runs to 320, so the two lower arcs lie below the widget and
    // are clipped away.
    const QRectF r = rect();
    // Curved top corners only: the sheet sits on the window's bottom edge.
    shape.addRoundedRect(r.adjusted(0, 0, 0, kCorner), kCorner, kCorner);
    painter.fillPath(shape, AppTheme::instance()->colors().surface);
}

// `from` serves only to find the overlay host, before the coroutine first suspends; it isn't used
// after the wait.
QCoro::Task<std::optional<double>> SpeedSheet::choose(QWidget *from, double current) {
    auto *sheet = new SpeedSheet(current);
    SheetOptions options;
    options.maxWidth = 520;
    co_return co_await OverlayHost::of(from)->showBottomSheet<double>(sheet, options);
}
