#pragma once

#include <QListView>

// The list itself: no taller than `maxHeight`, and pulling it down past its top (drag or wheel)
// asks for a refresh.
class NotificationListView : public QListView {
    Q_OBJECT
public:
    explicit NotificationListView(QWidget *parent = nullptr);

    void setMaxHeight(int height);
    // The rows' height, counted no further than the maximum height.
    int contentHeight() const;
    void fitHeight();

    static constexpr int kPullDistance = 70;

Q_SIGNALS:
    void pulledDown();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    int m_maxHeight = 400;
    int m_dragStartY = -1;
    int m_wheelPull = 0;
};
