/*
 * Builds the page where an instructor writes an announcement, and runs its two asynchronous jobs.
 * fetch() loads courses and announcements, stores them and refills the target box and the cards;
 * publish() sends the form, then starts fetch() again so the list is current. m_loading decides
 * between the loading block and the body, m_submitting blocks a second submission, and
 * m_generation lets only the newest fetch change the lists. Since the page can go away during a
 * wait, each job holds a QPointer and checks it after a request before touching members.
 */
#include "features/captain/pages/announcement_page.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/captain/widgets/announcement_card.h"
#include "features/captain/widgets/busy_button.h"
#include "features/captain/widgets/captain_dialogs.h"
#include "features/captain/widgets/dash_card.h"
#include "features/captain/widgets/loading_block.h"
#include "features/captain/widgets/page_heading.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

DashboardPage::Options announcementFrame() {
    DashboardPage::Options options;
    options.maxContentWidth = AnnouncementPage::kMaxWidth + 48;
    // One step gives two width classes, and the constructor treats class 0 as narrow.
    options.widthSteps = {AnnouncementPage::kNarrowBelow};
    options.measure = DashboardPage::Measure::Window;
    return options;
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::labelLarge, 15, 700));
    AppStyle::setTone(label, AppStyle::Tone::Main);
    return label;
}

} // namespace

QString AnnouncementPage::confirmationText(const QString &target) {
    return QStringLiteral("سيتم إرسال إشعار لـ ") + target +
           QStringLiteral(" وسيظهر الإعلان في صفحاتهم الرئيسية.");
}

AnnouncementPage::AnnouncementPage(QWidget *parent)
    : DashboardPage(announcementFrame(), parent) {
    setObjectName(QStringLiteral("AnnouncementPage"));
    setWindowTitle(kTitle);
    QWidget *content = column();
    QVBoxLayout *layout = columnLayout();

    m_progress = loadingBlock(content);
    layout->addWidget(m_progress);

    m_body = new QWidget(content);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(24);
    layout->addWidget(m_body);

    m_heading = new PageHeading(kTitle, kSubtitle, m_body);
    body->addWidget(m_heading);
    m_staleBand = new LoadStateView(m_body);
    m_staleBand->setSpinnerShown(false); // the loading block says it
    connect(m_staleBand, &LoadStateView::retryRequested, this, &AnnouncementPage::refresh);
    body->addWidget(m_staleBand);

    // The form.
    m_form = new DashCard(m_body, 20);
    m_form->setObjectName(QStringLiteral("AnnouncementForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(10);
    form->addWidget(fieldLabel(kTargetLabel, m_form));
    m_target = new QComboBox(m_form);
    m_target->setObjectName(QStringLiteral("AnnouncementTarget"));
    m_target->setAccessibleName(kTargetLabel);
    m_target->setPlaceholderText(kAllStudents);
    m_target->setFont(AppTypography::bodyLarge());
    // As wide as the form, never wider: a course with a very long title is elided, not a reason
    // to push the form off the screen.
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_target->setMinimumContentsLength(12);
    m_target->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // activated fires only when the user picks an item, so fillTargets() can clear and reselect
    // without calling chooseTarget().
    connect(m_target, &QComboBox::activated, this, &AnnouncementPage::chooseTarget);
    form->addWidget(m_target);
    form->addSpacing(8);
    form->addWidget(fieldLabel(kTitleLabel, m_form));
    m_titleField = new QLineEdit(m_form);
    m_titleField->setObjectName(QStringLiteral("AnnouncementTitleField"));
    m_titleField->setAccessibleName(kTitleLabel);
    m_titleField->setPlaceholderText(kTitleHint);
    m_titleField->setLayoutDirection(Qt::RightToLeft);
    m_titleField->setFont(AppTypography::bodyLarge());
    // Added without an icon; restyle() finds it as the field's first action and gives it one, so
    // another action must not be added before it.
    m_titleField->addAction(new QAction(m_titleField), QLineEdit::LeadingPosition);
    form->addWidget(m_titleField);
    form->addSpacing(8);
    form->addWidget(fieldLabel(kContentLabel, m_form));
    m_content = new QPlainTextEdit(m_form);
    m_content->setObjectName(QStringLiteral("AnnouncementContentField"));
    m_content->setAccessibleName(kContentLabel);
    m_content->setPlaceholderText(kContentHint);
    m_content->setLayoutDirection(Qt::RightToLeft);
    m_content->setTabChangesFocus(true);
    m_content->setFont(AppTypography::bodyLarge());
    // Six lines of text plus 36 pixels: a line spacing of 24 gives 24 * 6 + 36 = 180.
    m_content->setFixedHeight(QFontMetrics(m_content->font()).lineSpacing() * 6 + 36);
    form->addWidget(m_content);
    form->addSpacing(12);
    m_submit = new BusyButton(kSubmit, kSubmitting, m_form);
    m_submit->setObjectName(QStringLiteral("AnnouncementSubmit"));
    m_submit->setIconSize(QSize(20, 20));
    // The returned task is dropped here and runs on by itself; publish() ignores the press while
    // another submission is under way.
    connect(m_submit, &BusyButton::activated, this, [this] { publish(); });
    form->addWidget(m_submit);
    body->addWidget(m_form);

    // The announcements already published.
    m_previous = new QWidget(m_body);
    auto *previous = new QVBoxLayout(m_previous);
    previous->setContentsMargins(0, 8, 0, 0);
    previous->setSpacing(12);
    auto *previousTitle = new HeadingLabel(kPrevious, 2, m_previous);
    AppStyle::setFont(previousTitle, AppTypography::styled(AppTypography::Style::h5, 19, 700));
    AppStyle::setTone(previousTitle, AppStyle::Tone::Main);
    previous->addWidget(previousTitle);
    m_previousList = new QVBoxLayout;
    m_previousList->setSpacing(12);
    previous->addLayout(m_previousList);
    body->addWidget(m_previous);

    connect(this, &DashboardPage::widthClassChanged, this,
            [this](int widthClass) { m_heading->setNarrow(widthClass == 0); });
    fillTargets();
    restyle();
    showState();
    // Queued, so the first fetch starts after the constructor has returned and the creator can
    // connect to dataLoaded first.
    QMetaObject::invokeMethod(
        this, [this] { fetch(); }, Qt::QueuedConnection);
}

void AnnouncementPage::refresh() {
    fetch();
}

// The courses are asked for first, and a failure there skips the announcements. A call made while
// another is waiting raises the generation: with 1 and 2 both running, the first finds 2 in
// m_generation and leaves without changing the lists and without emitting dataLoaded, which is
// left to the second.
QCoro::Task<> AnnouncementPage::fetch() {
    QPointer<AnnouncementPage> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    showState();
    std::optional<std::vector<CaptainCourse>> courses;
    std::optional<std::vector<AnnouncementRecord>> announcements;
    std::exception_ptr failure;
    try {
        courses = co_await requests()->run([] { return sl().get<CaptainRepository>().getMyCourses(); });
        if (!stillShown(self)) co_return;
        announcements =
            co_await requests()->run([] { return sl().get<CaptainRepository>().getAnnouncements(); });
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check below, so the failure of a superseded fetch is recorded too.
    if (failure)
        qDebug().noquote() << QStringLiteral("Error fetching announcements data: ") + failureText(failure);
    // stillShown() comes first because self may be null by now; the generation can be read only
    // after it.
    if (!stillShown(self) || generation != self->m_generation) co_return;
    // Both lists change together or not at all.
    if (!failure && courses && announcements) {
        self->m_courses = std::move(*courses);
        self->m_announcements = std::move(*announcements);
        self->fillTargets();
        self->fillAnnouncements();
    }
    self->m_stale = bool(failure);
    if (failure)
        self->m_staleBand->setFailed(failure);
    else
        self->m_staleBand->setLoaded();
    self->m_loading = false;
    self->showState();
    Q_EMIT self->dataLoaded();
}

// Hiding the body keeps its widgets, so text typed in the form survives a reload. The previous
// section lies inside the body and is seen only when loading is over and there is at least one
// announcement.
void AnnouncementPage::showState() {
    m_progress->setVisible(m_loading);
    m_body->setVisible(!m_loading);
    m_previous->setVisible(!m_announcements.empty());
}

void AnnouncementPage::fillTargets() {
    m_target->clear();
    m_target->addItem(kAllStudents);
    // The id is stored as the item's data, so courses with equal titles stay distinct; the first
    // entry has none.
    for (const CaptainCourse &course : m_courses)
        m_target->addItem(course.title.value_or(QString()), course.id);
    // The chosen course stays chosen while it is still among the courses.
    int index = 0;
    if (m_selectedCourse) {
        index = m_target->findData(*m_selectedCourse);
        // findData gives -1 when the chosen course is gone; the choice then falls back to all
        // students, together with its name.
        if (index < 0) {
            index = 0;
            m_selectedCourse.reset();
            m_targetName = kAllStudents;
        }
    }
    m_target->setCurrentIndex(index);
}

void AnnouncementPage::chooseTarget(int index) {
    // Entry 0 carries no id and means all students; a negative index is treated the same way.
    if (index <= 0) {
        m_selectedCourse.reset();
        m_targetName = kAllStudents;
        return;
    }
    const qint64 id = m_target->itemData(index).toLongLong();
    m_selectedCourse = id;
    m_targetName.clear();
    for (const CaptainCourse &course : m_courses)
        if (course.id == id) {
            m_targetName = course.title.value_or(QString());
            break;
        }
}

void AnnouncementPage::fillAnnouncements() {
    // takeAt(0) returns null once the layout is empty, which ends the loop. The layout gives up
    // the item but does not own the card, so both are released here, the card through the event
    // loop.
    while (QLayoutItem *item = m_previousList->takeAt(0)) {
        if (QWidget *widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const AnnouncementRecord &announcement : m_announcements)
        m_previousList->addWidget(new AnnouncementCard(announcement, m_previous));
}

QCoro::Task<> AnnouncementPage::publish() {
    // m_submitting is set before the first wait, so a second press returns here, without emitting
    // publishFinished.
    if (m_submitting) co_return;
    QPointer<AnnouncementPage> self(this);
    // Spaces count: only a field with no characters at all is missing.
    const QString title = m_titleField->text();
    const QString content = m_content->toPlainText();
    if (title.isEmpty() || content.isEmpty()) {
        AppSnackbar::showError(this, kMissing);
        Q_EMIT publishFinished();
        co_return;
    }
    setSubmitting(true);
    // Copied before the wait: the user can pick another target meanwhile, and the confirmation
    // must name the one the announcement was sent to.
    const std::optional<qint64> course = m_selectedCourse;
    const QString target = m_targetName;
    std::exception_ptr failure;
    try {
        // The lambda refers to locals of this coroutine, which stay alive while it is suspended.
        co_await requests()->run(
            [&] { return sl().get<CaptainRepository>().addAnnouncement(content, course, title); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return;
    setSubmitting(false);
    if (failure) {
        AppSnackbar::showError(this, kFailed + failureText(failure));
        Q_EMIT publishFinished();
        co_return;
    }
    // Not awaited, so the reload can go on while the dialog is open.
    fetch();
    Q_EMIT publishFinished();
    const std::optional<bool> closed = co_await OverlayHost::of(this)->showDialog<bool>(
        new DoneDialog(kPublished, confirmationText(target), kOk));
    // Only whether an answer came counts, not its value; without one the fields keep their text.
    if (!stillShown(self) || !closed) co_return;
    self->m_titleField->clear();
    self->m_content->clear();
}

void AnnouncementPage::setSubmitting(bool submitting) {
    m_submitting = submitting;
    m_submit->setBusy(submitting);
}

// The icons are drawn in theme colours, so they are made anew on a theme change. The button and
// the title field must exist by the first call.
void AnnouncementPage::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    m_submit->setIdleIcon(AppIcon::icon(QStringLiteral(":/assets/icons/rocket_launch.svg"), c.onPrimary, 20));
    const QList<QAction *> actions = m_titleField->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(AppIcon::icon(QStringLiteral(":/assets/icons/title.svg"),
                                               Contrast::readable(c.textSecondary, c.fieldFill, 3.0), 20));
}
