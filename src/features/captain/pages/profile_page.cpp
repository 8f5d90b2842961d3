/*
 * Shows the instructor's profile in one scrolling column and lets its texts and pictures be
 * changed. The constructor builds empty widgets and queues fetch, whose answers land in m_member
 * and m_stats; showState then picks the block to show and showMember copies the values into the
 * labels. Edits and uploads go to the repository first and change m_member once it has accepted
 * them, so no new fetch is needed. These steps are coroutines: after a wait the page may be gone,
 * so stillShown is asked before its members are used.
 */
#include "features/captain/pages/profile_page.h"

#include "config/app_config.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/utils/picture_check.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/picture_chooser.h"
#include "core/widgets/reading_start.h"
#include "core/widgets/spinner_ring.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/captain/widgets/busy_button.h"
#include "features/captain/widgets/captain_dialogs.h"
#include "features/captain/widgets/dash_card.h"
#include "features/captain/widgets/date_range_picker.h"
#include "features/captain/widgets/loading_block.h"
#include "features/captain/widgets/profile_cover.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QtDebug>

namespace {

// The 48 added to the limit equals the default insets, 24 left and 24 right, which gives 1048. One
// step at 900 makes two width classes: 899 is class 0, which applyWidth treats as narrow, and 900
// is class 1.
DashboardPage::Options profileFrame() {
    DashboardPage::Options options;
    options.maxContentWidth = ProfilePage::kMaxWidth + 48;
    options.widthSteps = {ProfilePage::kNarrowBelow};
    options.measure = DashboardPage::Measure::Window;
    return options;
}

// Answers in place of save when the page has gone: edit's callback has to return a task in either
// case.
QCoro::Task<bool> notSaved() {
    co_return false;
}

// Null and empty text both count as absent, so the value may be dereferenced after a true answer.
bool present(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}

// The dimmed layer over the page while a picture is sent; it takes the mouse so nothing beneath
// can be pressed meanwhile.
class UploadLayer : public QWidget {
public:
    explicit UploadLayer(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("ProfileUploadLayer"));
        setAccessibleName(QStringLiteral("جارٍ رفع الصورة"));
        auto *box = new QVBoxLayout(this);
        box->addWidget(new SpinnerRing(Qt::white, 44, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 77)); // black at 30 %
    }
};

// A card with a heading and rows beneath.
DashCard *sectionCard(const QString &title, QWidget *parent, QVBoxLayout **rows) {
    auto *card = new DashCard(parent, 18);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *heading = new HeadingLabel(title, 2, card);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h5, 17, 800));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    // The heading goes in first, because the caller receives this same layout through rows and
    // appends beneath it.
    column->addWidget(heading);
    *rows = column;
    return card;
}

// A caption and its value on one row; the value label is returned. With a variant the value is a
// tinted pill.
QLabel *figureRow(QVBoxLayout *rows, const QString &caption, const char *variant, QWidget *parent) {
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 500));
    AppStyle::setVariant(label, "dashMuted");
    row->addWidget(label, 1);
    auto *value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(!variant);
    value->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    AppStyle::setFont(value, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700));
    if (variant)
        AppStyle::setVariant(value, variant);
    else
        AppStyle::setTone(value, AppStyle::Tone::Main);
    value->setProperty("caption", caption);
    row->addWidget(value);
    rows->addLayout(row);
    return value;
}

// Needs a label made by figureRow, which stores the caption as a property. The accessible name
// joins both, as in "caption: 12", since the number alone would say little to a screen reader.
void setValue(QLabel *value, const QString &text) {
    value->setText(text);
    value->setAccessibleName(value->property("caption").toString() + QStringLiteral(": ") + text);
}

// The button is made without an icon, because the icon's colour depends on the theme; restyle
// supplies it.
BusyButton *actionButton(const QString &text, const char *variant, QWidget *parent) {
    auto *button = new BusyButton(text, {}, parent);
    AppStyle::setVariant(button, variant);
    button->setIconSize(QSize(20, 20));
    button->setStartAligned(true);
    AppStyle::setFont(button, AppTypography::styled(AppTypography::Style::labelLarge, 15, 700));
    return button;
}

// One entry of the background timeline: a title, its value and a note under it.
QLabel *timelineEntry(QVBoxLayout *rows, const QString &title, QWidget *parent, QLabel **note) {
    auto *entry = new QVBoxLayout;
    entry->setSpacing(4);
    auto *heading = new QLabel(title, parent);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 600));
    AppStyle::setVariant(heading, "dashMuted");
    entry->addWidget(heading);
    auto *value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    AppStyle::setFont(value, AppTypography::styled(AppTypography::Style::h5, 16, 700));
    AppStyle::setTone(value, AppStyle::Tone::Main);
    alignToReadingStart(value);
    entry->addWidget(value);
    *note = new QLabel(parent);
    (*note)->setTextFormat(Qt::PlainText);
    (*note)->setWordWrap(true);
    AppStyle::setFont(*note, AppTypography::styled(AppTypography::Style::bodySmall, 13));
    AppStyle::setVariant(*note, "dashMuted");
    alignToReadingStart(*note);
    entry->addWidget(*note);
    rows->addLayout(entry);
    return value;
}

} // namespace

// "/media/a.png" becomes the server origin followed by that path; empty text or any other first
// character is returned unchanged.
QString ProfilePage::absoluteAddress(const QString &address) {
    return address.startsWith(u'/') ? ServerConfig::origin() + address : address;
}

// Empty text is skipped like null: an empty name with the username "coach7" gives "coach7", and
// kDefaultName if both are absent.
QString ProfilePage::displayName(const CaptainMember &member) {
    if (present(member.name)) return *member.name;
    if (present(member.username)) return *member.username;
    return kDefaultName;
}

QString ProfilePage::roleLine(const CaptainMember &member) {
    if (present(member.specialty)) return *member.specialty;
    if (present(member.role)) return *member.role;
    return kDefaultRole;
}

// Picks the name by a looser rule than displayName: with an empty name and the username "coach7"
// the cover says "coach7", while this sentence has nothing where the name goes.
QString ProfilePage::universityNote(const CaptainMember &member) {
    // Only a missing (or null) name falls back; an empty one stays empty.
    const QString who = member.name ? *member.name : member.username.value_or(QStringLiteral("هذا العضو"));
    return QStringLiteral("الجهة الأكاديمية المسجلة في النظام كخلفية لـ ") + who + QStringLiteral(".");
}

// The moment is moved to local time before its date is taken, so 22:30 UTC reads as the next day
// on a machine three hours ahead. A missing or invalid moment gives kUnset.
QString ProfilePage::joinedText(const CaptainMember &member) {
    if (!member.createdAt || !member.createdAt->isValid()) return kUnset;
    const QDate date = member.createdAt->toLocalTime().date();
    return arabicDayMonth(date) + QLatin1Char(' ') + QString::number(date.year());
}

ProfilePage::ProfilePage(QWidget *parent)
    : DashboardPage(profileFrame(), parent) {
    setObjectName(QStringLiteral("ProfilePage"));
    setWindowTitle(kTitle);
    QWidget *content = column();
    QVBoxLayout *layout = columnLayout();

    m_progress = loadingBlock(content);
    layout->addWidget(m_progress);

    m_staleBand = new LoadStateView(content);
    m_staleBand->setSpinnerShown(false); // the loading block says it
    connect(m_staleBand, &LoadStateView::retryRequested, this, &ProfilePage::refresh);
    layout->addWidget(m_staleBand);

    m_notFound = new QLabel(kNotFound, content);
    m_notFound->setObjectName(QStringLiteral("ProfileNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setMinimumHeight(300);
    AppStyle::setFont(m_notFound, AppTypography::styled(AppTypography::Style::bodyLarge, 18, 600));
    AppStyle::setTone(m_notFound, AppStyle::Tone::Secondary);
    layout->addWidget(m_notFound);

    m_body = new QWidget(content);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(24);
    layout->addWidget(m_body);
    m_cover = new ProfileCover(m_body);
    connect(m_cover, &ProfileCover::changeCoverRequested, this, [this] { changeCover(); });
    connect(m_cover, &ProfileCover::changePhotoRequested, this, [this] { changePhoto(); });
    body->addWidget(m_cover);

    // The side column (statistics, details, actions) and the main column (bio, background).
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    // Left empty here: applyWidth adds m_side and m_main, as their direction and stretch depend on
    // the width class.
    m_columns->setSpacing(24);
    body->addLayout(m_columns);

    m_side = new QWidget(m_body);
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(20);
    // Reused for each card: sectionCard points it at the new card's column, so rows land in the
    // card made last.
    QVBoxLayout *rows = nullptr;
    side->addWidget(sectionCard(QStringLiteral("الإحصائيات"), m_side, &rows));
    m_students = figureRow(rows, QStringLiteral("إجمالي الطلاب"), "dashBlue", m_side);
    m_courses = figureRow(rows, QStringLiteral("الدورات النشطة"), "dashGreen", m_side);
    m_earnings = figureRow(rows, QStringLiteral("الأرباح (د.أ)"), "dashOrange", m_side);
    side->addWidget(sectionCard(QStringLiteral("المعلومات الشخصية"), m_side, &rows));
    m_phone = figureRow(rows, QStringLiteral("رقم الهاتف"), nullptr, m_side);
    m_governorate = figureRow(rows, QStringLiteral("الموقع / المحافظة"), nullptr, m_side);
    m_joined = figureRow(rows, QStringLiteral("تاريخ الانضمام"), nullptr, m_side);
    side->addWidget(sectionCard(QStringLiteral("الإجراءات السريعة"), m_side, &rows));
    m_edit = actionButton(kEdit, "dashText", m_side);
    m_edit->setObjectName(QStringLiteral("ProfileEdit"));
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    rows->addWidget(m_edit);
    m_signOut = actionButton(kSignOut, "dashDanger", m_side);
    m_signOut->setObjectName(QStringLiteral("ProfileSignOut"));
    connect(m_signOut, &QPushButton::clicked, this, [] { SignOut::toSignIn(); });
    rows->addWidget(m_signOut);
    side->addStretch(1);

    m_main = new QWidget(m_body);
    auto *main = new QVBoxLayout(m_main);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(20);
    main->addWidget(sectionCard(QStringLiteral("عن المعلم (النبذة)"), m_main, &rows));
    m_bio = new QLabel(m_main);
    m_bio->setObjectName(QStringLiteral("ProfileBio"));
    m_bio->setTextFormat(Qt::PlainText);
    m_bio->setWordWrap(true);
    m_bio->setLayoutDirection(Qt::RightToLeft);
    alignToReadingStart(m_bio, Qt::AlignTop);
    AppStyle::setFont(m_bio, AppTypography::styled(AppTypography::Style::bodyLarge, 15));
    AppStyle::setTone(m_bio, AppStyle::Tone::Main);
    rows->addWidget(m_bio);
    main->addWidget(sectionCard(QStringLiteral("الخلفية الأكاديمية والمهنية"), m_main, &rows));
    m_university = timelineEntry(rows, QStringLiteral("الجامعة"), m_main, &m_universityNote);
    QLabel *roleNote = nullptr;
    m_role = timelineEntry(rows, QStringLiteral("الدور في النظام"), m_main, &roleNote);
    roleNote->setText(QStringLiteral("يعتبر هذا الحساب كحساب معتمد للتعليم وإدارة الدورات داخل التطبيق."));
    main->addStretch(1);

    // A child of the page and not of the scrolled column, so it covers the visible area wherever
    // the scroll stands.
    m_busyLayer = new UploadLayer(this);
    m_busyLayer->hide();

    connect(this, &DashboardPage::widthClassChanged, this, &ProfilePage::applyWidth);
    applyWidth();
    restyle();
    showState();
    // Queued, so the fetch starts from the event loop after construction: the creator can connect
    // to profileLoaded first, and a page destroyed before then starts no fetch.
    QMetaObject::invokeMethod(
        this, [this] { fetch(); }, Qt::QueuedConnection);
}

// Both columns are taken out and added again because their stretch differs between the layouts; on
// the first call they are not in yet and the removal does nothing. Side by side they share 3 to 7:
// of 1000 pixels, 24 are spacing and the other 976 split into about 293 and 683, if the size
// limits of the widgets allow it.
void ProfilePage::applyWidth() {
    const bool narrow = widthClass() == 0;
    m_cover->setNarrow(narrow);
    m_columns->removeWidget(m_side);
    m_columns->removeWidget(m_main);
    m_columns->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_columns->addWidget(m_side, narrow ? 0 : 3);
    m_columns->addWidget(m_main, narrow ? 0 : 7);
}

void ProfilePage::resizeEvent(QResizeEvent *event) {
    DashboardPage::resizeEvent(event);
    m_busyLayer->setGeometry(rect());
}

void ProfilePage::refresh() {
    fetch();
}

QCoro::Task<> ProfilePage::fetch() {
    // The page can be deleted while an answer is awaited. The QPointer then turns null, which a
    // plain this would not show.
    QPointer<ProfilePage> self(this);
    // Each fetch takes the next number. If fetch 1 is waiting when F5 starts fetch 2, the answer
    // to 1 finds 2 in m_generation and is dropped; it leaves m_loading set, for fetch 2 to clear.
    const quint64 generation = ++m_generation;
    m_loading = true;
    showState();
    const std::optional<QString> memberId = co_await AuthHelper::getMemberId();
    if (!stillShown(self) || generation != self->m_generation) co_return;
    std::optional<CaptainMember> member;
    std::optional<CaptainStats> stats;
    std::exception_ptr failure;
    // Without a signed-in member nothing is asked; the page says that there is no record.
    if (memberId && !memberId->isEmpty()) {
        try {
            // memberId lives in the coroutine's frame, so the lambda may refer to it during the
            // wait. If this throws, the statistics are not asked for.
            member = co_await requests()->run(
                [&] { return sl().get<CaptainRepository>().getCaptainProfile(*memberId); });
            if (!stillShown(self)) co_return;
            stats = co_await requests()->run([] { return sl().get<CaptainRepository>().getStats(); });
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) qDebug().noquote() << QStringLiteral("Error fetching profile: ") + failureText(failure);
    }
    if (!stillShown(self) || generation != self->m_generation) co_return;
    // Record and statistics are replaced together, so new details are not paired with old figures.
    // If either is missing, both keep their former values.
    if (!failure && member && stats) {
        self->m_member = std::move(member);
        self->m_stats = std::move(*stats);
    }
    // A missing member id is no failure: the band is set to loaded, and the not-found text appears
    // unless an earlier record is still held.
    self->m_stale = bool(failure);
    if (failure)
        self->m_staleBand->setFailed(failure);
    else
        self->m_staleBand->setLoaded();
    self->m_loading = false;
    // Has to follow the band's update, because showState asks the band whether the fetch failed.
    // The signal is sent after a failure too.
    self->showState();
    Q_EMIT self->profileLoaded();
}

// While loading, the body is hidden even if a record is held. With no record, a failed fetch
// leaves the message to the band, so the not-found text is kept for a fetch that ended without
// one.
void ProfilePage::showState() {
    m_progress->setVisible(m_loading);
    m_notFound->setVisible(!m_loading && !m_member && !m_staleBand->isFailed());
    m_body->setVisible(!m_loading && m_member);
    if (!m_loading && m_member) showMember();
}

void ProfilePage::showMember() {
    const CaptainMember &member = *m_member;
    m_cover->setBanner(present(member.banner) ? absoluteAddress(*member.banner)
                                              : QString::fromLatin1(AppConfig::kDefaultCover));
    m_cover->setPhoto(present(member.photo) ? absoluteAddress(*member.photo)
                                            : QString::fromLatin1(AppConfig::kDefaultAvatar));
    m_cover->setNames(displayName(member), roleLine(member));
    setValue(m_students, m_stats.studentCount());
    setValue(m_courses, m_stats.courseCount());
    setValue(m_earnings, m_stats.earnings());
    setValue(m_phone, present(member.phone) ? *member.phone : kUnset);
    setValue(m_governorate, present(member.governorate) ? *member.governorate : kUnset);
    setValue(m_joined, joinedText(member));
    m_bio->setText(present(member.bio) ? *member.bio : kNoBio);
    m_university->setText(present(member.university) ? *member.university : kNoUniversity);
    m_universityNote->setText(universityNote(member));
    // An empty role is shown as it is, unlike in roleLine; a null one falls back to kDefaultRole.
    m_role->setText(member.role.value_or(kDefaultRole));
}

QCoro::Task<> ProfilePage::edit() {
    if (!m_member) co_return;
    QPointer<ProfilePage> self(this);
    const CaptainMember &member = *m_member;
    // A copy, so a refresh that replaces m_member while the dialog is open does not alter what the
    // dialog was given. Null texts become empty ones here, not the placeholders shown on the page.
    const CaptainRepository::ProfileChanges current{
        member.name.value_or(QString()), member.governorate.value_or(QString()),
        member.specialty.value_or(QString()), member.bio.value_or(QString())};
    // The callback may be called after the page has gone, hence the QPointer in the capture in
    // place of this.
    auto *dialog = new ProfileEditDialog(current, [self](CaptainRepository::ProfileChanges changes) {
        return self ? self->save(std::move(changes)) : notSaved();
    });
    co_await OverlayHost::of(this)->showDialog<bool>(dialog);
}

// changes is taken by value and so stays in the coroutine's frame, where the request's lambda can
// refer to it across the wait.
QCoro::Task<bool> ProfilePage::save(CaptainRepository::ProfileChanges changes) {
    QPointer<ProfilePage> self(this);
    std::exception_ptr failure;
    try {
        co_await requests()->run([&] { return sl().get<CaptainRepository>().updateCaptainProfile(changes); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return false;
    if (failure) {
        AppSnackbar::showError(this, kSaveFailed + failureText(failure));
        co_return false;
    }
    // Writing the accepted texts into the record avoids a fetch, which would hide the body behind
    // the loading block.
    if (m_member) {
        m_member->name = changes.name;
        m_member->governorate = changes.governorate;
        m_member->specialty = changes.specialty;
        m_member->bio = changes.bio;
        showMember();
    }
    // Matched by position: name, bio, specialty, which is not the order used in edit.
    AuthHelper::updateProfile({changes.name, changes.bio, changes.specialty});
    AppSnackbar::showSuccess(this, kSaved);
    co_return true;
}

// Sends the avatar when photo is true, the cover otherwise. Returns before the picture check emit
// nothing; from the check on, uploadFinished is emitted unless the page has gone.
QCoro::Task<> ProfilePage::changePicture(bool photo) {
    if (!m_member || m_uploading) co_return;
    QPointer<ProfilePage> self(this);
    const std::optional<QString> path = co_await PictureChooser::choose(this);
    // m_uploading is tested again because another call may have begun an upload while the chooser
    // was open.
    if (!stillShown(self) || !path || m_uploading) co_return;
    const std::optional<QString> memberId = co_await AuthHelper::getMemberId();
    if (!stillShown(self) || !memberId || memberId->isEmpty()) co_return;
    // Checked before anything is sent; the bytes checked are the bytes sent.
    PictureCheck::Result picked = PictureCheck::load(*path);
    if (!picked.ok()) {
        AppSnackbar::showError(this, picked.error);
        Q_EMIT uploadFinished();
        co_return;
    }
    setUploading(true);
    const FormFile file = FormFile::fromBytes(picked.bytes, QFileInfo(*path).fileName());
    std::optional<QString> address;
    std::exception_ptr failure;
    try {
        CaptainRepository &repository = sl().get<CaptainRepository>();
        address = co_await requests()->run([&] {
            return photo ? repository.uploadAvatar(file, *memberId)
                         : repository.uploadBanner(file, *memberId);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return;
    setUploading(false);
    if (failure) {
        AppSnackbar::showError(this, kUploadFailed + failureText(failure));
    } else {
        // An answer that names no picture leaves the one shown.
        if (address && m_member) {
            if (photo) {
                m_member->photo = address;
                // The photo also goes to the signed-in state; a new cover is kept in m_member
                // alone.
                AuthHelper::updatePhoto(address);
            } else {
                m_member->banner = address;
            }
            showMember();
        }
        AppSnackbar::showSuccess(this, photo ? kPhotoSaved : kCoverSaved);
    }
    Q_EMIT uploadFinished();
}

// The layer is in no layout, so it is sized by hand, and raised to lie above the page's other
// children.
void ProfilePage::setUploading(bool uploading) {
    m_uploading = uploading;
    m_busyLayer->setGeometry(rect());
    m_busyLayer->setVisible(uploading);
    if (uploading) m_busyLayer->raise();
}

// An icon keeps the colours it was made with, so both are made again here at construction and from
// themeChanged.
void ProfilePage::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    m_edit->setIdleIcon(AppIcon::icon(QStringLiteral("edit"), Contrast::readable(c.primary, c.surface), 20));
    m_signOut->setIdleIcon(
        AppIcon::icon(QStringLiteral("logout"), Contrast::readable(c.error, c.surface), 20));
}
