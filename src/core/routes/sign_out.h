#pragma once

#include <QCoroTask>

// Signs the user out and leaves every page for the sign-in page. Runs to its end on its own (the
// page that asked may be gone by then) and never throws: a failed clean-up is written to the console.
namespace SignOut {
QCoro::Task<> toSignIn();
}
