/*
 * Acts as one large button with three stacked pages: nothing chosen, a chosen receipt, and a
 * request in progress. setState() is the single switch for the page, the enabled state, the
 * accessible texts and the border. setReceipt() shows the file name and a placeholder at once,
 * then decodes a thumbnail on a pool thread and brings it back to the GUI thread, where a
 * generation number discards results for an earlier file. Picking a file is left to whoever
 * handles clicked().
 */
#include "features/purchase/widgets/receipt_area.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/picture_budget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/spinner_ring.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

QLabel *centredLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A picture decoded straight to a small size; a null image when it cannot be read.
QImage decodeThumbnail(const QString &path, int side) {
    // Runs on a pool thread, so it works with QImage; a QPixmap belongs to the GUI thread.
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways appears upright.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The size is obtained without decoding the pixels, so a picture over the budget is turned
    // away before memory is spent on it.
    if (!PictureBudget::allows(full)) return {};
    // Shrinks but does not enlarge. With a side of 100, 4000 by 3000 is decoded as 100 by 75,
    // while 80 by 60 stays as it is. The bound is square, so a quarter turn from the stored
    // orientation still fits.
    if (full.width() > side || full.height() > side)
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

ReceiptArea::ReceiptArea(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("ReceiptArea"));
    setFixedHeight(kHeight);
    // As wide as the column allows (a button would otherwise refuse to be narrower than its hint).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_stack = new QStackedLayout(this);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(12);
    empty->addStretch();
    auto *upload = new QLabel(m_empty);
    upload->setAlignment(Qt::AlignCenter);
    upload->setPixmap(AppIcon::pixmap(QStringLiteral("cloud_upload"), 64, colors.primaryText));
    empty->addWidget(upload);
    auto *choose = centredLabel(kChoose, m_empty);
    AppStyle::setFont(choose, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    AppStyle::setTone(choose, AppStyle::Tone::Main);
    empty->addWidget(choose);
    auto *formats = centredLabel(kFormats, m_empty);
    AppStyle::setTone(formats, AppStyle::Tone::Secondary);
    empty->addWidget(formats);
    empty->addStretch();
    // The first page added becomes the stack's current one, so a new area opens on this page.
    m_stack->addWidget(m_empty);

    m_chosen = new QWidget(this);
    auto *chosen = new QVBoxLayout(m_chosen);
    chosen->setSpacing(8);
    chosen->addStretch();
    auto *top = new QHBoxLayout;
    top->addStretch();
    m_thumbnail = new QLabel(m_chosen);
    m_thumbnail->setObjectName(QStringLiteral("ReceiptThumbnail"));
    m_thumbnail->setFixedSize(kThumbnailSide, kThumbnailSide);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    top->addWidget(m_thumbnail);
    auto *check = new QLabel(m_chosen);
    check->setPixmap(AppIcon::pixmap(QStringLiteral("check_circle"), 40, colors.success));
    top->addWidget(check, 0, Qt::AlignVCenter);
    top->addStretch();
    chosen->addLayout(top);
    auto *done = centredLabel(kChosen, m_chosen);
    AppStyle::setFont(done, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    AppStyle::setTone(done, AppStyle::Tone::Main);
    chosen->addWidget(done);
    m_fileName = centredLabel(QString(), m_chosen);
    m_fileName->setObjectName(QStringLiteral("ReceiptFileName"));
    // A file name can hold characters that look like markup, so it is shown literally.
    m_fileName->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_fileName, AppStyle::Tone::Secondary);
    chosen->addWidget(m_fileName);
    m_change = new QPushButton(kChange, m_chosen);
    m_change->setObjectName(QStringLiteral("ReceiptChange"));
    m_change->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_change, "text");
    EnterActivation::install(m_change);
    // This child takes its own mouse presses, so they would not reach the area. Forwarding them to
    // click() gives listeners one signal for both ways of choosing a file.
    connect(m_change, &QPushButton::clicked, this, [this] { click(); });
    chosen->addWidget(m_change, 0, Qt::AlignHCenter);
    chosen->addStretch();
    m_stack->addWidget(m_chosen);

    m_submitting = new QWidget(this);
    auto *submitting = new QVBoxLayout(m_submitting);
    submitting->setSpacing(14);
    submitting->addStretch();
    submitting->addWidget(new SpinnerRing(colors.primaryText, 44, m_submitting), 0, Qt::AlignHCenter);
    auto *processing = centredLabel(kProcessing, m_submitting);
    AppStyle::setTone(processing, AppStyle::Tone::Main);
    submitting->addWidget(processing);
    submitting->addStretch();
    m_stack->addWidget(m_submitting);

    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    updateAccessibleName();
}

QSize ReceiptArea::sizeHint() const {
    return {320, kHeight};
}

void ReceiptArea::setState(State state) {
    m_state = state;
    m_stack->setCurrentWidget(state == State::Empty    ? m_empty
                              : state == State::Chosen ? m_chosen
                                                       : m_submitting);
    // While the request runs the area offers nothing to press.
    setEnabled(state != State::Submitting);
    updateAccessibleName();
    update();
}

void ReceiptArea::setReceipt(const QString &path, const QString &fileName) {
    m_fileName->setText(fileName);
    // Stays in place if the picture cannot be decoded.
    m_thumbnail->setPixmap(AppIcon::pixmap(QStringLiteral("image"), 48, AppTheme::instance()->colors().hint));
    // hasThumbnail() reads this property, since the placeholder is a pixmap too and cannot be told
    // apart by looking at the label.
    m_thumbnail->setProperty("decoded", false);
    // Suppose file A gets 1 and file B then gets 2. If A finishes decoding last, its 1 no longer
    // matches and B's thumbnail is kept.
    const quint64 generation = ++m_generation;
    const qreal ratio = devicePixelRatioF();
    // Counted in device pixels: a side of 100 at a ratio of 1.5 is decoded at 150. Setting the
    // same ratio on the image later makes it display at 100 again, but sharp.
    const int side = int(kThumbnailSide * ratio);
    // The area may be destroyed while the decoding runs. The pool thread just carries this pointer
    // along; it is tested and used on the GUI thread.
    QPointer<ReceiptArea> self(this);
    QThreadPool::globalInstance()->start([self, path, side, ratio, generation] {
        QImage image = decodeThumbnail(path, side);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, image = std::move(image), ratio, generation]() mutable {
                if (!self || generation != self->m_generation) return;
                if (!image.isNull()) {
                    image.setDevicePixelRatio(ratio);
                    self->m_thumbnail->setPixmap(QPixmap::fromImage(image));
                    self->m_thumbnail->setProperty("decoded", true);
                }
                // Also sent when decoding failed, so a listener has to ask hasThumbnail() what it
                // got.
                Q_EMIT self->thumbnailReady();
            },
            Qt::QueuedConnection);
    });
    // Comes after the file name is set, because the accessible name for this state includes it.
    // The queued result cannot arrive before this call returns to the event loop.
    setState(State::Chosen);
}

QString ReceiptArea::fileName() const {
    return m_fileName->text();
}

bool ReceiptArea::hasThumbnail() const {
    return m_thumbnail->property("decoded").toBool();
}

void ReceiptArea::updateAccessibleName() {
    switch (m_state) {
    case State::Empty:
        setAccessibleName(kChoose);
        setAccessibleDescription(kFormats);
        break;
    case State::Chosen:
        setAccessibleName(kChosen + u' ' + m_fileName->text());
        setAccessibleDescription(kChange);
        break;
    case State::Submitting:
        setAccessibleName(kProcessing);
        // Clears the previous state's description, which would otherwise still offer a file change
        // during the request.
        setAccessibleDescription(QString());
        break;
    }
}

void ReceiptArea::keyPressEvent(QKeyEvent *event) {
    // Adds Enter to the Space key that the base class already handles.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ReceiptArea::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 20, 20);
    painter.fillPath(box, m_state == State::Chosen ? colors.surface : colors.fieldFill);
    // Focus outranks the state: a focused area gets a solid 3-pixel line in the brand text colour.
    // Without focus, the empty area is dashed, the chosen one takes the success colour, and the
    // submitting one keeps the plain border. The 1.5 inset above is half the thicker pen, so
    // neither width is cut off.
    QPen pen(hasFocus() ? colors.primaryText : colors.fieldBorder, hasFocus() ? 3 : 2);
    if (m_state == State::Empty && !hasFocus()) pen.setStyle(Qt::DashLine);
    if (m_state == State::Chosen && !hasFocus()) pen.setColor(colors.success);
    painter.setPen(pen);
    painter.drawPath(box);
}
