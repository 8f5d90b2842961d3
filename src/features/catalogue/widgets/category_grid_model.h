#pragma once

#include "features/home/models/category_model.h"

#include <QAbstractListModel>
#include <QList>

// Universities or departments as cards: the name, and the picture to show (the record's, or the
// page's default picture when it has none).
class CategoryGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PictureRole = Qt::UserRole + 1, IdRole };

    CategoryGridModel(QString defaultPicture, QString actionLabel, QObject *parent = nullptr);

    void setCategories(QList<CategoryModel> categories);
    const QList<CategoryModel> &categories() const { return m_categories; }
    const QString &actionLabel() const { return m_actionLabel; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<CategoryModel> m_categories;
    QString m_defaultPicture;
    QString m_actionLabel;
};
