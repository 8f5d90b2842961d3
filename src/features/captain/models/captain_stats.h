#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Readers of the instructor answers' loosely typed values.
namespace CaptainValues {

// A number, or a text that reads as one ("12.5", " 7 "); 0 for anything else ("abc", null, a list)
// and for a value that is not finite.
double realOf(const Json &value);

// The text form of a number or a text; `fallback` for anything else (missing, null, a list).
QString textOr(const Json &object, const char *key, const QString &fallback);

// A present text or number key in text form; none when missing, null or of another type.
std::optional<QString> optText(const Json &object, const char *key);

// An ISO 8601 date-time; none when it does not read as one.
std::optional<QDateTime> dateTimeOf(const std::optional<QString> &text);

} // namespace CaptainValues

// One month of the statistics' chart data.
struct ChartPoint {
    double studentCount = 0;
    double earnings = 0;
    bool operator==(const ChartPoint &) const = default;
};

// One row of the latest subscriptions, with the keys the dashboard reads.
class SubscriptionRecord {
public:
    static SubscriptionRecord fromJson(const Json &object);

    const std::optional<QString> &studentName() const { return m_studentName; }
    const std::optional<QString> &courseTitle() const { return m_courseTitle; }
    // The subscription's moment; none when the answer had no readable date.
    const std::optional<QDateTime> &date() const { return m_date; }
    // "price" in text form; none when missing.
    const std::optional<QString> &price() const { return m_price; }
    const std::optional<qint64> &courseId() const { return m_courseId; }

private:
    std::optional<QString> m_studentName;
    std::optional<QString> m_courseTitle;
    std::optional<QDateTime> m_date;
    std::optional<QString> m_price;
    std::optional<qint64> m_courseId;
};

// The statistics of a period (answer of "captain/stats"). The counts and money amounts keep the
// text form the server gave; missing values read as the dashboard's zeros.
class CaptainStats {
public:
    static inline const QString kZeroCount = QStringLiteral("0");
    static inline const QString kZeroMoney = QStringLiteral("0.00");

    // What the dashboard shows before its first answer.
    CaptainStats() = default;

    // Throws DecodeError when the answer is not an object; every key inside is optional.
    static CaptainStats fromJson(const Json &answer);

    const QString &courseCount() const { return m_courseCount; }
    const QString &studentCount() const { return m_studentCount; }
    const QString &earnings() const { return m_earnings; }
    const QString &balance() const { return m_balance; }
    const QString &withdrawn() const { return m_withdrawn; }
    // The balance as a real number (what a withdrawal is compared with).
    double balanceValue() const;

    // One element per month from January, as many as the server gave.
    const QList<ChartPoint> &chartData() const { return m_chartData; }
    const QList<SubscriptionRecord> &recentSubscriptions() const { return m_recentSubscriptions; }

private:
    QString m_courseCount = kZeroCount;
    QString m_studentCount = kZeroCount;
    QString m_earnings = kZeroMoney;
    QString m_balance = kZeroMoney;
    QString m_withdrawn = kZeroMoney;
    QList<ChartPoint> m_chartData;
    QList<SubscriptionRecord> m_recentSubscriptions;
};

// One monthly chart of the dashboard.
struct ChartItem {
    QString title;
    QList<double> chartData; // January first; never empty
    QString unit;

    static inline const QString kStudentsTitle = QStringLiteral("الطلاب المشتركين");
    static inline const QString kStudentsUnit = QStringLiteral("طالب");
    static inline const QString kEarningsTitle = QStringLiteral("إحصائيات الأرباح");
    static inline const QString kEarningsUnit = QStringLiteral("د.أ");

    // The two charts of the statistics; an empty series becomes the single value 0.
    static ChartItem students(const CaptainStats &stats);
    static ChartItem earnings(const CaptainStats &stats);

    // The series' largest value, 1 when the series is empty.
    double largest() const;
};
