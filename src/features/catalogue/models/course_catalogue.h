#pragma once

#include "features/catalogue/models/course_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One card of the courses grid: a single course, or a group of versions of one course (titles
// that differ only by a part in brackets, "Calculus (2024)" and "Calculus (2023)").
struct CourseCard {
    QString title; // the full title, or the group's base title
    QString teacherName;
    std::optional<QString> teacherImage;
    QString priceLabel; // "مجاني", "7.5 د.أ", or "إصدارات متعددة" for a group
    QString picture;    // the course's picture, or the default course picture
    QList<int> courses; // indexes into the catalogue; one for a single course

    bool isGroup() const { return courses.size() > 1; }
};

// The courses of one department, ready to be searched and grouped as the user types: the
// lower-case search keys and each course's group are worked out once, when the list arrives, so
// a keystroke over thousands of courses is one pass of substring tests.
class CourseCatalogue {
public:
    enum class Price { All, Free, Paid };

    static inline const QString kUnknownTeacher = QStringLiteral("غير معروف");
    static inline const QString kVersions = QStringLiteral("إصدارات متعددة");
    static inline const QString kFree = QStringLiteral("مجاني");
    static inline const QString kUnknownPrice = QStringLiteral("السعر غير متوفر");
    static inline const QString kCurrencySuffix = QStringLiteral(" د.أ");
    static inline const QString kDefaultInitial = QStringLiteral("م");
    // Shown for a course that has no picture of its own.
    static inline const QString kDefaultPicture = QStringLiteral(":/assets/images/defaults/course.jpg");

    explicit CourseCatalogue(QList<CourseModel> courses = {});

    const QList<CourseModel> &courses() const { return m_courses; }
    bool isEmpty() const { return m_courses.isEmpty(); }

    // The cards for a search text (matched as typed, without trimming, against the title and
    // the teacher's name regardless of case) and a price choice, groups in the order their first
    // course comes.
    QList<CourseCard> cards(const QString &search, Price price = Price::All) const;
    // One card per course of an open group, in group order, whatever the search.
    QList<CourseCard> groupCards(const QList<int> &group) const;

    // The title up to its first "(" without the space before it, trimmed: "Calculus (2024)" ->
    // "Calculus". A title without "(" is its own base title, trimmed.
    static QString baseTitle(const QString &title);
    // "مجاني" for no price or exactly "0"; otherwise the price and " د.أ".
    static QString priceLabel(const CourseModel &course);
    // The first letters of the first two words of the trimmed name, or "م" for an empty name.
    static QString initials(const QString &name);
    static bool passesPrice(const CourseModel &course, Price price);

private:
    CourseCard singleCard(int course) const;

    QList<CourseModel> m_courses;
    QStringList m_titleKeys;   // lower-cased titles
    QStringList m_teacherKeys; // lower-cased teacher names ("" when none)
    QList<int> m_groupOf;      // the index of each course's base title in m_baseTitles
    QStringList m_baseTitles;
};
