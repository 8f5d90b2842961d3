#pragma once

#include <QCalendarWidget>
#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

using DateRange = std::pair<QDate, QDate>;

// The month grid of the range picker: right to left, days written with Western digits, the chosen
// range tinted. Enter, Space or a click chooses the day under the cursor.
class RangeCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit RangeCalendar(QWidget *parent = nullptr);
    void setRange(const std::optional<QDate> &start, const std::optional<QDate> &end);

Q_SIGNALS:
    void dayChosen(QDate day);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();

    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
};

// Chooses a period of days: the first day chosen starts it, the next one (on or after it) ends it;
// a day before the start starts it again. "حفظ" confirms once both ends are set; "إلغاء", Escape or
// a click outside leaves without a range. Days outside [first, last] cannot be chosen.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("اختر الفترة");
    static inline const QString kSave = QStringLiteral("حفظ");
    static inline const QString kCancel = QStringLiteral("إلغاء");
    static inline const QString kStartPrompt = QStringLiteral("تاريخ البداية");
    static inline const QString kEndPrompt = QStringLiteral("تاريخ النهاية");
    static constexpr int kMaxWidth = 500;
    static constexpr int kWideWindowAbove = 600;

    DateRangePicker(const DateRange &initial, QDate first, QDate last, QWidget *parent = nullptr);

    // Shows the picker over the window of `anchor` and gives the confirmed range, or nothing when
    // the picker was left.
    static QCoro::Task<std::optional<DateRange>> pick(QWidget *anchor, DateRange initial, QDate first,
                                                      QDate last);

    RangeCalendar *calendar() const { return m_calendar; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    std::optional<QDate> start() const { return m_start; }
    std::optional<QDate> end() const { return m_end; }

    // What a click, Enter or Space on a day does.
    void choose(QDate day);

Q_SIGNALS:
    void confirmed(const DateRange &range);
    void cancelled();

private:
    void updateState();

    QDate m_first;
    QDate m_last;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QLabel *m_summary = nullptr;
    RangeCalendar *m_calendar = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

// "d MMM" with the Arabic month names and Western digits, as the date chip shows a day.
QString arabicDayMonth(QDate date);
