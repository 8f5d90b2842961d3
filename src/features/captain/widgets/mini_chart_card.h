#pragma once

#include "features/captain/models/captain_stats.h"

#include <QList>
#include <QWidget>

#include <optional>

// A small monthly bar chart on a card: the title and the latest value with its unit on top, 12 bar
// slots over 4 grid lines, and the first and last month's names under it. A chart whose title
// speaks of earnings ("أرباح") is green, any other in the brand colour.
class MiniChartCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 12;
    static constexpr int kGridLines = 4;
    static constexpr qreal kShortestBar = 0.05;
    static inline const QString kFirstMonth = QStringLiteral("يناير");
    static inline const QString kLastMonth = QStringLiteral("ديسمبر");

    explicit MiniChartCard(const ChartItem &item, QWidget *parent = nullptr);

    void setItem(const ChartItem &item);
    const ChartItem &item() const { return m_item; }
    bool isEarnings() const;

    // Each slot's bar height as a share of the plot's height; none where the slot shows the bare
    // track (past the end of the series, or every slot when the largest value is not above 0).
    static QList<std::optional<qreal>> barHeights(const QList<double> &series);
    // "<latest value rounded> <unit>".
    static QString latestText(const ChartItem &item);

    // The accent the bars and the latest value are drawn in.
    QColor accent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleText();

    ChartItem m_item;
};
