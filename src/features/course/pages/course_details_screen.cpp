/*
 * Loads one course, its curriculum and the student's enrolment, and shows them as a banner, a main
 * column and a side card. The state lives in the members, and refresh() copies it into the
 * widgets, so code that changes a member has to call it or update the affected widgets itself.
 * load() fills the members in one go after its last request. The actions are coroutines that can
 * outlast the page, which is why they hold a QPointer to it and test it after each wait before
 * touching a member.
 */
#include "features/course/pages/course_details_screen.h"

#include "config/app_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/services/lesson_progress_queue.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/shimmer.h"
#include "core/widgets/sign_in_prompt.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/models/course_progress.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/course/lesson_ticks.h"
#include "features/course/widgets/course_banner.h"
#include "features/course/widgets/course_side_card.h"
#include "features/course/widgets/curriculum_view.h"
#include "features/course/widgets/subscription_dialog.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

namespace {

constexpr int kPictureHeight = 400;
constexpr int kGap = 40;

// The course's picture with a dark gradient rising from its bottom edge.
class CoursePicture : public AppNetworkImage {
public:
    using AppNetworkImage::AppNetworkImage;

protected:
    // The shade runs from black at alpha 150 on the bottom edge to fully transparent at half the
    // height; above that the gradient keeps its last, transparent colour. The clip radius of 16
    // matches the corner radius the constructor gives the picture, so the two have to change
    // together or the shade shows past the rounded corners.
    void paintEvent(QPaintEvent *event) override {
        AppNetworkImage::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, height(), 0, height() / 2.0);
        shade.setColorAt(0, QColor(0, 0, 0, 150));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(clip, shade);
    }
};

// Stacks one shimmer block per height, in list order. The closing stretch takes the spare height,
// so a short column keeps its blocks at the top beside a longer one.
QWidget *placeholderColumn(QWidget *parent, const QList<int> &heights) {
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (int height : heights) {
        auto *block = new Shimmer(column);
        block->setCornerRadius(16);
        block->setFixedHeight(height);
        layout->addWidget(block);
    }
    layout->addStretch(1);
    return column;
}

// Called while the base class is being constructed, before any member of the page exists, so it
// takes what it needs as a parameter. The width step is 901, the first whole width above
// kSideBySideAbove, and isSideBySide() reads the class that results from it.
ScaffoldPage::Options pageOptions(bool captainMode) {
    ScaffoldPage::Options options;
    options.chrome = !captainMode;
    options.maxContentWidth = 1200;
    options.insets = QMargins(16, 32, 16, 48);
    options.spacing = 24;
    options.widthSteps = {CourseDetailsScreen::kSideBySideAbove + 1};
    return options;
}

} // namespace

// Builds all widgets first, then arranges and refreshes them, and only then asks for data.
// updateArrangement() needs m_main and m_side, and refresh() writes to nearly every widget, so
// neither can move further up.
CourseDetailsScreen::CourseDetailsScreen(CourseRoute::DetailsArguments arguments, QWidget *parent)
    : ScaffoldPage(pageOptions(arguments.isCaptainMode), parent)
    , m_arguments(arguments) {
    setObjectName(QStringLiteral("CourseDetailsScreen"));
    setWindowTitle(CourseBanner::kDefaultTitle);
    // A purchase state handed over by the opener is final; the enrolment check no longer decides it.
    m_purchased = m_arguments.isPurchased.value_or(false);

    m_banner = new CourseBanner;
    addBand(m_banner, Band::AboveColumn);
    // Pops only while this page is on top: a second press after it has left the top does not close
    // the page beneath it.
    connect(m_banner, &CourseBanner::backPressed, this, [this] {
        Navigator *navigator = Navigator::root();
        if (navigator && navigator->canPop() && navigator->top() == this) navigator->pop();
    });
    connect(m_banner, &CourseBanner::favouritePressed, this, &CourseDetailsScreen::toggleFavourite);
    connect(m_banner, &CourseBanner::sharePressed, this, &CourseDetailsScreen::share);

    QWidget *content = column();
    m_body = new QWidget(content);
    m_body->setObjectName(QStringLiteral("CourseBody"));
    m_bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(kGap);

    m_main = new QWidget(m_body);
    m_main->setObjectName(QStringLiteral("CourseMain"));
    auto *mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(20);
    m_picture = new CoursePicture(CourseCatalogue::kDefaultPicture, m_main);
    m_picture->setObjectName(QStringLiteral("CoursePicture"));
    m_picture->setImageHeight(kPictureHeight);
    m_picture->setFit(AppNetworkImage::Fit::Cover);
    m_picture->setCornerRadius(16);
    mainColumn->addWidget(m_picture);
    m_contentHeading = new HeadingLabel(kContentHeading, 2, m_main);
    AppStyle::setTone(m_contentHeading, AppStyle::Tone::Primary);
    AppStyle::setFont(m_contentHeading, AppTypography::styled(AppTypography::Style::h3, 24, 800));
    mainColumn->addWidget(m_contentHeading);
    m_curriculumView = new CurriculumView(m_main);
    mainColumn->addWidget(m_curriculumView);
    mainColumn->addStretch(1);
    connect(m_curriculumView, &CurriculumView::tickPressed, this, &CourseDetailsScreen::toggleLesson);

    m_side = new CourseSideCard(m_body);
    connect(m_side, &CourseSideCard::learnPressed, this, [this] { startLearning(); });
    connect(m_side, &CourseSideCard::subscribePressed, this, [this] { subscribe(); });

    m_placeholders = new QWidget(content);
    m_placeholders->setObjectName(QStringLiteral("CoursePlaceholders"));
    auto *placeholderRow = new QHBoxLayout(m_placeholders);
    placeholderRow->setContentsMargins(0, 0, 0, 0);
    placeholderRow->setSpacing(kGap);
    // The 7 to 3 split is that of the side by side arrangement, so the content takes the place of
    // the blocks without a sideways jump.
    placeholderRow->addWidget(placeholderColumn(m_placeholders, {kPictureHeight, 32, 56, 56, 56}), 7);
    placeholderRow->addWidget(placeholderColumn(m_placeholders, {320}), 3);

    m_state = new LoadStateView(content);
    m_state->setSpinnerShown(false); // the placeholders say it
    connect(m_state, &LoadStateView::retryRequested, this, [this] {
        if (m_arguments.courseId) load(*m_arguments.courseId);
    });

    // The three share one column: refresh() shows either the placeholders or the body, while the
    // state view above them carries a failed load.
    columnLayout()->addWidget(m_state);
    columnLayout()->addWidget(m_placeholders);
    columnLayout()->addWidget(m_body);
    connect(this, &ScaffoldPage::widthClassChanged, this, &CourseDetailsScreen::updateArrangement);
    // m_main and m_side join the body's layout only in this call; without it they would have no
    // place until the width class first changed.
    updateArrangement();
    refresh();

    if (!m_arguments.courseId) {
        // Opened without a course (the course parts page): nothing to fetch.
        m_state->setLoaded();
        m_loading = false;
        refresh();
        // Queued, so loaded() comes from the event loop after the constructor has returned and
        // whoever creates the page has had time to connect to it.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT loaded(); }, Qt::QueuedConnection);
        return;
    }
    const qint64 id = *m_arguments.courseId;
    // Queued for the same reason. With the page as context object, the call is dropped if the page
    // is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [this, id] { load(id); }, Qt::QueuedConnection);
}

// Class 0 is the narrow layout; reaching the single step set in pageOptions() makes it 1.
bool CourseDetailsScreen::isSideBySide() const {
    return widthClass() >= 1;
}

// Runs once at construction and again at each change of width class. Both widgets are taken out
// before being added again, because a box layout keeps the order of insertion and the two
// arrangements need opposite orders. Taking a widget out of a layout neither hides nor deletes it.
void CourseDetailsScreen::updateArrangement() {
    // Side by side: the main content (7 parts) first in the reading direction, the card (3 parts).
    // Narrower: the card above the content.
    m_bodyLayout->removeWidget(m_main);
    m_bodyLayout->removeWidget(m_side);
    if (isSideBySide()) {
        m_bodyLayout->setDirection(QBoxLayout::LeftToRight); // mirrored in right to left
        // Top alignment lets the shorter of the two columns keep its own height instead of being
        // centred or stretched beside the longer one.
        m_bodyLayout->addWidget(m_main, 7, Qt::AlignTop);
        m_bodyLayout->addWidget(m_side, 3, Qt::AlignTop);
    } else {
        m_bodyLayout->setDirection(QBoxLayout::TopToBottom);
        m_bodyLayout->addWidget(m_side, 0);
        m_bodyLayout->addWidget(m_main, 0);
    }
    // Tab follows what the eye reads first.
    if (isSideBySide())
        QWidget::setTabOrder(m_main, m_side);
    else
        QWidget::setTabOrder(m_side, m_main);
}

// Fetches course, curriculum and enrolment one after another into locals and assigns the members
// only after the last wait. A failure halfway therefore leaves the page's earlier course,
// curriculum and ticks as they were, never a new course beside an old curriculum.
QCoro::Task<> CourseDetailsScreen::load(qint64 courseId) {
    QPointer<CourseDetailsScreen> self(this);
    const bool favourite = Preferences::flag(kFavouriteKeyPrefix + QString::number(courseId));
    CoursesRepository &repository = sl().get<CoursesRepository>();
    m_state->setLoading();
    // With content already on show, a further load leaves it in place; the placeholders appear
    // only when there is nothing to show yet.
    if (!m_state->hasContent()) {
        m_loading = true;
        refresh();
    }
    try {
        CourseModel course = co_await requests()->run([&] { return repository.getCourseDetails(courseId); });
        if (!stillShown(self)) co_return;
        QList<CourseUnitModel> curriculum =
            co_await requests()->run([&] { return repository.getCourseCurriculum(courseId); });
        if (!stillShown(self)) co_return;
        bool enrolled = false;
        QSet<QString> completed;
        // A guest is not asked about enrolment and goes on with the defaults, not enrolled and no
        // ticks from the server.
        if (co_await AuthHelper::isLoggedIn()) {
            if (!stillShown(self)) co_return;
            const EnrollmentState state =
                co_await requests()->run([&] { return repository.checkEnrollment(courseId); });
            enrolled = state.enrolled;
            if (state.completedLessonIds) completed = *state.completedLessonIds;
        }
        if (!stillShown(self)) co_return;
        m_course = std::move(course);
        m_curriculum = std::move(curriculum);
        // Ticks not yet confirmed by the server count as made.
        m_completed = LessonProgressQueue::instance().merged(courseId, completed);
        m_favourite = favourite;
        if (!m_arguments.isPurchased) m_purchased = enrolled;
    } catch (...) {
        qWarning().noquote() << "Course" << courseId << "could not be loaded";
        if (!stillShown(self)) co_return;
        m_state->setFailed(std::current_exception());
        if (!m_state->isFailed()) co_return;
        m_loading = false;
        refresh();
        AppSnackbar::showError(this, kLoadError);
        Q_EMIT loaded();
        co_return;
    }
    // refresh() reads hasContent() and isFailed() from the state view, so the view has to learn
    // the outcome first, and m_loading has to be cleared before the body may show.
    m_state->setLoaded();
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

// Writes the whole state to the widgets each time and keeps nothing of its own, so it can be
// called at any moment after construction, with or without a course.
void CourseDetailsScreen::refresh() {
    // Price, subscription and curriculum only from a course that arrived: a failed first load
    // shows the block alone, never a price or an action made from defaults.
    const bool known = m_state->hasContent() || !m_arguments.courseId;
    m_placeholders->setVisible(m_loading);
    m_body->setVisible(!m_loading && known);
    m_banner->setCourse(m_course, m_state->isFailed());
    m_banner->setFavourite(m_favourite);
    setWindowTitle(m_course ? m_course->title() : CourseBanner::kDefaultTitle);
    // A missing picture and an empty address count the same: both fall back to the default
    // picture.
    const bool hasPicture = m_course && m_course->featuredImage() && !m_course->featuredImage()->isEmpty();
    m_picture->setAddress(hasPicture ? *m_course->featuredImage() : CourseCatalogue::kDefaultPicture);
    m_picture->setAccessibleName(m_course ? m_course->title() : QString());
    m_curriculumView->setCurriculum(m_curriculum, m_purchased);
    m_curriculumView->setCompleted(m_completed);
    m_side->setCourse(m_course);
    m_side->setPurchased(m_purchased);
    m_side->setProgress(CourseProgress::of(m_curriculum, m_completed));
}

// The choice is kept in this device's preferences under the course id, and load() reads it back
// from there. Without a course id it lasts only as long as the page.
void CourseDetailsScreen::toggleFavourite() {
    m_favourite = !m_favourite;
    if (m_arguments.courseId)
        Preferences::setFlag(kFavouriteKeyPrefix + QString::number(*m_arguments.courseId), m_favourite);
    m_banner->setFavourite(m_favourite);
    if (m_favourite)
        AppSnackbar::showSuccess(this, kFavouriteAdded);
    else
        AppSnackbar::showInfo(this, kFavouriteRemoved);
}

// A desktop has no share sheet: the text goes to the clipboard, ready to paste anywhere.
void CourseDetailsScreen::share() {
    const QString text = CourseTexts::shareText(m_course, m_arguments.courseId,
                                                QString::fromUtf8(AppConfig::kCoursePageAddress));
    QGuiApplication::clipboard()->setText(text);
    AppSnackbar::showSuccess(this, kShared);
}

// Asks for sign-in, then for a known price, then opens the dialog, and stops at the first step
// that does not hold. The dialog answers with the text to show on success; an empty answer means
// it closed without an enrolment, and the page stays as it is.
QCoro::Task<> CourseDetailsScreen::subscribe() {
    QPointer<CourseDetailsScreen> self(this);
    const bool signedIn = co_await AuthHelper::isLoggedIn();
    if (!stillShown(self)) co_return;
    if (!signedIn) {
        co_await showSignInPrompt();
        co_return;
    }
    // A price that is not an amount cannot be paid: nothing is bought until a real one comes.
    if (m_course && !m_course->isPriceKnown()) co_return;
    const qint64 id = m_arguments.courseId.value_or(0);
    auto *dialog = new SubscriptionDialog(m_course ? m_course->title() : kThisCourse, id);
    DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 128);
    options.dismissable = false; // the dialog's own close button and Escape, never while it waits
    // A window 600 wide gets a margin of 40, one 599 wide gets 16, which leaves the dialog more
    // room on small windows.
    options.margin = window()->width() >= 600 ? 40 : 16;
    const std::optional<QString> enrolled =
        co_await OverlayHost::of(this)->showDialog<QString>(dialog, options);
    if (!enrolled || !stillShown(self)) co_return;
    AppSnackbar::showSuccess(this, *enrolled);
    // The page is read again in its purchased form.
    if (Navigator *navigator = Navigator::root(); navigator && navigator->top() == this)
        navigator->replace(Routes::courseDetails, CourseRoute::details(id));
}

// Closing the prompt without an answer and declining it are treated alike: the page stays, and
// only a clear yes opens the login page.
QCoro::Task<> CourseDetailsScreen::showSignInPrompt() {
    QPointer<CourseDetailsScreen> self(this);
    auto *prompt = new SignInPrompt(kPromptTitle, kPromptText);
    const std::optional<bool> signIn = co_await OverlayHost::of(this)->showDialog<bool>(prompt);
    if (!signIn || !*signIn || !stillShown(self)) co_return;
    Navigator::pushOnRoot(Routes::login);
}

// Hands the lesson page a copy of the course data and ticks, and waits on push() until that page
// has closed. Ticks made there change that page's own set, not this one, so they are read again
// afterwards and merged with those still in the queue.
QCoro::Task<> CourseDetailsScreen::startLearning() {
    QPointer<CourseDetailsScreen> self(this);
    Navigator *navigator = Navigator::root();
    if (!navigator) co_return;
    CourseRoute::LearningArguments learning;
    learning.title = m_course ? m_course->title() : kLearningTitle;
    learning.curriculum = m_curriculum;
    learning.courseId = m_arguments.courseId;
    learning.initialCompletedLessons = m_completed;
    learning.teacherName = m_course ? m_course->teacherName() : std::nullopt;
    learning.teacherImage = m_course ? m_course->teacherImage() : std::nullopt;
    co_await navigator->push(Routes::courseLearning, CourseRoute::learning(learning));
    if (!stillShown(self) || !m_arguments.courseId) co_return;
    const qint64 id = *m_arguments.courseId;
    // A guest has no ticks on the server to read, so the method ends here and ticksRefreshed() is
    // not emitted.
    if (!co_await AuthHelper::isLoggedIn() || !stillShown(self)) co_return;
    const EnrollmentState state =
        co_await requests()->run([&] { return sl().get<CoursesRepository>().checkEnrollment(id); });
    if (!stillShown(self)) co_return;
    // Only the ticks: a purchased page never turns back into an unpurchased one here.
    if (state.completedLessonIds) {
        m_completed = LessonProgressQueue::instance().merged(id, *state.completedLessonIds);
        // Ticks affect only the curriculum and the progress, so these two are updated directly
        // instead of through refresh().
        m_curriculumView->setCompleted(m_completed);
        m_side->setProgress(CourseProgress::of(m_curriculum, m_completed));
    }
    Q_EMIT ticksRefreshed();
}

// Ticks count only on a purchased course. The set, the list and the progress change at once, and
// the tick is sent after that, so the page does not wait for the server. Pressing lesson 5 while
// "5" is in the set removes it and sends completed as false.
void CourseDetailsScreen::toggleLesson(qint64 lessonId) {
    if (!m_purchased) return;
    const bool completed = LessonTicks::flip(m_completed, lessonId);
    m_curriculumView->setCompleted(m_completed);
    m_side->setProgress(CourseProgress::of(m_curriculum, m_completed));
    if (m_arguments.courseId) LessonTicks::send({*m_arguments.courseId, lessonId, completed});
}

// The shade over the picture is painted by hand, so a theme change asks for a repaint explicitly.
void CourseDetailsScreen::themeChanged() {
    m_picture->update();
}
