/*
 * Builds the sheet of filter chips and reports the chosen texts when the apply button is pressed.
 * The selection lives only in three exclusive button groups: the constructor fills them from the
 * given choices, choices() reads them back, and reset() checks the default chips again. A chip is
 * identified by its visible text throughout, so the texts in Choices must match the chip labels
 * exactly. Neither clicking a chip nor resetting emits a signal; a listener hears of the result
 * only through applied().
 */
#include "features/catalogue/widgets/course_filter_sheet.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/heading_label.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// The column layout has to be created first, because addGroup() appends to layout(), and the
// calls' order is the order on screen.
CourseFilterSheet::CourseFilterSheet(const Choices &choices, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CourseFilterSheet"));
    setAccessibleName(kTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(14);

    // With the top margin of 12 this keeps the first 24 pixels free; the handle painted in
    // paintEvent() takes those from 12 to 17.
    column->addSpacing(12); // the drag handle is painted here

    auto *titleRow = new QHBoxLayout;
    auto *title = new HeadingLabel(kTitle, 2, this);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h4, 22, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto *reset = new QPushButton(kReset, this);
    reset->setObjectName(QStringLiteral("FilterReset"));
    AppStyle::setVariant(reset, "text");
    reset->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(reset);
    column->addLayout(titleRow);
    connect(reset, &QPushButton::clicked, this, &CourseFilterSheet::reset);

    m_price = addGroup(kPriceTitle, {kAll, kFree, kPaid}, choices.price, true);
    m_date = addGroup(kDateTitle, {kNewest, kOldest}, choices.date, false);
    m_duration = addGroup(kDurationTitle, {kAll, kShort, kLong}, choices.duration, false);
    auto *hint = new QLabel(kUnsupportedHint, this);
    hint->setWordWrap(true);
    AppStyle::setFont(hint, AppTypography::bodySmall());
    AppStyle::setTone(hint, AppStyle::Tone::Secondary);
    layout()->addWidget(hint);

    auto *apply = new QPushButton(kApply, this);
    apply->setObjectName(QStringLiteral("FilterApply"));
    apply->setFixedHeight(56);
    apply->setCursor(Qt::PointingHandCursor);
    apply->setDefault(true);
    column->addSpacing(6);
    column->addWidget(apply);
    // The constructor's parameter hides the method of the same name, so this-> is what makes the
    // lambda read the chips at the moment of the click instead of the initial choices.
    connect(apply, &QPushButton::clicked, this, [this] { Q_EMIT applied(this->choices()); });
}

// Adds a heading and a wrapping row of chips to the sheet and returns their group, which the sheet
// owns. Disabled chips still get a checked one, so choices() also returns a date and a duration.
QButtonGroup *CourseFilterSheet::addGroup(const QString &title, const QStringList &chips,
                                          const QString &selected, bool enabled) {
    auto *label = new QLabel(title, this);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::h6, 16, 700));
    AppStyle::setTone(label, AppStyle::Tone::Main);
    layout()->addWidget(label);
    auto *wrap = new QWidget(this);
    auto *flow = new FlowLayout(wrap, 10, 10);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const QString &text : chips) {
        auto *chip = new QPushButton(text, wrap);
        chip->setCheckable(true);
        chip->setEnabled(enabled);
        chip->setCursor(Qt::PointingHandCursor);
        // The same chip text can occur in two groups, as kAll does under price and duration; the
        // group's title as description tells them apart for a screen reader.
        chip->setAccessibleDescription(title);
        AppStyle::setVariant(chip, "chip");
        group->addButton(chip);
        flow->addWidget(chip);
    }
    select(group, selected);
    layout()->addWidget(wrap);
    return group;
}

QString CourseFilterSheet::checkedText(const QButtonGroup *group) {
    const QAbstractButton *checked = group->checkedButton();
    return checked ? checked->text() : QString();
}

// Checks the chip with this text. In an exclusive group, checking one button unchecks the previous
// one, while unchecking the current one directly has no effect. An unknown text therefore leaves
// an existing selection in place, and in a fresh group it falls through to the first chip.
void CourseFilterSheet::select(QButtonGroup *group, const QString &text) {
    const QList<QAbstractButton *> buttons = group->buttons();
    for (QAbstractButton *button : buttons)
        button->setChecked(button->text() == text);
    if (!group->checkedButton() && !buttons.isEmpty()) buttons.first()->setChecked(true);
}

CourseFilterSheet::Choices CourseFilterSheet::choices() const {
    return {checkedText(m_price), checkedText(m_date), checkedText(m_duration)};
}

// A default-constructed Choices holds the defaults, so changing them there also changes what this
// restores. The grid is not affected until the apply button is pressed.
void CourseFilterSheet::reset() {
    const Choices defaults;
    select(m_price, defaults.price);
    select(m_date, defaults.date);
    select(m_duration, defaults.duration);
}

void CourseFilterSheet::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded top corners only: the sheet stands on the window's bottom edge.
    const QRectF area(rect());
    QPainterPath shape;
    // The shape reaches one radius below the widget, where its lower corners are clipped away.
    shape.addRoundedRect(area.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
    painter.fillPath(shape, colors.surface);
    QColor handle = colors.textMain;
    handle.setAlphaF(0.25f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    painter.drawRoundedRect(QRectF(area.center().x() - 24, 12, 48, 5), 2.5, 2.5);
}
