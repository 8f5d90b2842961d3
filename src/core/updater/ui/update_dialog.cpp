/*
 * Builds the update dialog once and then keeps it in step with its InstallerDownload. The download
 * button starts the transfer, and each changed() signal leads to refresh(), which rereads the
 * download's state and decides what is visible. Theme changes go through applyColours(), which
 * repaints the coloured parts and ends in refresh() as well. The content sits in a scroll area, so
 * the dialog works out its own height from the inner layout and asks for a new layout after each
 * refresh. A short scale animation plays the first time it is shown.
 */
#include "core/updater/ui/update_dialog.h"

#include "core/theme/app_style.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/updater/installer_download.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/overlay_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kPadding = 24;
constexpr qreal kRadius = 20;

const ThemeColors &colours() {
    return AppTheme::instance()->colors();
}

// Wrapping makes a label's height depend on its width, which is why the dialog needs
// heightForWidth().
QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // the version comes from the server
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFont bold(QFont font) {
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// A rounded bar filled to the download's progress in the amber accent.
class UpdateProgressBar : public QWidget {
public:
    using QWidget::QWidget;

    double value() const { return m_value; }
    void setValue(double value) {
        // qFuzzyCompare is unreliable when one side is 0, the value a download starts from, so
        // both sides are shifted by 1. Equal values skip the repaint.
        if (qFuzzyCompare(1.0 + value, 1.0 + m_value)) return;
        m_value = value;
        update();
    }

    QSize sizeHint() const override { return {200, 8}; }
    QSize minimumSizeHint() const override { return {40, 8}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = rect();
        const qreal radius = track.height() / 2;
        painter.setBrush(colours().divider);
        painter.drawRoundedRect(track, radius, radius);
        if (m_value <= 0) return;
        QRectF filled = track;
        // Clamped so that a value above 1 cannot draw past the track. A 200 pixel track at 0.25
        // gets a 50 pixel fill.
        filled.setWidth(track.width() * qBound(0.0, m_value, 1.0));
        // In a right-to-left layout the fill grows from the right edge: the 50 pixel fill then
        // covers 150 to 200 instead of 0 to 50.
        if (layoutDirection() == Qt::RightToLeft) filled.moveRight(track.right());
        painter.setBrush(colours().amber);
        painter.drawRoundedRect(filled, radius, radius);
    }

private:
    double m_value = 0;
};

// m_offer is declared before m_download, so it already holds the moved offer when the download
// copies from it. buildContent() has to come first in the body, because applyColours() and
// refresh() use the widgets it creates without checking most of them.
UpdateDialog::UpdateDialog(UpdateOffer offer, QWidget *parent)
    : QFrame(parent)
    , m_offer(std::move(offer))
    , m_download(new InstallerDownload(m_offer, this)) {
    setObjectName(QStringLiteral("UpdateDialog"));
    setMaximumWidth(kMaxWidth);
    // Leaves the area outside the rounded corners transparent; paintEvent() fills the surface
    // itself.
    setAttribute(Qt::WA_TranslucentBackground);
    buildContent();
    applyColours();
    refresh();
    connect(m_download, &InstallerDownload::changed, this, &UpdateDialog::refresh);
    connect(AppTheme::instance(), &AppTheme::changed, this, &UpdateDialog::applyColours);
}

UpdateDialog::~UpdateDialog() = default;

// Lays out one column: title, icon with texts, optional warning, progress area, buttons. Whether
// the update is forced is settled here for good, while visibility that depends on the download is
// left to refresh().
void UpdateDialog::buildContent() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport's width and its labels wrap, so only height can
    // overflow when the window is too small.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppStyle::setVariant(scroll, "clear");
    outer->addWidget(scroll);

    // Created without a parent because setWidget() makes the scroll area its owner.
    m_content = new QWidget;
    scroll->setWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);

    m_title = textLabel(QStringLiteral("تحديث جديد متوفر!"), bold(AppTypography::h2()), m_content);
    m_title->setObjectName(QStringLiteral("updateTitle"));
    column->addWidget(m_title);

    auto *about = new QHBoxLayout;
    about->setSpacing(12);
    m_iconTile = new QLabel(m_content);
    AppStyle::setVariant(m_iconTile, "iconTile");
    m_iconTile->setFixedSize(56, 56);
    m_iconTile->setAlignment(Qt::AlignCenter);
    about->addWidget(m_iconTile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(textLabel(QStringLiteral("الإصدار الجديد ل tilvara متوفر للتحميل  "),
                               bold(AppTypography::bodyLarge()), m_content));
    texts->addWidget(
        textLabel(QStringLiteral("يتوفر الإصدار ") + m_offer.latestVersion + QStringLiteral(" للتحميل."),
                  bold(AppTypography::bodyLarge()), m_content));
    about->addLayout(texts, 1);
    column->addLayout(about);

    // For an optional update m_warning, m_warningIcon and m_warningText stay null, so
    // applyColours() tests m_warning before touching them.
    if (m_offer.forced) {
        m_warning = new QWidget(m_content);
        AppStyle::setVariant(m_warning, "warning");
        m_warning->setObjectName(QStringLiteral("updateForcedWarning"));
        m_warning->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(m_warning);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        m_warningIcon = new QLabel(m_warning);
        row->addWidget(m_warningIcon, 0, Qt::AlignTop);
        m_warningText = textLabel(QStringLiteral("هذا التحديث إجباري للاستمرار في استخدام التطبيق."),
                                  AppTypography::bodyMedium(), m_warning);
        // Replaces the centring set by textLabel(), so the text starts beside the icon in either
        // layout direction.
        m_warningText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        row->addWidget(m_warningText, 1);
        column->addWidget(m_warning);
    }

    m_progressArea = new QWidget(m_content);
    auto *progress = new QVBoxLayout(m_progressArea);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    m_progressBar = new UpdateProgressBar(m_progressArea);
    m_progressBar->setObjectName(QStringLiteral("updateProgressBar"));
    progress->addWidget(m_progressBar);
    m_status = textLabel(QString(), AppTypography::bodyMedium(), m_progressArea);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    progress->addWidget(m_status);
    column->addWidget(m_progressArea);

    m_buttons = new QWidget(m_content);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_downloadButton = new QPushButton(QStringLiteral("تحميل الآن"), m_buttons);
    m_downloadButton->setObjectName(QStringLiteral("updateDownloadButton"));
    m_downloadButton->setCursor(Qt::PointingHandCursor);
    m_downloadButton->setDefault(true);
    // The returned task is not awaited. Progress and failure come back through changed(), and a
    // second click during a download does nothing because start() ignores it.
    connect(m_downloadButton, &QPushButton::clicked, this, [this] { m_download->start(); });
    buttons->addWidget(m_downloadButton);
    // Exactly one of the two secondary buttons is created and the other pointer stays null. The
    // quit button starts out hidden, since the constructor's refresh() runs before any attempt has
    // failed.
    if (!m_offer.forced) {
        m_laterButton = new QPushButton(QStringLiteral("تذكيري لاحقاً"), m_buttons);
        m_laterButton->setObjectName(QStringLiteral("updateLaterButton"));
        m_laterButton->setProperty("variant", QStringLiteral("text"));
        m_laterButton->setCursor(Qt::PointingHandCursor);
        connect(m_laterButton, &QPushButton::clicked, this, [this] { OverlayHost::close(this, false); });
        buttons->addWidget(m_laterButton);
    } else {
        m_quitButton = new QPushButton(InstallerDownload::kQuit, m_buttons);
        m_quitButton->setObjectName(QStringLiteral("updateQuitButton"));
        m_quitButton->setProperty("variant", QStringLiteral("text"));
        m_quitButton->setCursor(Qt::PointingHandCursor);
        connect(m_quitButton, &QPushButton::clicked, this, [] { QCoreApplication::quit(); });
        buttons->addWidget(m_quitButton);
    }
    buttons->addStretch(1);
    column->addWidget(m_buttons);
}

// Runs at construction and on each theme change. Pixmaps and icons are rendered in a fixed colour,
// so they have to be made again rather than just repainted.
void UpdateDialog::applyColours() {
    const ThemeColors &c = colours();
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, c.primary);
    m_title->setPalette(titlePalette);

    // Falls back to the cloud icon when the preferred one is not available.
    const QString systemUpdate = AppIcon::exists(QStringLiteral("system_update"))
                                     ? QStringLiteral("system_update")
                                     : QStringLiteral("cloud_download");
    m_iconTile->setPixmap(AppIcon::pixmap(systemUpdate, 32, c.primary));

    m_downloadButton->setIcon(AppIcon::icon(QStringLiteral("download"), c.onPrimary));

    if (m_warning) {
        m_warningIcon->setPixmap(AppIcon::pixmap(QStringLiteral("info_outline"), 20, c.error));
        QPalette warningPalette = m_warningText->palette();
        warningPalette.setColor(QPalette::WindowText, c.error);
        m_warningText->setPalette(warningPalette);
    }
    // The status text's colour depends on both the theme and the failed state, so refresh() picks
    // it.
    refresh();
    update();
}

// Maps the download's state to three views. Idle shows the buttons alone; downloading shows the
// bar and status without buttons; failed shows the status above the buttons, without the bar. A
// forced update that failed also gets the retry label and the quit button.
void UpdateDialog::refresh() {
    const bool downloading = m_download->downloading();
    // While idle the status line only carries a failed download's message, over the buttons.
    const bool failed = m_download->failed();
    // A forced update that failed offers another try or the way out, never a trap.
    m_downloadButton->setText(failed && m_offer.forced ? InstallerDownload::kRetry
                                                       : QStringLiteral("تحميل الآن"));
    if (m_quitButton) m_quitButton->setVisible(failed);
    m_progressArea->setVisible(downloading || failed);
    m_progressBar->setVisible(downloading);
    m_buttons->setVisible(!downloading);
    m_progressBar->setValue(m_download->progress());
    m_status->setText(m_download->statusText());
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, failed ? colours().error : colours().primary);
    m_status->setPalette(statusPalette);
    updateGeometry();
    // The overlay sizes its content when the content asks for a new layout; the change happened
    // inside the scroll area, so ask on the dialog's behalf.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

QSize UpdateDialog::sizeHint() const {
    return {kMaxWidth, heightForWidth(kMaxWidth)};
}

// The scroll area does not pass on its content's height for a width, so the inner layout is asked
// directly. The outer layout has no margins, so nothing needs adding; the 24 pixel padding is
// already in the total.
int UpdateDialog::heightForWidth(int width) const {
    return m_content->layout()->totalHeightForWidth(width);
}

void UpdateDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours().surface);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

// A widget can be shown more than once, for example after being hidden. m_entered keeps the
// entrance to the first time.
void UpdateDialog::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    if (!m_entered) {
        m_entered = true;
        startEntrance();
    }
}

// The bar chooses its filling side while painting, so a change of direction needs a repaint.
void UpdateDialog::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) m_progressBar->update();
}

void UpdateDialog::startEntrance() {
    // Returning before any transform is set leaves the dialog at full size.
    if (!OverlayHost::animationsEnabled()) return;
    m_entranceTransform = TransformHandle(this);
    // Applied before the animation starts, so the dialog does not flash at full size first.
    m_entranceTransform.setScale(0.8);
    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.8);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(kEntranceMs);
    // OutBack runs past its end value and settles back, so the scale briefly exceeds 1.0 before
    // stopping there.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(1.2);
    m_entrance->setEasingCurve(curve);
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_entranceTransform.setScale(value.toReal()); });
    // Drops the transform once the dialog is at its natural size, so later painting does not go
    // through it.
    connect(m_entrance, &QVariantAnimation::finished, this, [this] { m_entranceTransform.reset(); });
    m_entrance->start(QAbstractAnimation::DeleteWhenStopped);
}
