#include "features/home/widgets/testimonials_section.h"

#include "core/utils/test_hooks.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/spinner_ring.h"
#include "features/home/repositories/home_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtDebug>

#include <cmath>

namespace {

const ThemeColors &colors() {
    return AppTheme::instance()->colors();
}

int &advanceOverride() {
    static int ms = 0;
    return ms;
}

QLabel *colouredLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names and descriptions come from other users
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// --- card --------------------------------------------------------------------------------------

QString TestimonialCard::nameOf(const Json &comment) {
    if (auto name = json::optString(comment, "name")) return *name;
    if (auto user = json::optString(comment, "member_username")) return *user;
    return QStringLiteral("مستخدم");
}

QString TestimonialCard::descriptionOf(const Json &comment) {
    return json::optString(comment, "description").value_or(QStringLiteral("طالب"));
}

QString TestimonialCard::messageOf(const Json &comment) {
    return json::optString(comment, "message").value_or(QString());
}

TestimonialCard::TestimonialCard(const Json &comment, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TestimonialCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("profile"), 40, colors().primary));
    icon->setFixedSize(40, 40);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(icon);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = colouredLabel(nameOf(comment), AppTypography::styled(AppTypography::Style::h6, 16, 700),
                               colors().amber, this);
    name->setObjectName(QStringLiteral("TestimonialName"));
    who->addWidget(name);
    auto *description =
        colouredLabel(descriptionOf(comment), AppTypography::styled(AppTypography::Style::bodySmall, 13),
                      colors().textSecondary, this);
    description->setObjectName(QStringLiteral("TestimonialDescription"));
    who->addWidget(description);
    top->addLayout(who, 1);
    column->addLayout(top);

    auto *message = new QLabel(this);
    message->setObjectName(QStringLiteral("TestimonialMessage"));
    message->setWordWrap(true);
    // Rich text only for the 1.6 line height; the message itself is escaped.
    message->setTextFormat(Qt::RichText);
    message->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    message->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colors().textMain.name()));
    message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // A drag that starts on the text must move the strip: the rich-text label would keep the
    // pointer's moves to itself. The wheel still scrolls the message through its viewport.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->setText(QStringLiteral("<p style=\"line-height:160%\">%1</p>")
                         .arg(messageOf(comment).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(message);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
}

void TestimonialCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    painter.fillPath(card, colors().surface);
    painter.setPen(QPen(colors().fieldBorder, 1.5));
    painter.drawPath(card);
}

// --- dots --------------------------------------------------------------------------------------

CarouselDots::CarouselDots(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CarouselDots"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(300);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void CarouselDots::setCount(int count) {
    m_count = count;
    m_current = m_previous = 0;
    m_progress = 1;
    updateGeometry();
    update();
}

void CarouselDots::setCurrent(int index) {
    if (index == m_current) return;
    m_previous = m_current;
    m_current = index;
    m_progress = 0;
    m_animation->stop();
    m_animation->start();
}

QSize CarouselDots::sizeHint() const {
    return {m_count > 0 ? (m_count - 1) * 16 + 24 + 8 : 0, 8};
}

void CarouselDots::paintEvent(QPaintEvent *) {
    if (m_count <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    auto widthOf = [this](int i) {
        const qreal grown = i == m_current ? m_progress : (i == m_previous ? 1 - m_progress : 0);
        return 8 + 16 * grown;
    };
    qreal total = 0;
    for (int i = 0; i < m_count; ++i)
        total += widthOf(i) + (i ? 8 : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = (width() - total) / 2;
    // The first dot sits at the reading start.
    for (int k = 0; k < m_count; ++k) {
        const int i = rtl ? m_count - 1 - k : k;
        const qreal w = widthOf(i);
        painter.setBrush(i == m_current ? colors().amber : colors().fieldBorder);
        painter.drawRoundedRect(QRectF(x, (height() - 8) / 2.0, w, 8), 4, 4);
        x += w + 8;
    }
}

// --- carousel ----------------------------------------------------------------------------------

int TestimonialCarousel::wrap(int page, int count) {
    if (count <= 0) return 0;
    const int r = page % count;
    return r < 0 ? r + count : r;
}

TestimonialCarousel::TestimonialCarousel(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TestimonialCarousel"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
    // The cards take their colours when they are made: a theme switch makes them again, in place.
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { setWide(m_wide); });
}

void TestimonialCarousel::setComments(const std::vector<Json> &comments) {
    m_comments = comments;
    for (auto &card : m_cards)
        delete card;
    m_cards.clear();
    jumpTo(0);
}

void TestimonialCarousel::setWide(bool wide) {
    m_wide = wide;
    for (auto &card : m_cards)
        delete card;
    m_cards.clear();
    layoutCards();
}

int TestimonialCarousel::currentIndex() const {
    return wrap(m_page, count());
}

bool TestimonialCarousel::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

qreal TestimonialCarousel::pageWidth() const {
    return std::max(1.0, width() * (m_wide ? 0.5 : 0.85));
}

void TestimonialCarousel::jumpTo(int page) {
    m_animation->stop();
    setPosition(page);
}

void TestimonialCarousel::animateTo(int page, int durationMs) {
    if (count() == 0) return;
    page = std::clamp(page, 0, pageCount() - 1);
    m_animation->stop();
    m_animation->setDuration(std::max(1, durationMs));
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(page));
    m_animation->start();
}

void TestimonialCarousel::setPosition(qreal position) {
    const qreal last = std::max(0, pageCount() - 1);
    m_position = std::clamp(position, 0.0, last);
    const int page = int(std::lround(m_position));
    if (page != m_page) {
        const int before = currentIndex();
        m_page = page;
        if (currentIndex() != before) Q_EMIT currentIndexChanged(currentIndex());
    }
    layoutCards();
}

TestimonialCard *TestimonialCarousel::cardFor(int page) {
    auto &card = m_cards[page];
    if (!card) {
        card = new TestimonialCard(m_comments.at(std::size_t(wrap(page, count()))), this);
        card->show();
    }
    return card;
}

// The page at `position` is centred; pages follow one another towards the reading end, so in
// right to left the next page lies to the left.
void TestimonialCarousel::layoutCards() {
    if (count() == 0) return;
    const qreal pw = pageWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int cardWidth = int(m_wide ? std::min(460.0, pw - 16) : pw - 16);
    const int first = std::max(0, int(std::floor(m_position - (width() / pw) / 2 - 1)));
    const int last = std::min(pageCount() - 1, int(std::ceil(m_position + (width() / pw) / 2 + 1)));
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int page = first; page <= last; ++page) {
        const qreal offset = (page - m_position) * pw;
        const qreal centre = width() / 2.0 + (rtl ? -offset : offset);
        TestimonialCard *card = cardFor(page);
        card->setGeometry(int(centre - cardWidth / 2.0), 0, cardWidth, height());
    }
}

void TestimonialCarousel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void TestimonialCarousel::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || count() == 0) return QWidget::mousePressEvent(event);
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TestimonialCarousel::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const qreal dx = event->position().x() - m_dragStartX;
    // Dragging towards the reading end brings the next page in.
    const qreal pages = (layoutDirection() == Qt::RightToLeft ? dx : -dx) / pageWidth();
    setPosition(m_dragStartPosition + pages);
    event->accept();
}

void TestimonialCarousel::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    settle();
    event->accept();
}

void TestimonialCarousel::wheelEvent(QWheelEvent *event) {
    if (count() == 0) return event->ignore();
    // A touch-pad gesture ends with an event that carries no movement: that is where it settles.
    if (event->phase() == Qt::ScrollEnd) {
        if (!m_wheeling) return event->ignore();
        m_wheeling = false;
        settle();
        return event->accept();
    }
    // Horizontal swipes on a touch pad move the strip; vertical wheels scroll the page.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y())) return event->ignore();
    if (!m_wheeling) {
        // A swipe, like a drag, turns the page once it has moved a quarter of it from here.
        m_dragStartPosition = m_position;
        m_wheeling = true;
    }
    m_animation->stop();
    const qreal pages = (layoutDirection() == Qt::RightToLeft ? delta.x() : -delta.x()) / pageWidth();
    setPosition(m_position + pages);
    if (event->phase() == Qt::NoScrollPhase) { // a wheel step without a gesture around it
        m_wheeling = false;
        settle();
    }
    event->accept();
}

void TestimonialCarousel::settle() {
    const qreal moved = m_position - m_dragStartPosition;
    int target = int(std::lround(m_position));
    // A quarter page is enough to turn it.
    if (std::abs(moved) > 0.25 && target == int(std::lround(m_dragStartPosition)))
        target += moved > 0 ? 1 : -1;
    animateTo(target, 300);
}

// --- section -----------------------------------------------------------------------------------

void TestimonialsSection::setAdvanceInterval(int ms) {
    advanceOverride() = ms;
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("TestimonialsSection", [] { TestimonialsSection::setAdvanceInterval(0); });
} // namespace
int TestimonialsSection::advanceInterval() {
    return advanceOverride() > 0 ? advanceOverride() : kAdvanceMs;
}

TestimonialsSection::TestimonialsSection(bool wide, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TestimonialsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_loadingBox = new QWidget(this);
    m_loadingBox->setFixedHeight(TestimonialCarousel::kHeight);
    auto *loadingLayout = new QVBoxLayout(m_loadingBox);
    loadingLayout->addWidget(new SpinnerRing(colors().amber, 36, m_loadingBox), 0, Qt::AlignCenter);
    column->addWidget(m_loadingBox);

    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    m_carousel = new TestimonialCarousel(m_content);
    m_carousel->setWide(wide);
    contentLayout->addWidget(m_carousel);
    m_dots = new CarouselDots(m_content);
    contentLayout->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addWidget(m_content);
    connect(m_carousel, &TestimonialCarousel::currentIndexChanged, m_dots, &CarouselDots::setCurrent);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TestimonialsSection::advance);

    showState();
    load();
}

QCoro::Task<> TestimonialsSection::load() {
    QPointer self(this);
    std::vector<Json> comments;
    bool ok = false;
    try {
        comments = co_await sl().get<HomeRepository>().getComments();
        ok = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Testimonials: " << e.what();
    } catch (...) {
    }
    if (!self) co_return;
    m_loading = false;
    if (ok) {
        m_carousel->setComments(comments);
        m_dots->setCount(count());
        if (count() > 0) {
            // Start in the middle of the strip so the user can move both ways.
            m_carousel->jumpTo(count() * 500);
            startAutoAdvance();
        }
    }
    showState();
}

void TestimonialsSection::showState() {
    m_loadingBox->setVisible(m_loading);
    m_content->setVisible(!m_loading && count() > 0);
    // Nothing at all when there is nothing to show; never shown as a window of its own.
    const bool shown = m_loading || count() > 0;
    if (!shown)
        hide();
    else if (parentWidget())
        show();
}

void TestimonialsSection::startAutoAdvance() {
    m_timer->stop();
    m_timer->start(advanceInterval());
}

bool TestimonialsSection::isAutoAdvancing() const {
    return m_timer->isActive();
}

void TestimonialsSection::advance() {
    // A tick that comes while the strip still moves (or is held) waits for the next one, so a
    // short interval never keeps restarting the same step.
    if (!m_carousel->isVisible() || count() == 0 || m_carousel->isAnimating() || m_carousel->isDragging())
        return;
    m_carousel->animateTo(m_carousel->currentPage() + 1, kAdvanceAnimationMs);
}

void TestimonialsSection::setWide(bool wide) {
    if (wide == m_carousel->isWide()) return;
    const int index = currentIndex();
    m_carousel->setWide(wide);
    m_carousel->jumpTo(count() * 500 + index);
}
