#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The frame of every account page: one scrollable column, centred both ways, at most 450 wide,
// on the page background.
class AuthFormFrame : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;
    static constexpr int kSideMargin = 24;

    explicit AuthFormFrame(QWidget *parent = nullptr);
    // A frame filling `page` edge to edge.
    static AuthFormFrame *fill(QWidget *page);

    // Add the page's widgets here, top to bottom.
    QVBoxLayout *column() const { return m_column; }
    // Fixed space between two widgets of the column.
    void addGap(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMargins();

    QWidget *m_content = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QVBoxLayout *m_column = nullptr;
};
