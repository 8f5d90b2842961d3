#pragma once

#include "features/catalogue/models/course_model.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class HeadingLabel;
class QLabel;
class QPushButton;
class QToolButton;
class TeacherAvatar;

// The course page's banner, the full width of the page: back, the title on one line, favourite
// and share; then the title in large type, the description and the teacher.
class CourseBanner : public QWidget {
    Q_OBJECT
public:
    static inline const QString kDefaultTitle = QStringLiteral("تفاصيل الكورس");
    static inline const QString kLoadingTitle = QStringLiteral("جاري التحميل...");
    static inline const QString kFailedTitle = QStringLiteral("تعذر تحميل الكورس");
    static inline const QString kNoDescription = QStringLiteral("لا يوجد وصف متاح لهذا الكورس حاليًا.");
    static inline const QString kByPrefix = QStringLiteral("بواسطة الأستاذ/ة ");
    static inline const QString kUnknownTeacher = QStringLiteral("غير معروف");
    static inline const QString kFavourite = QStringLiteral("المفضلة");
    static inline const QString kShare = QStringLiteral("مشاركة");
    static inline const QString kBack = QStringLiteral("رجوع");

    explicit CourseBanner(QWidget *parent = nullptr);

    // `failed`: the course could not be loaded; without a course nothing of it is made up.
    void setCourse(const std::optional<CourseModel> &course, bool failed = false);
    void setFavourite(bool favourite);

    QToolButton *backButton() const { return m_back; }
    QPushButton *favouriteButton() const { return m_favourite; }
    QPushButton *shareButton() const { return m_share; }
    QString barTitle() const;
    QString title() const;
    QString description() const;
    QString teacherLine() const;
    TeacherAvatar *avatar() const { return m_avatar; }

Q_SIGNALS:
    void backPressed();
    void favouritePressed();
    void sharePressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    bool m_isFavourite = false;
    QToolButton *m_back = nullptr;
    ElidedLabel *m_barTitle = nullptr;
    QPushButton *m_favourite = nullptr;
    QPushButton *m_share = nullptr;
    HeadingLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    TeacherAvatar *m_avatar = nullptr;
    QLabel *m_teacher = nullptr;
};
