/*
 * Builds the scrolling page of legal texts, with an index of chips that jump to sections, a search
 * that steps through matches, and contact chips. The document is read first because the content is
 * built from it; when that fails, the page shows an error under its first card. m_sections follows
 * document order, and matches refer to it by position, while m_anchors finds a section by label.
 * Index jumps and search results both end in scrollTo(), which runs one animation at a time.
 * Contacts start from cached or default settings and are replaced once loadContacts() has the
 * current ones.
 */
#include "features/legal/pages/terms_privacy_page.h"

#include "core/routes/navigator.h"
#include "core/services/settings_service.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/test_hooks.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/clear_text_action.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/heading_label.h"
#include "features/legal/widgets/legal_widgets.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtDebug>

#include <algorithm>

namespace {

// Makes a 44 by 44 icon button whose name serves both as tooltip and as accessible name, since it
// has no visible text.
QToolButton *barButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    EnterActivation::install(button);
    const auto paint = [button, icon] {
        button->setIcon(AppIcon::icon(icon, AppTheme::instance()->colors().textMain, 24));
    };
    paint();
    // The icon is drawn in a theme colour, so it has to be made again when the theme changes. With
    // the button as context, the connection ends when the button is destroyed.
    QObject::connect(AppTheme::instance(), &AppTheme::changed, button, paint);
    return button;
}

// A plain card of the page: the theme's surface with a thin border.
class Card : public QWidget {
public:
    explicit Card(QWidget *parent)
        : QWidget(parent) {
        connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override { CardPainting::paintSurface(this, 18); }
};

// One duration serves all pages and is read when a jump starts. The registered hook puts it back
// to kJumpMs.
int jumpMs = TermsPrivacyPage::kJumpMs;
[[maybe_unused]] const bool kHookRegistered =
    TestHooks::add("TermsPrivacyPage", [] { jumpMs = TermsPrivacyPage::kJumpMs; });

// A value that is empty or only spaces counts as unset and gives way to the default for the same
// key.
QString setting(const SiteSettings &settings, const char *key) {
    const QString value = settings.value(QLatin1String(key)).trimmed();
    return value.isEmpty() ? SettingsService::defaultSettings().value(QLatin1String(key)) : value;
}

} // namespace

TermsPrivacyPage::TermsPrivacyPage(QWidget *parent)
    : Page(parent) {
    setObjectName(QStringLiteral("TermsPrivacyPage"));
    setWindowTitle(kTitle);
    // A failed read is logged and leaves m_document unset. The page still opens, and the code that
    // uses the document checks for it.
    try {
        m_document = LegalDocument::arabic();
    } catch (const DecodeError &e) {
        qWarning().noquote() << "Terms: the texts could not be read:" << e.message();
    }

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildBar(page);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("TermsScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // scrolls to the control that takes the focus
    m_scroll->setAccessibleName(kTitle);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppStyle::setVariant(m_scroll, "clear");
    auto *body = new QWidget(m_scroll);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 8, 16, 32);
    auto *holder = new QWidget(body);
    holder->setObjectName(QStringLiteral("TermsColumn"));
    holder->setMaximumWidth(kMaxContentWidth);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    buildContent(column);
    centre->addWidget(holder, 1);
    m_scroll->setWidget(body);
    page->addWidget(m_scroll, 1);

    auto *find = new QShortcut(QKeySequence::Find, this);
    // The shortcuts act only while the focus is on this page or a widget inside it, so they do not
    // react for another page in the same window.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &TermsPrivacyPage::openSearch);
    auto *next = new QShortcut(QKeySequence::FindNext, this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, &TermsPrivacyPage::nextMatch);
    auto *previous = new QShortcut(QKeySequence::FindPrevious, this);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, &TermsPrivacyPage::previousMatch);

    // Queued, so the request starts from the event loop after construction is complete. If the
    // page is destroyed before then, the call is dropped.
    QMetaObject::invokeMethod(
        this, [this] { loadContacts(); }, Qt::QueuedConnection);
}

void TermsPrivacyPage::buildBar(QVBoxLayout *page) {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TermsTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    auto *back = barButton(QStringLiteral("arrow_forward"), QStringLiteral("رجوع"), bar);
    back->setObjectName(QStringLiteral("TermsBack"));
    connect(back, &QToolButton::clicked, this, [this] {
        Navigator *navigator = Navigator::root();
        // Pops only while this page is on top and something lies below it, so a second click that
        // arrives after the page has left the top does not close another one.
        if (navigator && navigator->top() == this && navigator->canPop()) navigator->pop();
    });
    auto *title = new HeadingLabel(kTitle, 1, bar);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTypography::styled(AppTypography::Style::h4, 20, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    m_searchButton = barButton(QStringLiteral("search"), kSearch, bar);
    m_searchButton->setObjectName(QStringLiteral("TermsSearchButton"));
    connect(m_searchButton, &QToolButton::clicked, this, [this] {
        if (m_searchRow->isVisible())
            closeSearch();
        else
            openSearch();
    });
    row->addWidget(back);
    row->addWidget(title, 1);
    row->addWidget(m_searchButton);
    page->addWidget(bar);

    m_searchRow = new QWidget(this);
    m_searchRow->setObjectName(QStringLiteral("TermsSearchRow"));
    auto *search = new QHBoxLayout(m_searchRow);
    search->setContentsMargins(16, 0, 16, 8);
    search->setSpacing(8);
    m_searchField = new QLineEdit(m_searchRow);
    m_searchField->setObjectName(QStringLiteral("TermsSearchField"));
    m_searchField->setPlaceholderText(kSearch);
    m_searchField->setAccessibleName(kSearch);
    ClearTextAction::install(m_searchField);
    // Enter, Shift+Enter and Escape in the field are handled by eventFilter(); each change of its
    // text runs search().
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::textChanged, this, &TermsPrivacyPage::search);
    search->addWidget(m_searchField, 1);
    m_searchCount = new QLabel(m_searchRow);
    m_searchCount->setObjectName(QStringLiteral("TermsSearchCount"));
    m_searchCount->setMinimumWidth(64);
    m_searchCount->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(m_searchCount, AppStyle::Tone::Secondary);
    search->addWidget(m_searchCount);
    auto *previous =
        barButton(QStringLiteral("arrow_upward"), QStringLiteral("النتيجة السابقة"), m_searchRow);
    connect(previous, &QToolButton::clicked, this, &TermsPrivacyPage::previousMatch);
    auto *next = barButton(QStringLiteral("arrow_downward"), QStringLiteral("النتيجة التالية"), m_searchRow);
    connect(next, &QToolButton::clicked, this, &TermsPrivacyPage::nextMatch);
    auto *close = barButton(QStringLiteral("close"), QStringLiteral("إغلاق البحث"), m_searchRow);
    connect(close, &QToolButton::clicked, this, &TermsPrivacyPage::closeSearch);
    search->addWidget(previous);
    search->addWidget(next);
    search->addWidget(close);
    m_searchRow->hide();
    page->addWidget(m_searchRow);
}

// Fills the column from top to bottom. Without a document it stops after the contact card and an
// error line, leaving m_chips, m_sections and m_anchors empty, so a search finds nothing and
// jumpTo() returns false.
void TermsPrivacyPage::buildContent(QVBoxLayout *column) {
    QWidget *holder = column->parentWidget();
    column->addWidget(contactCard(false));
    if (!m_document) {
        auto *error = new QLabel(kLoadError, holder);
        error->setAlignment(Qt::AlignCenter);
        AppStyle::setTone(error, AppStyle::Tone::Error);
        column->addWidget(error);
        column->addStretch(1);
        return;
    }

    column->addWidget(new SectionHeader(kIndexTitle, kIndexSubtitle, QStringLiteral("list_alt"), holder));
    auto *index = new QWidget(holder);
    index->setObjectName(QStringLiteral("TermsIndex"));
    auto *flow = new FlowLayout(index, 8, 8);
    for (const LegalSection &section : m_document->sections()) {
        auto *chip = new IndexChip(section.label, index);
        const QString label = section.label;
        // The click looks the label up in m_anchors when it happens, which is why the chips can be
        // made before the sections they lead to.
        connect(chip, &QAbstractButton::clicked, this, [this, label] { jumpTo(label); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(index);

    bool privacyStarted = false;
    for (const LegalSection &section : m_document->sections()) {
        // The privacy heading goes in once, just before the first privacy section, so the
        // document's order decides where it stands.
        if (section.part == LegalSection::Part::Privacy && !privacyStarted) {
            privacyStarted = true;
            column->addSpacing(12);
            column->addWidget(
                new SectionHeader(kPrivacyTitle, kPrivacySubtitle, QStringLiteral("privacy_tip"), holder));
        }
        // Every section starts open, and its hint says so.
        auto *accordion =
            new AccordionSection(section.label, section.title, section.body, section.icon, true, holder);
        // The position in this list is the section number stored in each match, so sections must
        // be appended in the order they appear on the page.
        m_sections.append(accordion);
        m_anchors.insert(section.label, accordion);
        column->addWidget(accordion);
    }
    column->addSpacing(12);
    column->addWidget(contactCard(true));
    column->addStretch(1);
}

// Makes the card at the top, with the heading and the introduction, or the closing one with the
// rights notice. Both carry the contact chips, filled at once from cached settings, or from the
// defaults when nothing is cached.
QWidget *TermsPrivacyPage::contactCard(bool closing) {
    const SiteSettings settings = SettingsService::cached().value_or(SettingsService::defaultSettings());
    auto *card = new Card(this);
    card->setObjectName(closing ? QStringLiteral("TermsClosingCard") : QStringLiteral("TermsIntroCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    if (!closing) {
        column->addWidget(new SectionHeader(kHeading, kUpdated, QStringLiteral("privacy_tip"), card));
        // The introduction is the body of the document's first section. first() needs a list that
        // is not empty, which the exact section count checked on reading provides.
        const QString intro = m_document ? m_document->sections().first().body : QString();
        if (!intro.isEmpty()) column->addWidget(new InfoCallout(intro, card));
    } else {
        auto *rights = new QLabel(m_document ? m_document->rightsNotice() : QString(), card);
        rights->setObjectName(QStringLiteral("TermsRights"));
        rights->setAlignment(Qt::AlignCenter);
        rights->setWordWrap(true);
        rights->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14, 600));
        AppStyle::setTone(rights, AppStyle::Tone::Secondary);
        column->addWidget(rights);
    }
    auto *chips = new QHBoxLayout;
    chips->setSpacing(12);
    chips->addStretch(1);
    auto *email = new CopyChip(kCopyEmail, setting(settings, "email"), QStringLiteral("mail_outline"), card);
    auto *phone = new CopyChip(kCopyPhone, setting(settings, "phone"), QStringLiteral("phone"), card);
    email->setObjectName(QStringLiteral("CopyEmail"));
    phone->setObjectName(QStringLiteral("CopyPhone"));
    chips->addWidget(email);
    chips->addWidget(phone);
    chips->addStretch(1);
    column->addLayout(chips);
    if (!closing) m_copyChips = {email, phone};
    // Chips from both cards are collected here so that loadContacts() can update them together;
    // m_copyChips holds only the pair from the top card.
    m_emailChips.append(email);
    m_phoneChips.append(phone);
    return card;
}

QCoro::Task<> TermsPrivacyPage::loadContacts() {
    // The page may go away during the await, so the guarded pointer is checked before the chip
    // lists are used.
    QPointer<TermsPrivacyPage> self(this);
    const SiteSettings settings = co_await SettingsService::getSettings();
    if (!stillShown(self)) co_return;
    for (CopyChip *chip : std::as_const(m_emailChips))
        chip->setValue(setting(settings, "email"));
    for (CopyChip *chip : std::as_const(m_phoneChips))
        chip->setValue(setting(settings, "phone"));
}

// Gives the scroll value that puts the section's top a fraction of the viewport height below the
// upper edge. The position is measured in the scrolled widget, so it does not depend on the
// current scroll. Clamping keeps it reachable: the first section cannot ask for less than 0, nor
// the last for more than the bar's maximum.
int TermsPrivacyPage::scrollTargetFor(const QWidget *section) const {
    const int top = section->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int target = top - qRound(kJumpTopFraction * m_scroll->viewport()->height());
    return std::clamp(target, 0, m_scroll->verticalScrollBar()->maximum());
}

// Returns false for an unknown label. It only scrolls and leaves the section open or closed as it
// was, whereas showMatch() opens its section.
bool TermsPrivacyPage::jumpTo(const QString &label) {
    AccordionSection *target = m_anchors.value(label);
    if (!target) return false;
    scrollTo(scrollTargetFor(target));
    return true;
}

// Zero or less restores kJumpMs. A jump already running keeps its duration.
void TermsPrivacyPage::setJumpDuration(int ms) {
    jumpMs = ms > 0 ? ms : kJumpMs;
}

int TermsPrivacyPage::jumpDuration() {
    return jumpMs;
}

bool TermsPrivacyPage::isJumping() const {
    return m_jump && m_jump->state() == QAbstractAnimation::Running;
}

void TermsPrivacyPage::scrollTo(int target) {
    // Two running animations would both write to the scroll bar. One stopped before its end does
    // not emit finished, so the replaced jump neither forces its old target nor emits
    // jumpFinished.
    if (m_jump) m_jump->stop();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    auto *animation = new QVariantAnimation(this);
    m_jump = animation;
    animation->setDuration(jumpMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Starts from where the bar stands now, so a jump that replaces another continues from the
    // point it had reached.
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, bar, target] {
        bar->setValue(target);
        Q_EMIT jumpFinished();
    });
    // The animation deletes itself when it stops, whether it ran to its end or was replaced.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TermsPrivacyPage::openSearch() {
    // Shown before taking the focus, because a hidden field cannot receive it at once. Selecting
    // the old text lets typing replace it when the search was already open.
    m_searchRow->show();
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    m_searchField->selectAll();
}

void TermsPrivacyPage::closeSearch() {
    // Clearing a field that holds text runs search() with an empty query, which drops the matches
    // and their highlights before the row is hidden. The focus then goes to the search button
    // rather than staying with a hidden field.
    m_searchField->clear();
    m_searchRow->hide();
    m_searchButton->setFocus(Qt::OtherFocusReason);
}

// Starts over on each change of the text: collects matches section by section in page order,
// ignoring case and outer spaces, and selects the first. Only bodies are searched, not labels or
// titles.
void TermsPrivacyPage::search(const QString &text) {
    const QString query = text.trimmed();
    m_matches.clear();
    m_current = -1;
    if (!query.isEmpty()) {
        for (int s = 0; s < m_sections.size(); ++s) {
            const QString &body = m_sections.at(s)->body();
            // The next search starts after the whole match, so matches do not overlap: "aa" in
            // "aaaa" is found at 0 and 2. The query is not empty here, so each step moves forward
            // and the loop ends.
            for (qsizetype at = body.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
                 at = body.indexOf(query, at + query.size(), Qt::CaseInsensitive))
                m_matches.append({s, int(at), int(query.size())});
        }
    }
    if (!m_matches.isEmpty()) m_current = 0;
    showMatch();
}

void TermsPrivacyPage::nextMatch() {
    if (m_matches.isEmpty()) return;
    // Wraps round: with 5 matches, index 4 is followed by 0.
    m_current = (m_current + 1) % int(m_matches.size());
    showMatch();
}

void TermsPrivacyPage::previousMatch() {
    if (m_matches.isEmpty()) return;
    // The size is added first because % keeps a negative sign in C++: with 5 matches, index 0
    // gives (0 - 1 + 5) % 5 = 4.
    m_current = (m_current - 1 + int(m_matches.size())) % int(m_matches.size());
    showMatch();
}

// Brings highlights, counter and scroll position in line with m_matches and m_current. search(),
// nextMatch() and previousMatch() call it after changing them.
void TermsPrivacyPage::showMatch() {
    for (int s = 0; s < m_sections.size(); ++s) {
        QList<QPair<int, int>> ranges;
        int current = -1;
        for (int m = 0; m < m_matches.size(); ++m) {
            if (m_matches.at(m).section != s) continue;
            // Turns the page-wide index into one within this section, or -1. With matches in
            // sections 0, 0 and 2 and m_current 2, section 0 gets two ranges and -1, and section 2
            // gets one range and 0.
            if (m == m_current) current = int(ranges.size());
            ranges.append({m_matches.at(m).start, m_matches.at(m).length});
        }
        // Sections without matches are called too, with an empty list, so that marks from the
        // previous query disappear.
        m_sections.at(s)->setHighlights(ranges, current);
    }
    if (m_searchField->text().trimmed().isEmpty())
        m_searchCount->clear();
    else if (m_matches.isEmpty())
        m_searchCount->setText(kNoMatches);
    else
        m_searchCount->setText(QStringLiteral("%1 من %2").arg(m_current + 1).arg(m_matches.size()));
    m_searchCount->setAccessibleName(m_searchCount->text());
    // With no match the page stays where it was scrolled.
    if (m_current < 0) return;
    const Match &match = m_matches.at(m_current);
    AccordionSection *section = m_sections.at(match.section);
    section->setOpen(true);
    // Where the match's line lies in the body, as a share of its length.
    section->layout()->activate();
    // Opening a section can change the layout, and Qt would apply that later. Activating both
    // layouts now makes the heights and positions read below current.
    m_scroll->widget()->layout()->activate();
    const int bodyHeight = section->bodyLabel()->height();
    // An estimate that takes text as evenly spread over the height: in a body of 2000 characters
    // and 600 pixels, a match at 500 gives 600 * 500 / 2000 = 150. An empty body is kept out of
    // the division.
    const int lineOffset =
        section->body().isEmpty() ? 0 : bodyHeight * match.start / int(section->body().size());
    const int top = section->mapTo(m_scroll->widget(), QPoint(0, section->bodyTop())).y() + lineOffset;
    // Leaves the match about 30% down the viewport: with a top of 1150 and a viewport of 500, the
    // target is 1150 - 150 = 1000.
    const int target = top - qRound(0.3 * m_scroll->viewport()->height());
    scrollTo(std::clamp(target, 0, m_scroll->verticalScrollBar()->maximum()));
}

bool TermsPrivacyPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                previousMatch();
            else
                nextMatch();
            // Returning true consumes the key, so the line edit does not process it as well; other
            // keys go on to the base class.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeSearch();
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}
