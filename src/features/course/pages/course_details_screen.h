#pragma once

#include "features/catalogue/models/course_model.h"
#include "features/catalogue/models/course_unit_model.h"
#include "features/course/course_routes.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

class AppNetworkImage;
class CourseBanner;
class CourseSideCard;
class LoadStateView;
class CurriculumView;
class HeadingLabel;
class QBoxLayout;

// "/course-details": one course, its curriculum and the student's place in it. A student who is
// not enrolled subscribes with a card code; one who is sees the progress, ticks lessons (kept by
// the lesson progress queue until the server has them) and goes on to the lessons. Instructors
// open it without the page header and footer.
class CourseDetailsScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kSideBySideAbove = 900;
    static inline const QString kFavouriteKeyPrefix = QStringLiteral("fav_course_");
    static inline const QString kContentHeading = QStringLiteral("محتوى الدورة");
    static inline const QString kLoadError = QStringLiteral("خطأ في جلب بيانات الكورس");
    static inline const QString kFavouriteAdded =
        QStringLiteral("تمت إضافة الكورس إلى المفضلة ❤️");
    static inline const QString kFavouriteRemoved = QStringLiteral("تم الإزالة من المفضلة");
    static inline const QString kShared =
        QStringLiteral("تم نسخ تفاصيل الكورس ورابطه، يمكنك لصقها ومشاركتها");
    static inline const QString kThisCourse = QStringLiteral("هذا الكورس");
    static inline const QString kLearningTitle = QStringLiteral("الكورس");
    static inline const QString kPromptTitle = QStringLiteral("تنبيه");
    static inline const QString kPromptText =
        QStringLiteral("يرجى تسجيل الدخول أو إنشاء حساب لتتمكن من الاشتراك في هذه المادة.");

    explicit CourseDetailsScreen(CourseRoute::DetailsArguments arguments, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isFavourite() const { return m_favourite; }
    bool isPurchased() const { return m_purchased; }
    const QSet<QString> &completedLessons() const { return m_completed; }
    const std::optional<CourseModel> &course() const { return m_course; }
    const QList<CourseUnitModel> &curriculum() const { return m_curriculum; }
    std::optional<qint64> courseId() const { return m_arguments.courseId; }

    CourseBanner *banner() const { return m_banner; }
    CourseSideCard *sideCard() const { return m_side; }
    LoadStateView *loadState() const { return m_state; }
    CurriculumView *curriculumView() const { return m_curriculumView; }
    bool isSideBySide() const;

    // The page's actions, as its buttons run them.
    void toggleFavourite();
    void share();
    QCoro::Task<> subscribe();
    QCoro::Task<> startLearning();
    void toggleLesson(qint64 lessonId);

Q_SIGNALS:
    // The course's requests have ended, however they ended.
    void loaded();
    // The ticks were read again after the lesson page closed.
    void ticksRefreshed();

protected:
    void themeChanged() override;

private:
    QCoro::Task<> load(qint64 courseId);
    QCoro::Task<> showSignInPrompt();
    void refresh();
    void updateArrangement();

    CourseRoute::DetailsArguments m_arguments;
    bool m_loading = true;
    bool m_favourite = false;
    bool m_purchased = false;
    QSet<QString> m_completed;
    std::optional<CourseModel> m_course;
    QList<CourseUnitModel> m_curriculum;

    CourseBanner *m_banner = nullptr;
    QWidget *m_body = nullptr;
    QBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_main = nullptr;
    AppNetworkImage *m_picture = nullptr;
    HeadingLabel *m_contentHeading = nullptr;
    CurriculumView *m_curriculumView = nullptr;
    CourseSideCard *m_side = nullptr;
    LoadStateView *m_state = nullptr;
    QWidget *m_placeholders = nullptr;
};
