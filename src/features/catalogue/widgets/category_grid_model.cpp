/*
 * Exposes a list of categories as a flat, read-only item model. The list is replaced as a whole,
 * and views and painters read each row through roles.
 */
#include "features/catalogue/widgets/category_grid_model.h"

CategoryGridModel::CategoryGridModel(QString defaultPicture, QString actionLabel, QObject *parent)
    : QAbstractListModel(parent)
    , m_defaultPicture(std::move(defaultPicture))
    , m_actionLabel(std::move(actionLabel)) {}

void CategoryGridModel::setCategories(QList<CategoryModel> categories) {
    // The list must change between these two calls, because the reset makes views drop their old
    // indexes and rows.
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

int CategoryGridModel::rowCount(const QModelIndex &parent) const {
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant CategoryGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_categories.size()) return {};
    const CategoryModel &category = m_categories.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return category.name();
    case Qt::AccessibleDescriptionRole:
        return m_actionLabel;
    case PictureRole:
        // Only an absent image gets the default; a present one is passed on unchanged.
        return category.image().value_or(m_defaultPicture);
    case IdRole:
        return category.id();
    default:
        return {};
    }
}
