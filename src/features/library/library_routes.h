#pragma once

#include "features/library/models/library_node.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class RouteRegistry;

// Registers the document library.
void registerLibraryRoutes(RouteRegistry &registry);

// The "/library" route's arguments, all JSON-like so that any level can be opened from JSON:
//   "node"        the node to show, as its JSON record (LibraryNode::toVariant());
//   "nodePath"    child indexes walked down from "node" (or from the built-in tree when "node" is
//                 absent), e.g. [0, 0];
//   "parentTitle" the text the breadcrumb names after the home page.
// Every key may be absent. A key of the wrong type, a record that cannot be read or a path that
// leaves the tree is written to the log and read as absent: the page then opens the built-in
// tree's root (or the given node), never fails.
namespace LibraryRoute {

inline const QString kNode = QStringLiteral("node");
inline const QString kNodePath = QStringLiteral("nodePath");
inline const QString kParentTitle = QStringLiteral("parentTitle");

// Opens the built-in tree's root (as its record), which loads the library from the server. An empty
// map opens it as well.
QVariantMap root();
// Opens `node` (a level already in memory: nothing is fetched unless it is the root).
QVariantMap arguments(const LibraryNode &node, const std::optional<QString> &parentTitle = std::nullopt);
// Opens the node that `path` leads to in the built-in tree.
QVariantMap pathArguments(const QList<int> &path, const std::optional<QString> &parentTitle = std::nullopt);

struct Arguments {
    LibraryNode node;
    std::optional<QString> parentTitle;
};
Arguments read(const QVariantMap &arguments);

} // namespace LibraryRoute
