#pragma once

#include <QString>

// Counted nouns the way Arabic says them, and the one way percentages are rounded.
namespace ArabicCount {

// A noun's forms by count: `one` and `two` are said whole ("طالب واحد", "طالبان"); the others follow
// the number: `few` for 3 to 10 ("3 طلاب"), `many` for 11 to 99 ("11 طالباً"), `other` for 0 and
// from 100 on ("100 طالب"); an empty `many` is `other`.
struct Noun {
    QString one;
    QString two;
    QString few;
    QString many;
    QString other;
};

// The count with its noun; the last two digits choose the form (103 is "103 طلاب").
QString of(qint64 n, const Noun &noun);

// Nouns used on several pages. The ones after "منذ" are in the genitive ("منذ دقيقتين").
extern const Noun kMinutesAgo;
extern const Noun kHoursAgo;
extern const Noun kDaysAgo;
extern const Noun kStudents;
extern const Noun kLessons;
extern const Noun kCourses;

// A ratio between 0 and 1 in whole percent, halves up (1 of 6 is 17); only 0 is 0 and only 1 is 100.
int percent(double ratio);

} // namespace ArabicCount
