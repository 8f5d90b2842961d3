/*
 * Shows the member's record with the learning figures and lets the user change the university and
 * the picture. load() finds the member id, fetches the record and the enrolment count, and then
 * starts loadSummary(), which fills in the slower figures by itself. The two edits run under
 * setBusy() and on success replace m_profile with a changed copy instead of fetching again.
 * showState() and showRecord() carry m_profile, m_enrolmentCount and m_summary into the widgets,
 * so they must be called after these change. After waiting, the coroutines check stillShown()
 * before using the page.
 */
#include "features/profile/pages/profile_screen.h"

#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/server_exception.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/picture_check.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/bottom_message_bar.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/picture_chooser.h"
#include "core/widgets/spinner_ring.h"
#include "features/profile/repositories/course_progress_reader.h"
#include "features/profile/repositories/profile_repository.h"
#include "features/profile/widgets/profile_dialogs.h"
#include "features/profile/widgets/profile_widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

ScaffoldPage::Options profileFrame() {
    ScaffoldPage::Options options;
    options.platformHeader = false;
    options.maxContentWidth = ProfileScreen::kMaxContentWidth;
    options.insets = QMargins(16, 24, 16, 40);
    options.spacing = 20;
    // One step splits the widths in two; applyWidth() takes class 0 as the compact one.
    options.widthSteps = {ProfileScreen::kCompactBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

// The dimmed layer over the page while an edit or upload runs; it takes the mouse so nothing
// beneath can be pressed twice.
class BusyLayer : public QWidget {
public:
    explicit BusyLayer(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("ProfileBusyLayer"));
        setAccessibleName(QStringLiteral("جارٍ الحفظ"));
        auto *box = new QVBoxLayout(this);
        box->addWidget(new SpinnerRing(QColor(AppColors::white), 44, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Black at alpha 110 of 255, about 43 percent, so the page stays visible under the layer.
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
    }
};

QString percentText(int percent) {
    return QString::number(percent) + QLatin1Char('%');
}

} // namespace

ProfileScreen::ProfileScreen(QWidget *parent)
    : ScaffoldPage(profileFrame(), parent) {
    setObjectName(QStringLiteral("ProfileScreen"));
    setWindowTitle(QStringLiteral("الملف الشخصي"));
    buildContent();
    // Connected after buildContent(), since applyWidth() uses m_band and m_cards, which are
    // created there. buildContent() calls it once itself for the starting width.
    connect(this, &ScaffoldPage::widthClassChanged, this, &ProfileScreen::applyWidth);
    // No record is held yet, so this hides the band and the cards and leaves the state view to
    // stand alone.
    showState();
    // Asked once the page is on the stack, so that even an answer that comes at once finds it there.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Creates the widgets once, without data. showRecord() fills them later, so values can change
// without rebuilding the page.
void ProfileScreen::buildContent() {
    // The band: picture, name, phone and the three figures.
    m_band = new ProfileBand(this);
    auto *band = new QVBoxLayout(m_band);
    band->setSpacing(10);
    m_avatar = new AvatarButton(m_band);
    connect(m_avatar, &QAbstractButton::clicked, this, [this] { changePicture(); });
    band->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = new QLabel(m_band);
    m_name->setObjectName(QStringLiteral("ProfileName"));
    // The name comes from the record; plain text keeps a name such as "<b>x</b>" from being read
    // as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setFont(AppTypography::styled(AppTypography::Style::h3, 24, 700));
    AppStyle::setTone(m_name, AppStyle::Tone::OnColor);
    band->addWidget(m_name);
    m_phone = new QLabel(m_band);
    m_phone->setObjectName(QStringLiteral("ProfilePhone"));
    m_phone->setTextFormat(Qt::PlainText);
    m_phone->setAlignment(Qt::AlignCenter);
    m_phone->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    AppStyle::setTone(m_phone, AppStyle::Tone::OnColor);
    band->addWidget(m_phone);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(20);
    figures->addStretch(1);
    m_enrolled = new BandFigure(kEnrolledCaption, m_band);
    m_completed = new BandFigure(kCompletedCaption, m_band);
    m_progress = new BandFigure(kProgressCaption, m_band);
    for (BandFigure *figure : {m_enrolled, m_completed, m_progress})
        figures->addWidget(figure);
    figures->addStretch(1);
    band->addSpacing(8);
    band->addLayout(figures);
    addBand(m_band, Band::AboveColumn);

    QVBoxLayout *content = columnLayout();
    m_state = new LoadStateView(this->column());
    connect(m_state, &LoadStateView::retryRequested, this, [this] {
        // Set before load() so that the guards in editUniversity() and changePicture() refuse an
        // edit while the record is fetched again.
        m_loading = true;
        load();
    });
    content->addWidget(m_state);

    m_cards = new QWidget(this->column());
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(20);
    auto *personal = new SectionCard(QStringLiteral("person"), QStringLiteral("المعلومات الشخصية"), m_cards);
    m_nameRow = new InfoRow(QStringLiteral("person"), QStringLiteral("الاسم الكامل"), personal);
    m_phoneRow = new InfoRow(QStringLiteral("phone"), QStringLiteral("رقم الهاتف"), personal);
    m_universityRow = new InfoRow(QStringLiteral("school"), QStringLiteral("الجامعة/المدرسة"), personal);
    connect(m_universityRow->addEditButton(UniversityDialog::kTitle), &QAbstractButton::clicked, this,
            [this] { editUniversity(); });
    m_governorateRow = new InfoRow(QStringLiteral("location_on"), QStringLiteral("المحافظة"), personal);
    for (InfoRow *row : {m_nameRow, m_phoneRow, m_universityRow, m_governorateRow})
        personal->addRow(row);
    cards->addWidget(personal);

    auto *actions = new SectionCard(QStringLiteral("task_alt"), QStringLiteral("الإجراءات السريعة"), m_cards);
    auto *myCourses = new ActionRow(QStringLiteral("book"), kMyCourses, false, actions);
    myCourses->setObjectName(QStringLiteral("ProfileMyCourses"));
    connect(myCourses, &QAbstractButton::clicked, this, [] { Navigator::pushOnRoot(Routes::myCourses); });
    auto *myDevices = new ActionRow(QStringLiteral("devices"), kMyDevices, false, actions);
    myDevices->setObjectName(QStringLiteral("ProfileMyDevices"));
    connect(myDevices, &QAbstractButton::clicked, this, [] { Navigator::pushOnRoot(Routes::myDevices); });
    auto *signOut = new ActionRow(QStringLiteral("logout"), kSignOut, true, actions);
    signOut->setObjectName(QStringLiteral("ProfileSignOut"));
    connect(signOut, &QAbstractButton::clicked, this, [] { SignOut::toSignIn(); });
    for (ActionRow *row : {myCourses, myDevices, signOut})
        actions->addRow(row);
    cards->addWidget(actions);
    content->addWidget(m_cards);

    // The layer belongs to no layout because it has to cover the whole page. resizeEvent() and
    // setBusy() therefore give it its geometry by hand.
    m_busyLayer = new BusyLayer(this);
    m_busyLayer->hide();
    applyWidth();
}

void ProfileScreen::applyWidth() {
    const bool compact = widthClass() == 0;
    // The band's inner margins are 20 at the sides and 40 above and below in compact width,
    // otherwise 80 and 56.
    m_band->layout()->setContentsMargins(compact ? 20 : 80, compact ? 40 : 56, compact ? 20 : 80,
                                         compact ? 40 : 56);
    // The column's own insets are 16; wide windows get 32.
    m_cards->layout()->setContentsMargins(compact ? 0 : 16, 0, compact ? 0 : 16, 0);
}

void ProfileScreen::resizeEvent(QResizeEvent *event) {
    ScaffoldPage::resizeEvent(event);
    m_busyLayer->setGeometry(rect());
}

// What is shown depends on having a record, not on the last load having worked: after a failed
// retry an earlier record stays on the page.
void ProfileScreen::showState() {
    const bool hasRecord = m_profile.has_value();
    m_band->setVisible(hasRecord);
    m_cards->setVisible(hasRecord);
    if (hasRecord) showRecord();
}

// Copies the held data into the widgets. It dereferences m_profile without a check, so callers
// must make sure that a record is present.
void ProfileScreen::showRecord() {
    const MemberProfile &profile = *m_profile;
    const QString name = profile.displayName();
    m_name->setText(name);
    m_phone->setText(profile.phone());
    // An empty number hides the line in the band, so no gap is left there; the row in the card
    // stays.
    m_phone->setVisible(!profile.phone().isEmpty());
    m_avatar->setAddress(profile.photo().value_or(QString()));
    m_enrolled->setValue(QString::number(m_enrolmentCount));
    // The dash means "not known", which differs from zero: an account without courses has a
    // summary and shows 0 and 0%.
    m_completed->setValue(m_summary ? QString::number(m_summary->completedCourses) : QStringLiteral("—"));
    m_progress->setValue(m_summary ? percentText(m_summary->meanPercent) : QStringLiteral("—"));
    m_nameRow->setValue(name);
    m_phoneRow->setValue(profile.phone());
    m_universityRow->setValue(profile.university().value_or(MemberProfile::kUnset));
    m_governorateRow->setValue(profile.governorate().value_or(MemberProfile::kUnset));
}

// Marks an edit as running. m_loading is the flag that turns further edits away, while the layer
// blocks the mouse; callers must pair true with false once the request has ended.
void ProfileScreen::setBusy(bool busy) {
    m_loading = busy;
    m_busyLayer->setGeometry(rect());
    m_busyLayer->setVisible(busy && m_profile);
    // Raised each time so that it lies above sibling widgets, whatever order they were created in.
    if (busy) m_busyLayer->raise();
}

QCoro::Task<> ProfileScreen::load() {
    QPointer<ProfileScreen> self(this);
    const std::optional<QString> memberId = co_await AuthHelper::getMemberId();
    if (!stillShown(self)) co_return;
    // Without a member id there is nobody to show, so the user is sent to the login page. If this
    // page is on top it is replaced; if another lies above it, the stack is cleared instead.
    // Neither loaded() nor a message follows.
    if (!memberId || memberId->isEmpty()) {
        Navigator *navigator = Navigator::root();
        if (navigator && navigator->top() == this)
            navigator->replace(Routes::login);
        else if (navigator)
            navigator->pushAndRemoveAll(Routes::login);
        co_return;
    }
    m_memberId = memberId;
    // The handler notes the failure here, and the shared steps after the try block then run for
    // both outcomes before the message is shown.
    bool failed = false;
    m_state->setLoading();
    try {
        ProfileRepository &repository = sl().get<ProfileRepository>();
        // The record and the count are fetched one after the other into locals. The members are
        // set once both have arrived, so a failure of the second request cannot leave a new record
        // beside an old count.
        MemberProfile profile = co_await requests()->run([&] { return repository.getMember(*memberId); });
        if (!stillShown(self)) co_return;
        const int count = co_await requests()->run([&] { return repository.getEnrollmentCount(*memberId); });
        if (!stillShown(self)) co_return;
        m_profile = std::move(profile);
        m_enrolmentCount = count;
        // Passed on only when the record has a photo; a record without one leaves what AuthHelper
        // holds alone.
        if (const std::optional<QString> photo = m_profile->photo()) AuthHelper::updatePhoto(photo);
        m_state->setLoaded();
    } catch (...) {
        if (!stillShown(self)) co_return;
        m_state->setFailed(std::current_exception());
        // The state view may not regard every exception as a failure; in that case the page is
        // left as it is, with no message and no signal.
        if (!m_state->isFailed()) co_return;
        failed = true;
    }
    if (!stillShown(self)) co_return;
    m_loading = false;
    showState();
    // Tells that the record part has ended, well or badly. The learning figures are reported
    // separately by summaryLoaded().
    Q_EMIT loaded();
    if (failed) {
        AppSnackbar::showError(this, kLoadError);
        co_return;
    }
    // Started without waiting for it, so the record is already visible while the figures still
    // show the dash.
    loadSummary();
}

QCoro::Task<> ProfileScreen::loadSummary() {
    QPointer<ProfileScreen> self(this);
    // Stays empty if the request throws, and that emptiness is what puts the dash on the page.
    std::optional<LearningSummary> summary;
    QString failure;
    try {
        summary = co_await requests()->run([] { return sl().get<CourseProgressReader>().summary(); });
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!stillShown(self)) co_return;
    // The figures stay unknown ("—"): a figure made from part of the courses would be wrong.
    if (!failure.isEmpty())
        qWarning().noquote() << "Profile: the learning figures could not be computed:" << failure;
    // Assigned after a failure too, so figures from an earlier load are replaced by the dash and
    // not left standing as current.
    m_summary = summary;
    // The whole record is shown again, since the figures have no updater of their own.
    if (m_profile) showRecord();
    Q_EMIT summaryLoaded();
}

QCoro::Task<> ProfileScreen::editUniversity() {
    // Needs a loaded record and a member id, and gives way to a running load or edit.
    if (!m_profile || !m_memberId || m_loading) co_return;
    QPointer<ProfileScreen> self(this);
    const QString current = m_profile->university().value_or(QString());
    const std::optional<QString> value =
        co_await OverlayHost::of(this)->showDialog<QString>(new UniversityDialog(current));
    // A cancelled dialog returns no value. The record is checked again because the dialog may have
    // been open for a long time.
    if (!stillShown(self) || !value || !m_profile) co_return;
    // No name and an empty text are the same to the user: nothing changed, nothing is sent.
    if (*value == current) co_return;
    setBusy(true);
    bool ok = false;
    try {
        co_await requests()->run([&] {
            // The username travels with the university, taken raw from the record so that the edit
            // does not alter it. The lambda may refer to the locals here because the coroutine's
            // frame lives until the request has ended.
            return sl().get<ProfileRepository>().updateUniversity(*m_memberId, m_profile->usernameForEdit(),
                                                                  *value);
        });
        ok = true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Profile: the university could not be saved:" << e.what();
    } catch (...) {
    }
    if (!stillShown(self)) co_return;
    // The held record takes the new value only after the request succeeded. After a failure
    // showRecord() puts the old value back on the row.
    if (ok) m_profile = m_profile->withUniversity(*value);
    setBusy(false);
    showRecord();
    BottomMessageBar::showMessage(this, ok ? kEditSuccess : kEditError, kEditMessageMs);
    Q_EMIT editFinished();
}

QCoro::Task<> ProfileScreen::changePicture() {
    if (!m_profile || !m_memberId || m_loading) co_return;
    QPointer<ProfileScreen> self(this);
    const std::optional<QString> path = co_await PictureChooser::choose(this);
    // m_loading is asked again: choosing a file takes time, and a load or another edit may have
    // begun meanwhile.
    if (!stillShown(self) || !path || m_loading) co_return;
    PictureCheck::Result picked = PictureCheck::load(*path);
    // The picture is checked before setBusy(), so a rejected file ends here with its own message
    // and no busy state to undo.
    if (!picked.ok()) {
        AppSnackbar::showError(this, picked.error);
        co_return;
    }
    setBusy(true);
    // Two levels keep two cases apart: an empty outer value means the upload failed, while an
    // outer value holding an empty one means it succeeded without giving a photo address.
    std::optional<std::optional<QString>> stored;
    try {
        // Only the file's name is handed over, without its folders: "/home/a/me.png" becomes
        // "me.png".
        const FormFile file = FormFile::fromBytes(picked.bytes, QFileInfo(*path).fileName());
        stored = co_await requests()->run(
            [&] { return sl().get<ProfileRepository>().uploadAvatar(*m_memberId, file); });
    } catch (const std::exception &e) {
        qWarning().noquote() << "Profile: the picture could not be uploaded:" << e.what();
    } catch (...) {
    }
    if (!stillShown(self)) co_return;
    setBusy(false);
    if (stored) {
        m_profile = m_profile->withPhoto(*stored);
        // AuthHelper gets the same value as the record, including an empty one, so the two do not
        // drift apart.
        AuthHelper::updatePhoto(*stored);
        showRecord();
        AppSnackbar::showSuccess(this, kPhotoSuccess);
    } else {
        AppSnackbar::showError(this, kPhotoError);
    }
    // Sent after success and failure of the upload; a cancelled choice or a rejected file returns
    // earlier without it.
    Q_EMIT editFinished();
}
