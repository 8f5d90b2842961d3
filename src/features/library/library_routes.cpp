/*
 * Turns the state of a library page into a route's argument map and back. root(), arguments() and
 * pathArguments() write such maps. The factory registered here gives an incoming map to
 * LibraryScreen::fromArguments(), which has read() decode it into a node and an optional parent
 * title.
 */
#include "features/library/library_routes.h"

#include "core/json/json.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/library/pages/library_screen.h"

#include <QtDebug>

void registerLibraryRoutes(RouteRegistry &registry) {
    registry.add(Routes::library,
                 [](const QVariantMap &args) -> Page * { return LibraryScreen::fromArguments(args); });
}

namespace LibraryRoute {

namespace {

QVariantMap withParent(QVariantMap map, const std::optional<QString> &parentTitle) {
    if (parentTitle) map.insert(kParentTitle, *parentTitle);
    return map;
}

void ignored(const QString &key, const QString &why) {
    qWarning().noquote()
        << QStringLiteral("route %1: argument \"%2\" %3; it is ignored").arg(Routes::library, key, why);
}

std::optional<LibraryNode> readNode(const QVariantMap &arguments) {
    const std::optional<QVariantMap> record = RouteArguments::optMap(arguments, kNode);
    if (!record) return std::nullopt;
    try {
        // fromJson() reports a bad record by throwing DecodeError; it is turned into "no node"
        // here, so that read() can fall back to the built-in tree.
        return LibraryNode::fromJson(json::fromVariant(*record));
    } catch (const DecodeError &e) {
        ignored(kNode, QStringLiteral("is not a library node (%1)").arg(e.message()));
        return std::nullopt;
    }
}

// The node `path` leads to from `start`, or nothing when a step leaves the tree.
std::optional<LibraryNode> walk(const LibraryNode &start, const QList<qint64> &path) {
    // Moves a pointer down the tree and copies a node just once, on return. The pointer stays
    // valid because `start` keeps its whole subtree alive.
    const LibraryNode *at = &start;
    for (const qint64 step : path) {
        // childCount() is 0 for a node without a list, so this check also keeps the next line from
        // dereferencing a null children(). In the built-in tree [0, 0] reaches a file; [0, 0, 0]
        // gives nothing, as that file has no children.
        if (step < 0 || step >= at->childCount()) return std::nullopt;
        at = &at->children()->at(qsizetype(step));
    }
    return *at;
}

} // namespace

QVariantMap root() {
    return arguments(rootLibrary());
}

QVariantMap arguments(const LibraryNode &node, const std::optional<QString> &parentTitle) {
    return withParent({{kNode, node.toVariant()}}, parentTitle);
}

QVariantMap pathArguments(const QList<int> &path, const std::optional<QString> &parentTitle) {
    QVariantList steps;
    steps.reserve(path.size());
    for (const int step : path)
        steps.append(step);
    return withParent({{kNodePath, steps}}, parentTitle);
}

Arguments read(const QVariantMap &arguments) {
    LibraryNode node = readNode(arguments).value_or(rootLibrary());
    if (const auto path = RouteArguments::optIntList(arguments, kNodePath)) {
        // `reached` is a copy of its own, so it can replace the node it was found under. When the
        // walk fails, `node` keeps its starting value.
        if (auto reached = walk(node, *path))
            node = std::move(*reached);
        else
            ignored(kNodePath, QStringLiteral("leads out of the tree"));
    }
    return {std::move(node), RouteArguments::optText(arguments, kParentTitle)};
}

} // namespace LibraryRoute
