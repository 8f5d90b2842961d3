/*
 * Holds a list of courses and turns it into cards, merging courses whose titles differ only in a
 * bracketed ending. The constructor works out lower-case search keys and a group number for each
 * course once; cards() then filters and groups by these on each call. Courses are referred to by
 * their index in m_courses, which the cards carry too.
 */
#include "features/catalogue/models/course_catalogue.h"

#include <QHash>
#include <QRegularExpression>

CourseCatalogue::CourseCatalogue(QList<CourseModel> courses)
    : m_courses(std::move(courses)) {
    const qsizetype count = m_courses.size();
    m_titleKeys.reserve(count);
    m_teacherKeys.reserve(count);
    m_groupOf.reserve(count);
    QHash<QString, int> groups;
    // The key lists and m_groupOf run parallel to m_courses, so each pass appends exactly once to
    // each. "Math (1)", "Physics", "Math (2)" give the base titles "Math", "Physics" and the
    // groups 0, 1, 0.
    for (const CourseModel &course : std::as_const(m_courses)) {
        m_titleKeys.append(course.title().toLower());
        m_teacherKeys.append(course.teacherName().value_or(QString()).toLower());
        const QString base = baseTitle(course.title());
        auto it = groups.constFind(base);
        if (it == groups.constEnd()) {
            it = groups.insert(base, int(m_baseTitles.size()));
            m_baseTitles.append(base);
        }
        m_groupOf.append(*it);
    }
}

// Cuts at the first opening bracket and drops the spaces before it; a title without one is only
// trimmed.
QString CourseCatalogue::baseTitle(const QString &title) {
    static const QRegularExpression bracketed(QStringLiteral("^(.*?)\\s*\\(.*$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = bracketed.match(title);
    return (match.hasMatch() ? match.captured(1) : title).trimmed();
}

QString CourseCatalogue::priceLabel(const CourseModel &course) {
    // Must come first, so that the price is dereferenced only when it is known.
    if (!course.isPriceKnown()) return kUnknownPrice;
    return course.isFree() ? kFree : QString(*course.price() + kCurrencySuffix);
}

QString CourseCatalogue::initials(const QString &name) {
    const QStringList words = name.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return kDefaultInitial;
    QString letters;
    // Takes the first character of at most two words, so "Anna Maria Lee" gives "AM". A character
    // stored as a surrogate pair needs both halves, hence 2.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        letters += words[i].left(words[i].at(0).isHighSurrogate() ? 2 : 1);
    return letters;
}

bool CourseCatalogue::passesPrice(const CourseModel &course, Price price) {
    switch (price) {
    case Price::Free:
        return course.isFree();
    case Price::Paid:
        return !course.isFree();
    case Price::All:
        break;
    }
    return true;
}

CourseCard CourseCatalogue::singleCard(int index) const {
    const CourseModel &course = m_courses.at(index);
    CourseCard card;
    card.title = course.title();
    card.teacherName = course.teacherName().value_or(kUnknownTeacher);
    card.teacherImage = course.teacherImage();
    card.priceLabel = priceLabel(course);
    card.picture = course.featuredImage().value_or(kDefaultPicture);
    card.courses = {index};
    return card;
}

QList<CourseCard> CourseCatalogue::cards(const QString &search, Price price) const {
    const QString key = search.toLower();
    // Each group's card index, in the order groups are first met; -1 until then.
    QList<int> cardOf(m_baseTitles.size(), -1);
    QList<QList<int>> members;
    for (int i = 0; i < int(m_courses.size()); ++i) {
        if (!key.isEmpty() && !m_titleKeys.at(i).contains(key) && !m_teacherKeys.at(i).contains(key))
            continue;
        if (!passesPrice(m_courses.at(i), price)) continue;
        // A reference, so the assignment below records the new card in cardOf for the group's
        // later courses.
        int &card = cardOf[m_groupOf.at(i)];
        if (card < 0) {
            card = int(members.size());
            members.append(QList<int>());
        }
        members[card].append(i);
    }

    QList<CourseCard> result;
    result.reserve(members.size());
    for (QList<int> &group : members) {
        // Counted after filtering: if the search leaves only "Math (2)" of its group, it shows
        // under its full title with its own price.
        if (group.size() == 1) {
            result.append(singleCard(group.first()));
            continue;
        }
        // A merged card borrows teacher and picture from the first course that passed the filter.
        const CourseModel &first = m_courses.at(group.first());
        CourseCard card;
        card.title = m_baseTitles.at(m_groupOf.at(group.first()));
        card.teacherName = first.teacherName().value_or(kUnknownTeacher);
        card.teacherImage = first.teacherImage();
        card.priceLabel = kVersions;
        card.picture = first.featuredImage().value_or(kDefaultPicture);
        card.courses = std::move(group);
        result.append(std::move(card));
    }
    return result;
}

// Gives each listed course its own card, in the order given and without merging; indices outside
// the list are skipped.
QList<CourseCard> CourseCatalogue::groupCards(const QList<int> &group) const {
    QList<CourseCard> result;
    result.reserve(group.size());
    for (const int index : group) {
        if (index >= 0 && index < m_courses.size()) result.append(singleCard(index));
    }
    return result;
}
