/*
 * Reads the loosely typed instructor statistics into values with known defaults. The CaptainValues
 * readers replace unusable input with zero, a fallback or an empty optional, and
 * CaptainStats::fromJson builds on them, so a single bad key does not spoil the answer. Counts and
 * money stay as text; chart values become numbers, which ChartItem then splits into one series per
 * chart.
 */
#include "features/captain/models/captain_stats.h"

#include <algorithm>
#include <cmath>

namespace CaptainValues {

double realOf(const Json &value) {
    double real = 0;
    if (value.is_number()) {
        real = value.get<double>();
    } else if (value.is_string()) {
        bool ok = false;
        real = json::toQString(value.get_ref<const std::string &>()).trimmed().toDouble(&ok);
        // A failed conversion can still leave a non-zero result, such as infinity for an
        // overflowing text, so it is reset.
        if (!ok) real = 0;
    }
    return std::isfinite(real) ? real : 0;
}

QString textOr(const Json &object, const char *key, const QString &fallback) {
    return optText(object, key).value_or(fallback);
}

std::optional<QString> optText(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    // A null, boolean, list or object under the key counts as missing, so callers test only for an
    // empty optional.
    if (it == object.end() || !(it->is_string() || it->is_number())) return std::nullopt;
    return json::textOf(*it);
}

std::optional<QDateTime> dateTimeOf(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    QDateTime at = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at;
}

} // namespace CaptainValues

using namespace CaptainValues;

SubscriptionRecord SubscriptionRecord::fromJson(const Json &object) {
    SubscriptionRecord row;
    row.m_studentName = optText(object, "student_name");
    row.m_courseTitle = optText(object, "course_title");
    row.m_date = dateTimeOf(optText(object, "date"));
    row.m_price = optText(object, "price");
    row.m_courseId = json::optInt(object, "course_id");
    if (!row.m_courseId) {
        // A course id sent as text is still the course.
        bool ok = false;
        // The text "42" gives 42. A missing key becomes an empty text, which toLongLong rejects,
        // so the id stays empty.
        const qint64 id = optText(object, "course_id").value_or(QString()).toLongLong(&ok);
        if (ok) row.m_courseId = id;
    }
    return row;
}

CaptainStats CaptainStats::fromJson(const Json &answer) {
    if (!answer.is_object())
        throw DecodeError(QStringLiteral("captain/stats: expected an object, got %1")
                              .arg(QLatin1String(answer.type_name())));
    CaptainStats stats;
    stats.m_courseCount = textOr(answer, "courseCount", kZeroCount);
    stats.m_studentCount = textOr(answer, "studentCount", kZeroCount);
    stats.m_earnings = textOr(answer, "earnings", kZeroMoney);
    stats.m_balance = textOr(answer, "balance", kZeroMoney);
    stats.m_withdrawn = textOr(answer, "withdrawn", kZeroMoney);

    if (const auto chart = answer.find("chartData"); chart != answer.end() && chart->is_array()) {
        for (const Json &month : *chart) {
            // A month that is not an object keeps its place, at zero.
            ChartPoint point;
            // value() throws on anything but an object, hence the test. Student counts of 3, a
            // null month and 5 give 3, 0, 5, so March stays third.
            if (month.is_object()) {
                point.studentCount = realOf(month.value("studentCount", Json()));
                point.earnings = realOf(month.value("earnings", Json()));
            }
            stats.m_chartData.append(point);
        }
    }
    if (const auto rows = answer.find("recentSubscriptions"); rows != answer.end() && rows->is_array()) {
        // Unlike a month, a row has no fixed place, so one that is not an object is dropped.
        for (const Json &row : *rows)
            if (row.is_object()) stats.m_recentSubscriptions.append(SubscriptionRecord::fromJson(row));
    }
    return stats;
}

double CaptainStats::balanceValue() const {
    // Wrapping the text as JSON reuses realOf: "150.50" gives 150.5 and unreadable text gives 0.
    return realOf(Json(json::toStd(m_balance)));
}

namespace {
ChartItem chartOf(const CaptainStats &stats, const QString &title, const QString &unit,
                  double ChartPoint::*field) {
    ChartItem item{title, {}, unit};
    for (const ChartPoint &point : stats.chartData())
        item.chartData.append(point.*field);
    if (item.chartData.isEmpty()) item.chartData.append(0);
    return item;
}
} // namespace

ChartItem ChartItem::students(const CaptainStats &stats) {
    return chartOf(stats, kStudentsTitle, kStudentsUnit, &ChartPoint::studentCount);
}

ChartItem ChartItem::earnings(const CaptainStats &stats) {
    return chartOf(stats, kEarningsTitle, kEarningsUnit, &ChartPoint::earnings);
}

double ChartItem::largest() const {
    // max_element on an empty list returns end(), which must not be dereferenced. A series of
    // zeros gives 0, not 1.
    if (chartData.isEmpty()) return 1;
    return *std::max_element(chartData.begin(), chartData.end());
}
