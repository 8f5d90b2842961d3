#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/widgets/dash_card.h"

class ElidedLabel;
class QLabel;

// One published announcement: the announcement icon, its title, at most two lines of its text and,
// at the end, the course it went to ("عام" for all students).
class AnnouncementCard : public DashCard {
    Q_OBJECT
public:
    AnnouncementCard(const AnnouncementRecord &announcement, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    ElidedLabel *contentLabel() const { return m_content; }
    QLabel *courseTag() const { return m_course; }

private:
    void restyle();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    ElidedLabel *m_content = nullptr;
    QLabel *m_course = nullptr;
};
