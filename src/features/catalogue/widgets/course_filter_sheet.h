#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;

// The quick filters of the courses page, shown as a bottom sheet: price, date and duration chips,
// "إعادة ضبط" and "تطبيق الفلاتر". A course record carries a price but neither a date nor a
// length, so only the price narrows the grid; the date and duration chips are shown disabled with
// a line that says so, rather than claiming an effect they cannot have.
class CourseFilterSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("الفلترة السريعة");
    static inline const QString kReset = QStringLiteral("إعادة ضبط");
    static inline const QString kApply = QStringLiteral("تطبيق الفلاتر");
    static inline const QString kPriceTitle = QStringLiteral("السعر");
    static inline const QString kDateTitle = QStringLiteral("التاريخ");
    static inline const QString kDurationTitle = QStringLiteral("المدة");
    static inline const QString kAll = QStringLiteral("الكل");
    static inline const QString kFree = QStringLiteral("مجاني");
    static inline const QString kPaid = QStringLiteral("مدفوع");
    static inline const QString kNewest = QStringLiteral("الأحدث");
    static inline const QString kOldest = QStringLiteral("الأقدم");
    static inline const QString kShort = QStringLiteral("قصيرة (< 5 ساعات)");
    static inline const QString kLong = QStringLiteral("طويلة (> 5 ساعات)");
    static inline const QString kUnsupportedHint =
        QStringLiteral("الترتيب حسب التاريخ والمدة غير متاح بعد؛ تظهر الكورسات بترتيب القسم.");

    struct Choices {
        QString price = kAll;
        QString date = kNewest;
        QString duration = kAll;
        bool operator==(const Choices &) const = default;
    };

    explicit CourseFilterSheet(const Choices &choices, QWidget *parent = nullptr);

    Choices choices() const;
    void reset();

Q_SIGNALS:
    // "تطبيق الفلاتر" was pressed with these choices.
    void applied(const CourseFilterSheet::Choices &choices);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal kRadius = 30;
    QButtonGroup *addGroup(const QString &title, const QStringList &chips, const QString &selected,
                           bool enabled);
    static QString checkedText(const QButtonGroup *group);
    static void select(QButtonGroup *group, const QString &text);

    QButtonGroup *m_price = nullptr;
    QButtonGroup *m_date = nullptr;
    QButtonGroup *m_duration = nullptr;
};
