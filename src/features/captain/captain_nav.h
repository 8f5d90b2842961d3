#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of the dashboard frame.
struct NavItem {
    QString icon; // resource path of the SVG icon
    QString title;
    QString route;
};

// The dashboard frame's entries and its rules about routes. An entry's index is its place in
// items(); the dashboard home page names sections by that index.
namespace CaptainNav {

enum Index { Home = 0, Platform = 1, Courses = 2, Announcements = 3, Withdraw = 4, Profile = 5 };

const QList<NavItem> &items();

// The sign-in family of pages, shown without the frame.
const QStringList &unframedRoutes();
bool showsFrame(const std::optional<QString> &route);

// Entry 0 also stands for "/" (the start); every other entry for its own route only.
bool isActive(int index, const std::optional<QString> &route);

// Pushes the entry's route on the root stack, unless that route is already showing. Returns
// whether it pushed. Entries never replace or clear the stack.
bool open(int index);

} // namespace CaptainNav
