#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/pages/dashboard_page.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class BusyButton;
class PageHeading;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class LoadStateView;

// Lets an instructor publish an announcement to all of their students or to those of one course,
// and lists the announcements already published.
//
// A failed fetch keeps the previous lists and says above the form that they could not be loaded,
// with a button that asks again (F5, Ctrl+R and pulling past the top ask too).
class AnnouncementPage : public DashboardPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    static constexpr int kMaxWidth = 800;
    static inline const QString kTitle = QStringLiteral("إرسال إعلان احترافي");
    static inline const QString kSubtitle =
        QStringLiteral("تواصل مع طلابك بإعلانات مميزة تظهر مباشرة في الصفحة الرئيسية لديهم.");
    static inline const QString kAllStudents = QStringLiteral("جميع الطلاب");
    static inline const QString kTargetLabel = QStringLiteral("الفئة المستهدفة");
    static inline const QString kTitleLabel = QStringLiteral("عنوان الإعلان");
    static inline const QString kTitleHint = QStringLiteral("مثال: تحديث جديد على مادة النحو...");
    static inline const QString kContentLabel = QStringLiteral("وصف الإعلان (التفاصيل)");
    static inline const QString kContentHint =
        QStringLiteral("اكتب هنا جميع التفاصيل التي تود مشاركتها مع الطلاب...");
    static inline const QString kSubmit = QStringLiteral("نشر الإعلان كإشعار فوري");
    static inline const QString kSubmitting = QStringLiteral("جاري النشر...");
    static inline const QString kMissing = QStringLiteral("يرجى إكمال جميع الحقول أولاً! ❌");
    static inline const QString kFailed = QStringLiteral("فشل في نشر الإعلان: ");
    static inline const QString kPublished = QStringLiteral("تم النشر بنجاح!");
    static inline const QString kOk = QStringLiteral("حسناً");
    static inline const QString kPrevious = QStringLiteral("الإعلانات السابقة");
    static inline const QString kGeneral = QStringLiteral("عام");

    explicit AnnouncementPage(QWidget *parent = nullptr);

    // "سيتم إرسال إشعار لـ " TARGET " وسيظهر الإعلان في صفحاتهم الرئيسية."
    static QString confirmationText(const QString &target);

    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isStale() const { return m_stale; }
    const std::optional<qint64> &selectedCourse() const { return m_selectedCourse; }
    const QString &targetName() const { return m_targetName; }
    const std::vector<AnnouncementRecord> &announcements() const { return m_announcements; }

    QComboBox *targetBox() const { return m_target; }
    QLineEdit *titleField() const { return m_titleField; }
    QPlainTextEdit *contentField() const { return m_content; }
    BusyButton *submitButton() const { return m_submit; }
    LoadStateView *staleBand() const { return m_staleBand; }
    QWidget *previousSection() const { return m_previous; }
    QWidget *form() const { return m_form; }

    void refresh() override;
    QCoro::Task<> publish();

Q_SIGNALS:
    // The lists' request has ended, however it ended.
    void dataLoaded();
    // A publication has ended, however it ended.
    void publishFinished();

protected:
    void themeChanged() override { restyle(); }

private:
    QCoro::Task<> fetch();
    void showState();
    void fillTargets();
    void fillAnnouncements();
    void chooseTarget(int index);
    void setSubmitting(bool submitting);
    void restyle();

    std::vector<CaptainCourse> m_courses;
    std::vector<AnnouncementRecord> m_announcements;
    std::optional<qint64> m_selectedCourse;
    QString m_targetName = kAllStudents;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_stale = false;
    quint64 m_generation = 0;

    QWidget *m_progress = nullptr;
    QWidget *m_body = nullptr;
    PageHeading *m_heading = nullptr;
    LoadStateView *m_staleBand = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_target = nullptr;
    QLineEdit *m_titleField = nullptr;
    QPlainTextEdit *m_content = nullptr;
    BusyButton *m_submit = nullptr;
    QWidget *m_previous = nullptr;
    QVBoxLayout *m_previousList = nullptr;
};
