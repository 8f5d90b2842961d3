/*
 * Turns subscription records into display rows and shows them in one of two forms, a four-column
 * table when wide or a stack of cards when narrow. setRecords() formats each record into a
 * SubscriptionRow, hands the rows to SubscriptionsModel and calls rebuild(); the model is the one
 * store of rows, and the cards are built from it. setNarrow() also ends in rebuild(), which swaps
 * the visible form and makes fresh cards. Clicks and keys in both forms end in the static
 * openCourse(), which pushes the course page.
 */
#include "features/captain/widgets/subscriptions_panel.h"

#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/focus_indicator.h"
#include "core/widgets/heading_label.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
const QString kCurrency = QStringLiteral(" د.أ");
const QString kPersonIcon = QStringLiteral("person_outline");
constexpr int kRowHeight = 48;
constexpr int kColumnWidths[] = {200, 220, 120, 110}; // the least each column keeps; then it scrolls
} // namespace

// Fallbacks and formatting happen here, so the table and the cards only show finished text: a
// price of "25" becomes "25 د.أ" and no price becomes "0 د.أ".
SubscriptionRow SubscriptionRow::from(const SubscriptionRecord &record, QDate today) {
    SubscriptionRow row;
    row.student = record.studentName().value_or(kDefaultStudent);
    row.course = record.courseTitle().value_or(kDefaultCourse);
    row.date = (record.date() ? record.date()->date() : today).toString(QStringLiteral("yyyy-MM-dd"));
    row.amount = record.price().value_or(QStringLiteral("0")) + kCurrency;
    // Stays optional: a row without an id is still listed, and openCourse() is where it is turned
    // away.
    row.courseId = record.courseId();
    return row;
}

void SubscriptionsModel::setRows(QList<SubscriptionRow> rows) {
    // The swap must sit between the two reset calls, so that attached views drop their old indexes
    // and read the new row count.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SubscriptionsModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells of a flat table have no children, so both counts are 0
    // for it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SubscriptionsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(kHeaders.size());
}

QVariant SubscriptionsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const SubscriptionRow &row = m_rows.at(index.row());
    // The column number indexes this array, kHeaders and kColumnWidths alike, so a new or moved
    // column must change in all three. Column 2, for instance, is the date, under the third
    // header, 120 pixels wide.
    const QString texts[] = {row.student, row.course, row.date, row.amount};
    switch (role) {
    case Qt::DisplayRole:
        return texts[index.column()];
    case Qt::AccessibleTextRole:
        // A cell read on its own does not say which column it is in, so the header text goes in
        // front.
        return QString(kHeaders.at(index.column()) + QStringLiteral(": ") + texts[index.column()]);
    case Qt::ToolTipRole:
        return texts[index.column()];
    case Qt::DecorationRole:
        if (index.column() == 0) {
            const ThemeColors &c = AppTheme::instance()->colors();
            // The colour is looked up on each call and not stored, so a repaint is enough to
            // recolour the icon after a theme change.
            return AppIcon::icon(kPersonIcon, Contrast::readable(c.textSecondary, c.fieldFill, 3.0), 18);
        }
        return {};
    case Qt::TextAlignmentRole:
        // AlignLeading follows the layout direction, so the text starts on the right in a
        // right-to-left layout.
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    default:
        return {};
    }
}

QVariant SubscriptionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kHeaders.size()) return {};
    if (role == Qt::DisplayRole) return kHeaders.at(section);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignVCenter | Qt::AlignLeading);
    return {};
}

// The card copies the row, so it stays usable after the model's list is replaced.
SubscriptionCard::SubscriptionCard(const SubscriptionRow &row, QWidget *parent)
    : QAbstractButton(parent)
    , m_row(row) {
    setObjectName(QStringLiteral("SubscriptionCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(row.student);
    // The face is painted by hand, so the accessible name has to carry the same four texts:
    // student, course, amount, then the labelled date.
    setAccessibleName(
        QStringList{row.student, row.course, row.amount, kDateLabel + QLatin1Char(' ') + row.date}.join(
            QStringLiteral("، ")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The fixed 112 pixels are what the vertical positions in paintEvent() count on.
    setFixedHeight(sizeHint().height());
    connect(this, &QAbstractButton::clicked, this, [this] { SubscriptionsPanel::openCourse(m_row); });
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize SubscriptionCard::sizeHint() const {
    return {320, 112};
}

// The content sits in fixed bands: the name from 14 to 38, the course from 38 to 62, the divider
// at 66 and the date line from 72 to 100. Moving one means checking the others and sizeHint().
void SubscriptionCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 14);
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Physical sides (AlignAbsolute): a right-to-left painter would mirror them again.
    const int start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const int end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    if (hasFocus()) {
        painter.setPen(QPen(Contrast::readable(c.amber, c.surface, 3.0), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 13, 13);
    }
    const int pad = 14;
    const QColor main = c.textMain;
    const QColor muted = Contrast::readable(c.textSecondary, c.surface);
    const int iconX = rtl ? width() - pad - 20 : pad;
    painter.drawPixmap(QRect(iconX, pad + 2, 20, 20),
                       AppIcon::pixmap(kPersonIcon, 20, muted, devicePixelRatioF()));
    const QFont nameFont = AppTypography::styled(AppTypography::Style::bodyLarge, 15, 700);
    const QFont smallFont = AppTypography::styled(AppTypography::Style::bodySmall, 13);
    const QFont amountFont = AppTypography::styled(AppTypography::Style::bodyLarge, 15, 800);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(m_row.amount);
    // Room for the name between icon and amount, where 28 is the 20 pixel icon plus a gap of 8. A
    // card 320 wide with an amount of 60 leaves 320 - 28 - 28 - 60 - 8 = 196. A very narrow card
    // gets 0, not a negative width.
    const int textWidth = std::max(0, width() - 2 * pad - 28 - amountWidth - 8);
    // With those numbers the name spans 42 to 238 left to right, and the amount starts at 246.
    // Right to left it spans 82 to 278, and the icon starts at 286.
    const QRect nameRect(rtl ? pad + amountWidth + 8 : pad + 28, pad, textWidth, 24);
    painter.setFont(nameFont);
    painter.setPen(main);
    painter.drawText(nameRect, start | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(m_row.student, Qt::ElideRight, textWidth));
    painter.setFont(smallFont);
    painter.setPen(muted);
    // The course reuses the name's rectangle one 24 pixel line lower, so it is cut at the same
    // width.
    painter.drawText(nameRect.translated(0, 24), start | Qt::AlignVCenter,
                     QFontMetrics(smallFont).elidedText(m_row.course, Qt::ElideRight, textWidth));
    painter.setFont(amountFont);
    painter.setPen(Contrast::readable(c.primary, c.surface));
    // The amount is drawn whole, never elided; its space was measured with this same font, so the
    // two must change together.
    painter.drawText(QRect(pad, pad, width() - 2 * pad, 24), end | Qt::AlignVCenter, m_row.amount);
    painter.setPen(QPen(c.divider, 1));
    painter.drawLine(pad, 66, width() - pad, 66);
    painter.setFont(smallFont);
    painter.setPen(muted);
    // The label and the date share one rectangle and are kept apart only by being aligned to
    // opposite ends.
    painter.drawText(QRect(pad, 72, width() - 2 * pad, 28), start | Qt::AlignVCenter, kDateLabel);
    painter.setPen(main);
    painter.drawText(QRect(pad, 72, width() - 2 * pad, 28), end | Qt::AlignVCenter, m_row.date);
}

// Return and Enter go through click(), so they run the same clicked connection as the mouse. Other
// keys, Space among them, are left to the base class.
void SubscriptionCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

namespace {
// The table lets Enter and Space open the row under the cursor, as a click does.
class SubscriptionsTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        const int key = event->key();
        // Without a current row there is nothing to open, so the key goes on to the base class.
        // Otherwise the method returns before the base class sees the key, and activated is
        // emitted once, which runs the panel's open handler.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            currentIndex().isValid()) {
            Q_EMIT activated(currentIndex());
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    // The keyboard focus shows as the theme's ring round the current row (Enter opens a row), or
    // round the whole table before there is one.
    void paintEvent(QPaintEvent *event) override {
        // The base class paints first, so the ring lies on top of the cells.
        QTableView::paintEvent(event);
        if (!hasFocus()) return;
        QRect area = viewport()->rect();
        if (const QModelIndex current = currentIndex(); current.isValid()) {
            // visualRect() covers just the current cell, so only its top and height are used and
            // the width comes from the viewport.
            const QRect cell = visualRect(current);
            area = QRect(0, cell.top(), viewport()->width(), cell.height());
        }
        QPainter painter(viewport());
        FocusIndicator::paint(painter, QRectF(area), 8, AppTheme::instance()->colors().surface);
    }
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override {
        QTableView::currentChanged(current, previous);
        viewport()->update(); // the ring spans the row, beyond the cells the view repaints
    }
    // The ring depends on hasFocus(), so gaining or losing focus repaints the whole viewport, not
    // just the current cell.
    void focusInEvent(QFocusEvent *event) override {
        QTableView::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        QTableView::focusOutEvent(event);
        viewport()->update();
    }
};
} // namespace

SubscriptionsPanel::SubscriptionsPanel(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SubscriptionsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);

    auto *heading = new QHBoxLayout;
    auto *title = new HeadingLabel(kTitle, 2, this);
    title->setObjectName(QStringLiteral("SubscriptionsTitle"));
    title->setFont(AppTypography::styled(AppTypography::Style::h5, 17, 700));
    // Ignored with a minimum width of 0 lets a long title give way, so it cannot push the button
    // out or hold the panel wide.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(0);
    AppStyle::setTone(title, AppStyle::Tone::Main);
    heading->addWidget(title, 1);
    m_showAll = new QPushButton(kShowAll, this);
    m_showAll->setObjectName(QStringLiteral("SubscriptionsShowAll"));
    AppStyle::setVariant(m_showAll, "dashText");
    connect(m_showAll, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::captainCourses); });
    heading->addWidget(m_showAll);
    column->addLayout(heading);

    m_model = new SubscriptionsModel(this);
    m_table = new SubscriptionsTable(this);
    m_table->setObjectName(QStringLiteral("SubscriptionsTable"));
    m_table->setAccessibleName(kTitle);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No vertical bar is needed because fitTable() makes the table tall enough for its rows.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // Tab leaves the table instead of stepping through its cells; the arrow keys move between
    // rows.
    m_table->setTabKeyNavigation(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The widths add up to 650. In a wider view the last section stretches, so at 900 the amount
    // column takes 110 + 250 = 360; in a narrower one the table scrolls sideways.
    for (int i = 0; i < 4; ++i)
        m_table->setColumnWidth(i, kColumnWidths[i]);
    m_table->setCursor(Qt::PointingHandCursor);
    // Shared by the mouse and the keyboard. The row is checked against the current list before it
    // is read.
    const auto open = [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_model->rows().size())
            openCourse(m_model->rows().at(index.row()));
    };
    connect(m_table, &QTableView::clicked, this, open);
    connect(m_table, &QTableView::activated, this, open);
    column->addWidget(m_table);

    m_cardBox = new QWidget(this);
    m_cardLayout = new QVBoxLayout(m_cardBox);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(10);
    column->addWidget(m_cardBox);
    // The panel starts in the wide form, matching m_narrow being false.
    m_cardBox->hide();
    // The table's icons take their colour while painting, so repainting the viewport is enough.
    // Cards listen to the theme themselves.
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] {
        m_table->viewport()->update();
        update();
    });
    // Gives the still empty table its height before the first setRecords().
    fitTable();
}

// Static, so a card can call it without knowing its panel. The id is checked before it is
// dereferenced, and a row without one only leaves a debug message.
void SubscriptionsPanel::openCourse(const SubscriptionRow &row) {
    if (!row.courseId) {
        qDebug().noquote() << "Dashboard: a subscription without a course id cannot be opened";
        return;
    }
    Navigator::pushOnRoot(Routes::courseDetails, {{QStringLiteral("courseId"), *row.courseId},
                                                  {QStringLiteral("isPurchased"), true},
                                                  {QStringLiteral("isCaptainMode"), true}});
}

void SubscriptionsPanel::setRecords(const QList<SubscriptionRecord> &records) {
    QList<SubscriptionRow> rows;
    // Read once, so that rows without a date all get the same day even if midnight passes during
    // the loop.
    const QDate today = QDate::currentDate();
    for (const SubscriptionRecord &record : records)
        rows.append(SubscriptionRow::from(record, today));
    // The model must be filled before rebuild(), which reads the rows back from it for the cards
    // and the table height.
    m_model->setRows(std::move(rows));
    rebuild();
}

void SubscriptionsPanel::setNarrow(bool narrow) {
    // An unchanged value returns early, so repeated calls do not throw away the cards and the
    // focus one of them may hold.
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    rebuild();
}

void SubscriptionsPanel::rebuild() {
    // Deletion is deferred because a card may still be inside its own click or key handler. Hiding
    // it first takes it off the screen and out of the layout's sums until then.
    for (SubscriptionCard *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_table->setVisible(!m_narrow);
    // With no rows the box stays hidden, so the column layout spends no spacing on it.
    m_cardBox->setVisible(m_narrow && !m_model->rows().isEmpty());
    // Cards exist only in the narrow form; in the wide form m_cards stays empty.
    if (m_narrow) {
        for (const SubscriptionRow &row : m_model->rows()) {
            auto *card = new SubscriptionCard(row, m_cardBox);
            m_cardLayout->addWidget(card);
            m_cards.append(card);
        }
    }
    fitTable();
}

void SubscriptionsPanel::fitTable() {
    // The page scrolls, not the table: it is as tall as its rows (and the sideways bar).
    const int rows = int(m_model->rows().size());
    const int header = m_table->horizontalHeader()->sizeHint().height();
    // Three rows give the header + 3 * 48 = 144 + the bar's height + 4. The bar's height is
    // counted even while it is not showing, so its appearance does not cover the last row.
    m_table->setFixedHeight(header + rows * kRowHeight + m_table->horizontalScrollBar()->sizeHint().height() +
                            4);
}

void SubscriptionsPanel::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 18);
}
