#pragma once

#include <QString>

class QWidget;

// How the page chrome shows the signed-in user.
namespace SignedInUser {

// The user's name, or "المستخدم" when none is known.
QString displayName();

// A round picture of the user, `size` across: the photo, or the profile icon on the primary blue
// when there is none. Lets the mouse through to what holds it.
QWidget *avatar(int size, QWidget *parent);

} // namespace SignedInUser
