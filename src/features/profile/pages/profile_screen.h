#pragma once

#include "features/profile/models/learning_summary.h"
#include "features/profile/models/member_profile.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class ActionRow;
class AvatarButton;
class BandFigure;
class InfoRow;
class ProfileBand;
class LoadStateView;
class QLabel;
class QPushButton;
class QWidget;

// The signed-in student's profile: the coloured band with the picture, the name, the phone and
// the learning figures, then the personal data and the quick actions. The picture and the
// university or school name can be changed here.
//
// The figures "مكتملة" and "معدل التقدم" are computed from the enrolled courses' curricula and
// the student's ticks, loaded after the page is shown; until they are known they read "—".
class ProfileScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 700;
    static constexpr int kMaxContentWidth = 780;
    static constexpr int kEditMessageMs = 4000;

    static inline const QString kLoadError = QStringLiteral("فشل تحميل بيانات الملف الشخصي");
    static inline const QString kEditSuccess = QStringLiteral("تم تحديث البيانات بنجاح");
    static inline const QString kEditError = QStringLiteral("فشل تحديث البيانات");
    static inline const QString kPhotoSuccess = QStringLiteral("تم تحديث الصورة الشخصية بنجاح");
    static inline const QString kPhotoError = QStringLiteral("فشل رفع الصورة");
    static inline const QString kEnrolledCaption = QStringLiteral("دورة مشترك بها");
    static inline const QString kCompletedCaption = QStringLiteral("مكتملة");
    static inline const QString kProgressCaption = QStringLiteral("معدل التقدم");
    static inline const QString kMyCourses = QStringLiteral("دوراتي المشترك بها");
    static inline const QString kMyDevices = QStringLiteral("أجهزتي");
    static inline const QString kSignOut = QStringLiteral("تسجيل الخروج");
    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");

    explicit ProfileScreen(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<MemberProfile> &profile() const { return m_profile; }
    int enrolmentCount() const { return m_enrolmentCount; }
    const std::optional<LearningSummary> &summary() const { return m_summary; }

    ProfileBand *band() const { return m_band; }
    AvatarButton *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *phoneLabel() const { return m_phone; }
    BandFigure *enrolledFigure() const { return m_enrolled; }
    BandFigure *completedFigure() const { return m_completed; }
    BandFigure *progressFigure() const { return m_progress; }
    InfoRow *nameRow() const { return m_nameRow; }
    InfoRow *phoneRow() const { return m_phoneRow; }
    InfoRow *universityRow() const { return m_universityRow; }
    InfoRow *governorateRow() const { return m_governorateRow; }
    // The translucent layer over the page while an edit or an upload runs.
    QWidget *busyLayer() const { return m_busyLayer; }

    // The edit button of "الجامعة/المدرسة".
    QCoro::Task<> editUniversity();
    // A tap on the picture.
    QCoro::Task<> changePicture();

Q_SIGNALS:
    // The record's request has ended, however it ended.
    void loaded();
    // The learning figures' requests have ended, however they ended.
    void summaryLoaded();
    // An edit or upload has ended, however it ended.
    void editFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadSummary();
    void buildContent();
    void showState();
    void showRecord();
    void setBusy(bool busy);
    void applyWidth();

    std::optional<QString> m_memberId;
    std::optional<MemberProfile> m_profile;
    int m_enrolmentCount = 0;
    std::optional<LearningSummary> m_summary;
    bool m_loading = true;

    ProfileBand *m_band = nullptr;
    AvatarButton *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_phone = nullptr;
    BandFigure *m_enrolled = nullptr;
    BandFigure *m_completed = nullptr;
    BandFigure *m_progress = nullptr;
    LoadStateView *m_state = nullptr;
    QWidget *m_cards = nullptr;
    InfoRow *m_nameRow = nullptr;
    InfoRow *m_phoneRow = nullptr;
    InfoRow *m_universityRow = nullptr;
    InfoRow *m_governorateRow = nullptr;
    QWidget *m_busyLayer = nullptr;
};
