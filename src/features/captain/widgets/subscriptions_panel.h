#pragma once

#include "features/captain/models/captain_stats.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class QTableView;
class QVBoxLayout;

// One subscription as the dashboard shows it.
struct SubscriptionRow {
    QString student;
    QString course;
    QString date; // yyyy-MM-dd
    QString amount;
    std::optional<qint64> courseId;

    static inline const QString kDefaultStudent = QStringLiteral("طالب");
    static inline const QString kDefaultCourse = QStringLiteral("دورة");

    // A missing student or course reads as the defaults, a missing or unreadable date as `today`,
    // a missing price as 0; the amount carries the currency.
    static SubscriptionRow from(const SubscriptionRecord &record, QDate today);
};

// The wide form: four columns, one row per subscription.
class SubscriptionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QStringList kHeaders{QStringLiteral("اسم الطالب"), QStringLiteral("الدورة"),
                                             QStringLiteral("التاريخ"), QStringLiteral("المبلغ")};

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<SubscriptionRow> rows);
    const QList<SubscriptionRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SubscriptionRow> m_rows;
};

// The narrow form: one card per subscription, a button that opens the course.
class SubscriptionCard : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString kDateLabel = QStringLiteral("تاريخ العملية:");

    explicit SubscriptionCard(const SubscriptionRow &row, QWidget *parent = nullptr);
    const SubscriptionRow &row() const { return m_row; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SubscriptionRow m_row;
};

// The latest subscriptions: a heading with "عرض الكل", then a table (wide) or cards (narrow). A row
// opens its course in instructor mode.
class SubscriptionsPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("آخر عمليات الاشتراك المباشر");
    static inline const QString kShowAll = QStringLiteral("عرض الكل");

    explicit SubscriptionsPanel(QWidget *parent = nullptr);

    void setRecords(const QList<SubscriptionRecord> &records);
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

    QTableView *table() const { return m_table; }
    SubscriptionsModel *model() const { return m_model; }
    QList<SubscriptionCard *> cards() const { return m_cards; }
    QPushButton *showAllButton() const { return m_showAll; }

    // Pushes "/course-details" for the row in instructor mode (nothing for a row without a course).
    static void openCourse(const SubscriptionRow &row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void fitTable();

    bool m_narrow = false;
    QPushButton *m_showAll = nullptr;
    QTableView *m_table = nullptr;
    SubscriptionsModel *m_model = nullptr;
    QWidget *m_cardBox = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QList<SubscriptionCard *> m_cards;
};
