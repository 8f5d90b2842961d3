#pragma once

#include <QWidget>

class CommentModel;

// One opinion: the profile icon, the author's name over who they are, and the message, which
// scrolls inside the card when it is long.
class TestimonialCard : public QWidget {
    Q_OBJECT
public:
    explicit TestimonialCard(const CommentModel &comment, QWidget *parent = nullptr);

    // The texts shown, with the card's own words where the comment has none.
    static QString nameOf(const CommentModel &comment);
    static QString descriptionOf(const CommentModel &comment);

protected:
    void paintEvent(QPaintEvent *event) override;
};
