#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/models/captain_stats.h"
#include "features/captain/pages/dashboard_page.h"
#include "features/captain/repositories/captain_repository.h"

#include <QCoroTask>

#include <optional>

class BusyButton;
class PageHeading;
class ProfileCover;
class QBoxLayout;
class QLabel;
class QPushButton;
class LoadStateView;

// The instructor's own profile: the cover with the photo, the statistics and personal details,
// the bio and background; the instructor edits four texts, replaces the photo or the cover, and
// signs out.
//
// A failed fetch keeps what was shown and says so above it, with a button that asks again (F5,
// Ctrl+R and pulling past the top ask too). A save or an upload also updates the signed-in state,
// so the dashboard frame shows the new name and photo at once.
class ProfilePage : public DashboardPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;
    static constexpr int kMaxWidth = 1000;
    static inline const QString kTitle = QStringLiteral("البروفايل");
    static inline const QString kNotFound = QStringLiteral("لم يتم العثور على بيانات العضو");
    static inline const QString kDefaultName = QStringLiteral("كابتن");
    static inline const QString kDefaultRole = QStringLiteral("معلم");
    static inline const QString kUnset = QStringLiteral("غير محدد");
    static inline const QString kNoUniversity = QStringLiteral("غير محددة");
    static inline const QString kNoBio = QStringLiteral("لا توجد نبذة تعريفية متاحة في الوقت الحالي.");
    static inline const QString kSaved = QStringLiteral("تم تحديث البيانات بنجاح");
    static inline const QString kSaveFailed = QStringLiteral("فشل التحديث: ");
    static inline const QString kPhotoSaved = QStringLiteral("تم تحديث الصورة الشخصية بنجاح");
    static inline const QString kCoverSaved = QStringLiteral("تم تحديث الغلاف بنجاح");
    static inline const QString kUploadFailed = QStringLiteral("فشل تحديث الصورة: ");
    static inline const QString kEdit = QStringLiteral("تعديل البيانات");
    static inline const QString kSignOut = QStringLiteral("تسجيل الخروج");

    explicit ProfilePage(QWidget *parent = nullptr);

    // A picture address from the server: one starting with "/" gets the server origin in front.
    static QString absoluteAddress(const QString &address);
    // What the page shows for a member record.
    static QString displayName(const CaptainMember &member);
    static QString roleLine(const CaptainMember &member);
    static QString universityNote(const CaptainMember &member);
    static QString joinedText(const CaptainMember &member);

    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    bool isStale() const { return m_stale; }
    const std::optional<CaptainMember> &member() const { return m_member; }
    const CaptainStats &stats() const { return m_stats; }

    ProfileCover *cover() const { return m_cover; }
    BusyButton *editButton() const { return m_edit; }
    BusyButton *signOutButton() const { return m_signOut; }
    LoadStateView *staleBand() const { return m_staleBand; }
    QWidget *busyLayer() const { return m_busyLayer; }
    QLabel *notFoundLabel() const { return m_notFound; }

    void refresh() override;
    QCoro::Task<> edit();
    QCoro::Task<> changePhoto() { return changePicture(true); }
    QCoro::Task<> changeCover() { return changePicture(false); }

Q_SIGNALS:
    void profileLoaded();
    // An upload has ended, however it ended (a refused picture included).
    void uploadFinished();

protected:
    void themeChanged() override { restyle(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetch();
    QCoro::Task<bool> save(CaptainRepository::ProfileChanges changes);
    QCoro::Task<> changePicture(bool photo);
    void showState();
    void showMember();
    void applyWidth();
    void setUploading(bool uploading);
    void restyle();

    std::optional<CaptainMember> m_member;
    CaptainStats m_stats;
    bool m_loading = true;
    bool m_uploading = false;
    bool m_stale = false;
    quint64 m_generation = 0;

    QWidget *m_progress = nullptr;
    QLabel *m_notFound = nullptr;
    LoadStateView *m_staleBand = nullptr;
    QWidget *m_body = nullptr;
    ProfileCover *m_cover = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_side = nullptr;
    QWidget *m_main = nullptr;
    QLabel *m_students = nullptr;
    QLabel *m_courses = nullptr;
    QLabel *m_earnings = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_governorate = nullptr;
    QLabel *m_joined = nullptr;
    BusyButton *m_edit = nullptr;
    BusyButton *m_signOut = nullptr;
    QLabel *m_bio = nullptr;
    QLabel *m_university = nullptr;
    QLabel *m_universityNote = nullptr;
    QLabel *m_role = nullptr;
    QWidget *m_busyLayer = nullptr;
};
